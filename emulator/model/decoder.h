// The emulated player with ffdshow inside: the brain of ffdemu.exe and the in-process fake of the
// decoder for unit tests. It answers the remote requests (codes of the remote message, the copy-data
// records, message 22) the way ffdshow does towards the manager, keeps ffdshow's parameter store, runs the
// transport and the frame counter, writes frame grabs and OSD dumps, and journals every request.
// The window shell (win32/) only moves messages in and out.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/decoder_vocabulary.h"
#include "emulator/model/avs_filter.h"
#include "emulator/model/journal.h"
#include "emulator/model/playback.h"
#include "platform/clock.h"
#include "platform/filesystem.h"

namespace zir::emu {

// The emulator speaks the manager's own decoder vocabulary: each request code, copy-data record and
// parameter has one number and one name on both sides of the window message.
namespace code = ::zir::ffcode;
namespace param = ::zir::ffparam;
using ::zir::kCopyGetText;
using ::zir::kCopyPutText;
using ::zir::kCopyShowText;
using ::zir::kMsgSourceFileName;

struct VideoSpec {
  std::string file = "C:\\Video\\sample.mkv";
  int width = 1280;
  int height = 720;
  double fps = 23.976;
  int sarNum = 1;
  int sarDen = 1;
  double durationSec = 5400;
  double startSec = 0;
  bool playing = true;
};

// How copy-data texts (records 9 and 19) are read: ffdshow's Unicode build takes UTF-16, the ANSI build
// takes bytes of the system code page up to the first zero byte. Replies are UTF-16 in both.
enum class TextMode { Utf16, Ansi };

// A broken or hostile decoder, for scenarios that try to break the manager. All off by default.
struct Misbehaviour {
  // The grab bitmap's header claims this size (0 x 0: the frame's own); the pixels stay the frame's.
  int32_t grabClaimWidth = 0, grabClaimHeight = 0;
  int64_t grabTruncateBytes = -1;  // the grab file is cut to this many bytes (-1: whole)
  bool rateReplySet = false;
  int64_t rateReply = 0;           // code 24 answers this instead of the rate x 1000
  // Text replies (record 13, message 22) are this many non-zero bytes without a terminating zero (0: off).
  int64_t textReplyBytes = 0;
  bool grabNever = false;          // grab requests are taken and journalled, but no frame is ever grabbed
};

struct DecoderConfig {
  VideoSpec video;
  Misbehaviour misbehave;
  TextMode textMode = TextMode::Utf16;
  unsigned ansiCodePage = 0;  // 0: the process's code page
  int decoderKind = param::kVideoDecoder;
  int avsOrder = 3;
};

// Sends a reply text to the window that asked (WM_COPYDATA in the shell).
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual bool SendText(uint64_t toWindow, uint32_t record, const std::u16string& text) = 0;
  // Bytes as they are, with no terminating zero added. Sinks that only look at texts take them as UTF-16.
  virtual bool SendBytes(uint64_t toWindow, uint32_t record, const std::string& bytes);
};

struct OsdText {
  int x = 0;
  int y = 0;
  int frames = 0;
  std::string text;
  bool visible = false;
};

// What a control command asks of the window shell beyond the model.
enum class ShellAction { None, Close, RemoteOn, RemoteOff, RemoteReopen, HideVideo, ShowVideo, PipeKill, GrowMemory,
                         ReClockOn, ReClockOff };

struct ControlResult {
  bool ok = false;
  int64_t value = 0;  // the answer of "get"/"state"/"frame", 1 for other accepted commands
  int64_t growMb = 0;  // GrowMemory: how many MB the player process commits more
  ShellAction action = ShellAction::None;
  std::string error;
};

class Decoder {
 public:
  Decoder(const DecoderConfig& config, Clock& clock, FileSystem& fs, ReplySink& replies, Journal& journal);

  // The remote message: wParam = code, lParam = argument; the result is the message's reply.
  int64_t OnRemote(int64_t code, int64_t arg);
  // WM_COPYDATA: sender = wParam, record = dwData, bytes = the cbData bytes at lpData.
  int64_t OnCopyData(uint64_t sender, uint64_t record, const std::string& bytes);
  // Message 22: the source file name goes back to wParam's window.
  int64_t OnSourceFileName(uint64_t sender, int64_t arg);
  // Called by the shell every few milliseconds: delivers pending grabs and OSD dumps while frames flow.
  void Tick();
  // Test-tool commands (see emulator/README.md).
  ControlResult Control(const std::string& command);

  Playback& Transport() { return *transport_; }
  const VideoSpec& Video() const { return video_; }
  TextMode Text() const { return config_.textMode; }
  OsdText CurrentOsd();
  const AvsFilter& Avs() const { return avs_; }
  // Runs the AviSynth filter's scripts in a real frame server from now on (null: the checker again).
  void UseAvsEngine(AvsEngine* engine) { avs_.UseEngine(engine); }

  int64_t GetParam(int id);
  std::string GetText(int id) const;
  void SetParam(int id, int64_t value);
  void SetText(int id, const std::string& text);

 private:
  std::string DecodeText(const std::string& bytes) const;
  void RequestGrab(Fields& f);
  void DeliverGrab();
  bool ReplyText(uint64_t toWindow, uint32_t record, const std::string& utf8, Fields& f);
  void DeliverOsdDump();
  void NewFile(const std::string& path);

  DecoderConfig config_;
  Clock& clock_;
  FileSystem& fs_;
  ReplySink& replies_;
  Journal& journal_;
  VideoSpec video_;
  std::unique_ptr<Playback> transport_;
  AvsFilter avs_;

  std::map<int, int64_t> ints_;
  std::map<int, std::string> texts_;
  int selected_ = -1;

  bool grabPending_ = false;
  bool dumpPending_ = false;

  OsdText osd_;
  int64_t osdShownMs_ = 0;
};

}  // namespace zir::emu
