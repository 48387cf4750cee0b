/*
 * Holds the emulated player's integer and text parameters and answers its messages. Remote codes
 * (OnRemote), copy-data and file-name messages, and text control commands (Control) all go through
 * GetParam, SetParam and SetText, which store values in maps, pass the AviSynth switch and script
 * to the filter, and arm the grab and dump flags. Tick delivers those pending outputs only while
 * the transport is playing. `selected_`, set by the select code, is the parameter that set,
 * puttext and gettext act on. Each entry point writes one journal record.
 */
#include "emulator/model/decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/bytes.h"
#include "common/codepage.h"
#include "common/text.h"
#include "emulator/model/bmp.h"
#include "emulator/model/osd_dump.h"
#include "emulator/model/text_decode.h"

namespace zir::emu {

namespace {

// Two uppercase digits per byte, for at most `limit` bytes, then "..." if there were more. For
// example, the bytes 0x1F 0x61 give "1F61".
std::string Hex(const std::string& bytes, size_t limit = 4096) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  const size_t n = std::min(bytes.size(), limit);
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

const char* CodeName(int64_t c) {
  switch (c) {
    case code::kSelect: return "select";
    case code::kSet: return "set";
    case code::kGet: return "get";
    case code::kState: return "state";
    case code::kPosition: return "position";
    case code::kSeek: return "seek";
    case code::kGrab: return "grab";
    case code::kOsdX: return "osd-x";
    case code::kOsdY: return "osd-y";
    case code::kFps: return "fps";
    case code::kOsdShow: return "osd-show";
    case code::kOsdFrames: return "osd-frames";
    case code::kOsdClear: return "osd-clear";
    default: return "unknown";
  }
}

// These values are computed from the transport, so the set code refuses them.
bool ReadOnlyParam(int id) { return id == param::kFrameCounter || id == param::kDuration; }


}  // namespace

// Packs byte pairs little-endian into UTF-16 units, and an odd last byte is dropped. "ZZZ" gives
// the single unit 0x5A5A.
bool ReplySink::SendBytes(uint64_t toWindow, uint32_t record, const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  return SendText(toWindow, record, units);
}

Decoder::Decoder(const DecoderConfig& config, Clock& clock, FileSystem& fs, ReplySink& replies, Journal& journal)
    : config_(config), clock_(clock), fs_(fs), replies_(replies), journal_(journal), video_(config.video),
      avs_(journal) {
  // Built from the configured video. NewFile replaces it.
  transport_ = std::make_unique<Playback>(clock_, video_.fps, video_.durationSec, video_.startSec, video_.playing);
  ints_[param::kDecoderKind] = config_.decoderKind;
  ints_[param::kAvsOrder] = config_.avsOrder;
  // The lambda reads `video_` at call time, so a later `sar` control command is seen by the
  // filter.
  avs_.Attach(fs_, [this] { return std::make_pair(video_.sarNum, video_.sarDen); });
}

int64_t Decoder::GetParam(int id) {
  if (id == param::kFrameCounter) {
    int64_t delivered = 0;
    // While the engine runs a chain, its delivered-frame count takes the place of the transport's
    // frame.
    return avs_.EngineFrameCounter(delivered) ? delivered : transport_->Frame();
  }
  // Floored to whole seconds, so 59.9 gives 59.
  if (id == param::kDuration) return static_cast<int64_t>(std::floor(transport_->DurationSec()));
  const auto it = ints_.find(id);
  return it == ints_.end() ? 0 : it->second;
}

std::string Decoder::GetText(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void Decoder::SetParam(int id, int64_t value) {
  // Read before the store, for the rising-edge test on the save switch.
  const int64_t old = GetParam(id);
  ints_[id] = value;
  // Every write to the switch, even of the same value, reaches the filter.
  if (id == param::kAvsOn) avs_.Switch(value != 0);
  // Each rising edge of the save switch, while the OSD is on, makes the next frame write the dump.
  if (id == param::kOsdSave && old == 0 && value != 0 && GetParam(param::kOsdOn) == 1) dumpPending_ = true;
}

void Decoder::SetText(int id, const std::string& text) {
  texts_[id] = text;
  // Every text is stored, and only the script parameter is also handed to the filter.
  if (id == param::kAvsScript) avs_.SetScript(text);
}

std::string Decoder::DecodeText(const std::string& bytes) const {
  // The emulator's own reading (text_decode.h), not the manager's conversion run backwards.
  if (config_.textMode == TextMode::Utf16) return DecodeUtf16Le(bytes);
  // A code page of 0 in the configuration means the one AnsiCodePage() reports.
  return DecodeAnsi(bytes, config_.ansiCodePage ? config_.ansiCodePage : zir::AnsiCodePage());
}

int64_t Decoder::OnRemote(int64_t c, int64_t arg) {
  // Each case appends its own fields, and `reply` is appended last.
  Fields f{{"name", CodeName(c)}, {"code", std::to_string(c)}, {"arg", std::to_string(arg)}};
  int64_t reply = 0;
  switch (c) {
    case code::kSelect:
      // Any value is stored. A negative one makes set and puttext answer "no-param".
      selected_ = static_cast<int>(arg);
      f.emplace_back("param", std::to_string(selected_));
      reply = 1;
      break;
    case code::kSet:
      f.emplace_back("param", std::to_string(selected_));
      if (selected_ < 0) {
        f.emplace_back("result", "no-param");
      } else if (ReadOnlyParam(selected_)) {
        // A refused write leaves the reply at 0.
        f.emplace_back("result", "read-only");
      } else {
        f.emplace_back("old", std::to_string(GetParam(selected_)));
        SetParam(selected_, arg);
        reply = 1;
      }
      break;
    case code::kGet:
      f.emplace_back("param", std::to_string(arg));
      // `get` takes the parameter from `arg` and does not use the selection. Unset ids read 0.
      reply = GetParam(static_cast<int>(arg));
      break;
    case code::kState:
      reply = static_cast<int64_t>(transport_->State());
      break;
    case code::kPosition:
      reply = static_cast<int64_t>(std::floor(transport_->PositionSec()));
      break;
    case code::kSeek:
      transport_->Seek(static_cast<double>(arg));
      // Told after the seek, so a running chain is rebuilt at the new position.
      avs_.OnSeek();
      f.emplace_back("frame", std::to_string(transport_->Frame()));
      reply = 1;
      break;
    case code::kGrab:
      RequestGrab(f);
      reply = 1;
      break;
    case code::kOsdX:
      osd_.x = static_cast<int>(arg);
      reply = 1;
      break;
    case code::kOsdY:
      osd_.y = static_cast<int>(arg);
      reply = 1;
      break;
    case code::kFps:
      // The rate in thousandths: 25.0 gives 25000 and 23.976 gives 23976, unless the misbehaviour
      // setting supplies a fixed reply.
      reply = config_.misbehave.rateReplySet ? config_.misbehave.rateReply
                                             : static_cast<int64_t>(std::llround(transport_->Rate() * 1000.0));
      break;
    case code::kOsdShow:
      // Only acknowledged. The text itself arrives as a showtext copy-data message.
      reply = 1;
      break;
    case code::kOsdFrames:
      osd_.frames = static_cast<int>(arg);
      reply = 1;
      break;
    case code::kOsdClear:
      // Hides and empties the text, but keeps the position and the frame count for the next text.
      osd_.visible = false;
      osd_.text.clear();
      reply = 1;
      break;
    default:
      break;
  }
  f.emplace_back("reply", std::to_string(reply));
  journal_.Write("remote", f);
  return reply;
}

void Decoder::RequestGrab(Fields& f) {
  // Both switches must be non-zero, or nothing is armed.
  if (GetParam(param::kGrabNow) == 0 || GetParam(param::kGrabArm) == 0) {
    f.emplace_back("result", "grab-off");
    return;
  }
  if (config_.misbehave.grabNever) {
    f.emplace_back("result", "withheld");
    return;
  }
  // The file is written by the next Tick while playing.
  grabPending_ = true;
  f.emplace_back("result", "pending");
}

int64_t Decoder::OnCopyData(uint64_t sender, uint64_t record, const std::string& bytes) {
  Fields f{{"rec", std::to_string(record)}, {"from", FormatHandle(sender)}, {"bytes", std::to_string(bytes.size())}};
  int64_t reply = 1;
  switch (record) {
    case kCopyPutText: {
      const std::string text = DecodeText(bytes);
      // Inserted at the front so each record begins with its name.
      f.insert(f.begin(), {"name", "puttext"});
      f.emplace_back("param", std::to_string(selected_));
      f.emplace_back("enc", config_.textMode == TextMode::Utf16 ? "utf16" : "ansi");
      f.emplace_back("text", text);
      f.emplace_back("raw", Hex(bytes));
      if (selected_ < 0) {
        f.emplace_back("result", "no-param");
        reply = 0;
      } else {
        SetText(selected_, text);
      }
      break;
    }
    case kCopyGetText: {
      // With no parameter selected, the answer is an empty text.
      const std::string text = selected_ < 0 ? std::string() : GetText(selected_);
      f.insert(f.begin(), {"name", "gettext"});
      f.emplace_back("param", std::to_string(selected_));
      f.emplace_back("reply", text);
      // The answer goes by a copy-data message of its own to the window named in wParam, while the
      // asker is still waiting in its SendMessage.
      if (!ReplyText(sender, kCopyGetText, text, f)) reply = 0;
      break;
    }
    case kCopyShowText: {
      const std::string text = DecodeText(bytes);
      f.insert(f.begin(), {"name", "showtext"});
      f.emplace_back("x", std::to_string(osd_.x));
      f.emplace_back("y", std::to_string(osd_.y));
      f.emplace_back("frames", std::to_string(osd_.frames));
      f.emplace_back("enc", config_.textMode == TextMode::Utf16 ? "utf16" : "ansi");
      f.emplace_back("text", text);
      f.emplace_back("raw", Hex(bytes));
      osd_.text = text;
      osd_.visible = true;
      // The timestamp from which CurrentOsd measures the display time.
      osdShownMs_ = clock_.MonotonicMs();
      break;
    }
    default:
      f.insert(f.begin(), {"name", "unknown"});
      f.emplace_back("raw", Hex(bytes));
      reply = 0;
      break;
  }
  journal_.Write("copydata", f);
  return reply;
}

int64_t Decoder::OnSourceFileName(uint64_t sender, int64_t arg) {
  Fields f{{"name", "filename"}, {"from", FormatHandle(sender)}, {"arg", std::to_string(arg)},
           {"reply", video_.file}};
  int64_t reply = 1;
  // The source file name is answered the same way as gettext.
  if (!ReplyText(sender, kMsgSourceFileName, video_.file, f)) reply = 0;
  journal_.Write("msg22", f);
  return reply;
}

bool Decoder::ReplyText(uint64_t toWindow, uint32_t record, const std::string& utf8, Fields& f) {
  bool sent = false;
  // A window handle of 0 sends nothing, so the result is "not-delivered". The oversize
  // misbehaviour sends that many 'Z' bytes, packed into UTF-16 units, in place of the text.
  if (toWindow != 0 && config_.misbehave.textReplyBytes > 0) {
    f.emplace_back("oversized", std::to_string(config_.misbehave.textReplyBytes));
    sent = replies_.SendBytes(toWindow, record,
                              std::string(static_cast<size_t>(config_.misbehave.textReplyBytes), 'Z'));
  } else if (toWindow != 0) {
    sent = replies_.SendText(toWindow, record, Utf8ToUtf16(utf8));
  }
  if (!sent) f.emplace_back("result", "not-delivered");
  return sent;
}

OsdText Decoder::CurrentOsd() {
  // A frame count of 0 or less keeps the text until it is cleared. Otherwise it hides once elapsed
  // seconds × rate reaches the count: 50 frames at rate 25 hide after 2 s. The hiding happens only
  // when this method is called.
  if (osd_.visible && osd_.frames > 0) {
    const double shownSec = static_cast<double>(clock_.MonotonicMs() - osdShownMs_) / 1000.0;
    if (shownSec * transport_->Rate() >= osd_.frames) osd_.visible = false;
  }
  return osd_;
}

void Decoder::Tick() {
  // Grabs and dumps happen on a decoded frame, so a paused or stopped player delivers nothing.
  if (transport_->State() != PlayState::Playing) return;
  // When both are pending on the same tick, the grab is written before the dump.
  if (grabPending_) DeliverGrab();
  if (dumpPending_) DeliverOsdDump();
}

void Decoder::DeliverGrab() {
  // Cleared first, so a failed write is not retried.
  grabPending_ = false;
  const int64_t frame = transport_->Frame();
  std::string folder = GetText(param::kGrabFolder);
  Fields f{{"what", "grab"}, {"frame", std::to_string(frame)}};
  if (folder.empty()) {
    f.emplace_back("result", "no-folder");
    journal_.Write("event", f);
    return;
  }
  // A backslash is appended unless the folder already ends in a separator.
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  char number[32];
  // Zero-padded to six digits, so frame 42 with prefix "shot" gives `...\shot000042.bmp`.
  std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(frame));
  const std::string path = folder + GetText(param::kGrabPrefix) + number + ".bmp";
  std::string bmp = MakeFrameBmp(video_.width, video_.height, frame);
  const Misbehaviour& mis = config_.misbehave;
  if (mis.grabClaimWidth != 0 || mis.grabClaimHeight != 0) {
    // Only the size fields of the info header (offsets 18 and 22) change. The pixel data and the
    // file size stay those of the real frame.
    WriteLe32(bmp, 18, static_cast<uint32_t>(mis.grabClaimWidth));
    WriteLe32(bmp, 22, static_cast<uint32_t>(mis.grabClaimHeight));
    f.emplace_back("claims", std::to_string(mis.grabClaimWidth) + "x" + std::to_string(mis.grabClaimHeight));
  }
  // A negative value turns this off, and the file is only ever shortened.
  if (mis.grabTruncateBytes >= 0 && static_cast<uint64_t>(mis.grabTruncateBytes) < bmp.size()) {
    bmp.resize(static_cast<size_t>(mis.grabTruncateBytes));
    f.emplace_back("truncated", std::to_string(mis.grabTruncateBytes));
  }
  const bool ok = fs_.WriteFile(path, bmp);
  f.emplace_back("file", path);
  f.emplace_back("size", std::to_string(video_.width) + "x" + std::to_string(video_.height));
  f.emplace_back("result", ok ? "written" : "write-failed");
  journal_.Write("event", f);
}

void Decoder::DeliverOsdDump() {
  dumpPending_ = false;
  // If the OSD was switched off between the save switch and this tick, the dump is dropped without
  // a journal record.
  if (GetParam(param::kOsdOn) != 1) return;
  const std::string path = GetText(param::kOsdSaveFile);
  Fields f{{"what", "osd-dump"}, {"file", path}, {"format", GetText(param::kOsdFormat)}};
  if (path.empty()) {
    f.emplace_back("result", "no-file");
    journal_.Write("event", f);
    return;
  }
  OsdValues v;
  v.width = video_.width;
  v.height = video_.height;
  v.fps = transport_->Rate();
  v.sarNum = video_.sarNum;
  v.sarDen = video_.sarDen;
  v.outputFps = transport_->Rate();
  const bool ok = fs_.WriteFile(path, FormatOsdDump(GetText(param::kOsdFormat), v));
  f.emplace_back("result", ok ? "written" : "write-failed");
  journal_.Write("event", f);
}

void Decoder::NewFile(const std::string& path) {
  video_.file = path;
  // The arguments read the old transport before it is replaced, so the rate and duration carry
  // over. The new transport starts at 0 and plays. Parameters and the selection are kept, while
  // pending outputs and the OSD are reset.
  transport_ = std::make_unique<Playback>(clock_, transport_->Rate(), transport_->DurationSec(), 0, true);
  grabPending_ = dumpPending_ = false;
  osd_ = OsdText{};
}

ControlResult Decoder::Control(const std::string& command) {
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(" \t");
  rest = first == std::string::npos ? std::string() : rest.substr(first);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r' || rest.back() == '\n'))
    rest.pop_back();
  std::istringstream args(rest);
  std::string a, b;
  args >> a >> b;

  ControlResult r;
  // Preset to success with value 1. Branches change only the value or the action, and anything
  // unmatched resets the result and sets the error.
  r.ok = true;
  r.value = 1;
  double d = 0;
  int64_t n = 0, m = 0;
  if (verb == "pause") {
    transport_->Pause();
  } else if (verb == "resume" || verb == "play") {
    transport_->Resume();
  } else if (verb == "stop") {
    transport_->Stop();
  } else if (verb == "seek" && TryParseDecimal(a, d)) {
    transport_->Seek(d);
    avs_.OnSeek();
  } else if (verb == "rate" && TryParseDecimal(a, d) && d > 0) {
    transport_->SetRate(d);
    video_.fps = d;
  } else if (verb == "deliver" && TryParseDecimal(a, d) && d > 0 && d <= 1) {
    transport_->SetDelivery(d);
  } else if (verb == "duration" && TryParseDecimal(a, d) && d >= 0) {
    transport_->SetDuration(d);
    video_.durationSec = d;
  } else if (verb == "size" && a.find('x') != std::string::npos &&
             TryParseInt(a.substr(0, a.find('x')), n) && TryParseInt(a.substr(a.find('x') + 1), m) && n > 0 && m > 0) {
    video_.width = static_cast<int>(n);
    video_.height = static_cast<int>(m);
  } else if (verb == "sar" && a.find('/') != std::string::npos &&
             TryParseInt(a.substr(0, a.find('/')), n) && TryParseInt(a.substr(a.find('/') + 1), m)) {
    video_.sarNum = static_cast<int>(n);
    video_.sarDen = static_cast<int>(m);
  } else if (verb == "file" && !rest.empty()) {
    NewFile(rest);
    // The whole of `rest` is the path, so paths with spaces work, and the shell is asked to
    // reopen.
    r.action = ShellAction::RemoteReopen;
  } else if (verb == "get" && TryParseInt(a, n)) {
    r.value = GetParam(static_cast<int>(n));
  } else if (verb == "set" && TryParseInt(a, n) && TryParseInt(b, m)) {
    SetParam(static_cast<int>(n), m);
  } else if (verb == "text" && TryParseInt(a, n)) {
    const size_t at = rest.find_first_of(" \t");
    // The text is what follows the first blank after the id: `text 1254 Import("a b.avs")` stores
    // `Import("a b.avs")`.
    SetText(static_cast<int>(n), at == std::string::npos ? std::string() : rest.substr(at + 1));
  } else if (verb == "state") {
    r.value = static_cast<int64_t>(transport_->State());
  } else if (verb == "frame") {
    r.value = GetParam(param::kFrameCounter);
  } else if (verb == "ping") {
  } else if (verb == "close") {
    r.action = ShellAction::Close;
  } else if (verb == "remote" && (a == "on" || a == "off" || a == "reopen")) {
    r.action = a == "on" ? ShellAction::RemoteOn : a == "off" ? ShellAction::RemoteOff : ShellAction::RemoteReopen;
  } else if (verb == "grow" && TryParseInt(a, n) && n > 0 && n <= 1024) {
    r.action = ShellAction::GrowMemory;
    r.growMb = n;
  } else if (verb == "pipe" && a == "kill") {
    r.action = ShellAction::PipeKill;
  } else if (verb == "reclock" && (a == "on" || a == "off")) {
    r.action = a == "on" ? ShellAction::ReClockOn : ShellAction::ReClockOff;
  } else if (verb == "video" && (a == "hide" || a == "show")) {
    r.action = a == "hide" ? ShellAction::HideVideo : ShellAction::ShowVideo;
  } else {
    r = ControlResult{};
    r.error = "unknown or malformed command";
  }
  // The transport's state, position and frame are recorded only for accepted commands.
  Fields f{{"cmd", command}, {"result", r.ok ? "ok" : "error"}, {"value", std::to_string(r.value)}};
  if (r.ok) {
    f.emplace_back("state", std::to_string(static_cast<int>(transport_->State())));
    f.emplace_back("position", FormatShortDecimal(transport_->PositionSec()));
    f.emplace_back("frame", std::to_string(transport_->Frame()));
  }
  journal_.Write("control", f);
  return r;
}

}  // namespace zir::emu
