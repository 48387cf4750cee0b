// The manager's side of ffdshow's remote window-message interface: the chosen decoder window, the message
// number, the requests and composite operations, the player search and its companions.
//
// Every request to the current window starts with the liveness check. Requests give up after a few
// seconds (RemotePort's time-out): a window that does not answer in time counts as dead from then on, so a
// hung player cannot freeze the manager.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/log.h"
#include "common/translate.h"
#include "playerlink/player.h"
#include "playerlink/remote_port.h"

namespace zir {

constexpr const char kRemoteWindowClass[] = "ffdshow_remote_class";

// Request codes (wParam of the remote message).
namespace ffcode {
constexpr int kSelect = 0, kSet = 1, kGet = 3, kState = 6, kPosition = 8, kSeek = 13, kGrab = 18, kOsdX = 19,
              kOsdY = 20, kFps = 24, kOsdShow = 27, kOsdFrames = 28, kOsdClear = 29;
constexpr int kPlaying = 2;  // the reply of kState while the video plays
}  // namespace ffcode

// Copy-data records and the source-file-name message.
constexpr uint64_t kCopyPutText = 9, kCopyGetText = 13, kCopyShowText = 19;
constexpr uint32_t kMsgSourceFileName = 22;
constexpr uint32_t kGetTextBufferBytes = 1024;

// Parameter identifiers used by the link itself.
namespace ffparam {
constexpr int kDecoderKind = 7, kAvsOn = 1251, kAvsOrder = 1252, kAvsScript = 1254, kGrabOrder = 2002,
              kAfterAvsOrder1 = 3528, kAfterAvsOrder2 = 815;
constexpr int kVideoDecoder = 513;  // kDecoderKind of a video decoder
}  // namespace ffparam

// What the link needs from the subsystems around it; the playback watcher fills these. Empty ones do nothing.
struct LinkHooks {
  std::function<void()> finishMediaUpdate;     // the media module completes its pending update
  std::function<void()> clearPlayingMarkers;   // the watcher's playing markers
  std::function<void()> restartLoadSampler;
  std::function<bool()> suspended;             // the user has suspended the manager
  std::function<void(int state, const std::string& text)> setTrayState;
  std::function<void(int ms)> pumpedWait;
  std::function<void()> avisynthLocationCheck;  // after a player was found
};

enum class SearchResult { None, Found, Refused64 };

class FfdshowLink {
 public:
  FfdshowLink(RemotePort& port, PlayerTracker& players, Log& log, const Translator& tr);

  LinkHooks hooks;

  // The message number: the registered "ffdshow_remote_message" until the agreement sets another one.
  uint32_t MessageNumber();
  void SetMessageNumber(uint32_t msg) { message_ = msg; }
  uint32_t RegisteredMessage();

  WindowId CurrentWindow() const { return current_; }
  void SetCurrentWindow(WindowId w) { current_ = w; }
  void SetX64Mode(bool on) { x64Mode_ = on; }
  void SetMultiPlayersSupport(bool on) { multiPlayers_ = on; }
  // Set by the encoding probe each time a video is configured.
  bool TextIs8Bit() const { return text8Bit_; }
  void SetTextIs8Bit(bool on) { text8Bit_ = on; }
  // The on-screen text is known to be cleared: ClearText sends nothing until the next ShowText.
  void SetOsdClearedMark() { osdCleared_ = true; }

  // The liveness check: the current window exists and is a remote window. When not, the watcher is told
  // (media update finished, playing markers cleared) and a refused 64-bit player is forgotten.
  bool Alive();

  // Requests to the current window; 0 or "" (nothing sent) when it is not alive.
  int64_t Request(int code, int64_t arg);      // any code of the remote message
  int64_t GetParam(int id);
  void SetParam(int id, int64_t value);
  void PutParamText(int id, const std::string& utf8);   // converted as TextIs8Bit() says
  void PutParamBytes(int id, const std::string& bytes); // already converted (EncodeRemoteText)
  std::string GetParamText(int id);
  void ShowText(int x, int y, int frames, const std::string& utf8);
  void ShowTextBytes(int x, int y, int frames, const std::string& bytes);  // already converted
  void ClearText();
  std::string GetSourceFileName();

  // The main window's WM_COPYDATA: the reply text.
  void OnCopyData(const void* data, size_t cbData);
  const std::string& ReplyText() const { return reply_; }

  // The search for the decoder to work with: every remote window is switched off, noted and scored; the
  // best allowed one becomes current. Found: the player record describes it and the filter order is set.
  SearchResult PlayerSearch();
  // While a video plays: true when another allowed window scores 3 or more.
  bool SecondPlayerProbe();
  // Switches the AviSynth filter off in every remote window but the current one.
  void ExclusiveAviSynth();
  // Makes ffdshow rebuild its AviSynth chain with the plain source.
  void ReopenTrick();
  // Grab filter at the AviSynth filter's place, the two following filters after it.
  void FilterOrderSetup();
  void SetPriorityPlayer(int level) { players_.SetPriorityPlayer(level, current_); }

  PlayerTracker& Players() { return players_; }

 private:
  bool SendTo(WindowId w, int code, int64_t arg, int64_t& result);
  bool CopyTo(WindowId w, uint64_t record, const std::string& bytes);
  int64_t AskWindow(WindowId w, int code, int64_t arg);  // 0 when no answer
  int Score(WindowId w);
  std::vector<WindowId> RemoteWindows();
  void NoAnswer(WindowId w);
  void DescribeCurrentPlayer();

  RemotePort& port_;
  PlayerTracker& players_;
  Log& log_;
  const Translator& tr_;
  uint32_t message_ = 0;
  uint32_t registered_ = 0;
  WindowId current_ = 0;
  int bestScore_ = 0;
  bool x64Mode_ = false;
  bool multiPlayers_ = true;
  bool text8Bit_ = false;
  bool osdCleared_ = false;
  std::string reply_;
};

}  // namespace zir
