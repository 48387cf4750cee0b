// The player that owns an ffdshow remote window: its process, executable, video window, ReClock, the
// 64-bit and memory marks of its image; the user's black list; the player's process priority.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/log.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "playerlink/decoder_events.h"
#include "playerlink/remote_port.h"

namespace zir {

constexpr const char kReclockWindowClass[] = "ReClock Tray Window";

struct CurrentPlayer {
  WindowId videoWindow = 0;
  WindowInfo videoInfo;          // kept with the video window
  uint32_t pid = 0;
  std::string appName;           // the executable's file name as the process list gives it
  std::string appFolder;         // with a trailing backslash; "" when the process could not be opened
  bool reclockPresent = false;
  // 0 none, 2 the image is 64-bit, 1 a 64-bit player was reported and refused. Set by CheckPlayerImage,
  // cleared by the liveness check once that player is gone; noting another window keeps it.
  int x64Mark = 0;
  int memoryReminder = 0;        // 11 when the image is not large-address-aware; counted down by the watcher
};

// The marks of a PE image header, from the file's first bytes.
struct PeMarks {
  bool readable = false;         // "MZ", a header offset and "PE" found
  bool x64 = false;              // machine 0x8664 or 0x200
  bool largeAddressAware = false;
};
PeMarks ReadPeMarks(const std::string& head);
// Bytes to read from the start of an image to see its marks, given the first 64 bytes; 0 when not an image.
size_t PeHeadSize(const std::string& first64);

// "\Device\HarddiskVolume1\Players\p.exe" -> "c:\Players\p.exe", asking each drive from c: to z: for its
// device name. "" when no drive matches.
std::string TranslateDevicePath(const std::string& devicePath, DriveDevices& drives);

// The player's video window for a remote window: in z-order, same process, at least 11 x 11 pixels, not of
// class "BlankWindowClass" or "BSPlayer", visible unless it is the first candidate; the last one wins.
struct VideoWindowResult {
  WindowId window = 0;
  WindowInfo info;
  bool reclockPresent = false;
};
VideoWindowResult FindVideoWindow(RemotePort& port, uint32_t pid);

class PlayerTracker {
 public:
  PlayerTracker(RemotePort& remote, ProcessPort& processes, Log& log, const Translator& tr);

  // `BlackListApps`: names separated by ";".
  void SetBlackList(const std::string& list) { blackList_ = list; }
  // Who hears that ReClock runs inside the noted player (nobody until set).
  void Listen(DecoderEvents& events) { events_ = &events; }

  // Resets the record (except the image marks) and fills it for the remote window's player.
  void NoteRemoteWindow(WindowId remote);
  WindowId LastNoted() const { return lastNoted_; }
  // The black-list filter on the noted player; a refusal is logged once per name and process.
  bool PlayerAllowed();
  // Reads the image's marks: sets the 64-bit mark and the memory reminder, returns the memory note.
  std::string CheckPlayerImage();
  // Logs the level; with a known remote window and process sets 1 normal, 2 above normal, 3 high.
  void SetPriorityPlayer(int level, WindowId remote);

  CurrentPlayer& Current() { return player_; }
  const CurrentPlayer& Current() const { return player_; }

 private:
  struct CacheEntry {
    uint32_t pid;
    WindowId videoWindow;
    std::string name, folder;
  };
  void FillNameAndFolder();

  RemotePort& remote_;
  ProcessPort& processes_;
  DecoderEvents* events_ = NullPort<NullDecoderEvents>();
  Log& log_;
  const Translator& tr_;
  CurrentPlayer player_;
  WindowId lastNoted_ = 0;
  std::string blackList_;
  std::vector<CacheEntry> cache_;                        // grows for the life of the process
  std::vector<std::pair<std::string, uint32_t>> reported_;  // black-listed players already logged
};

}  // namespace zir
