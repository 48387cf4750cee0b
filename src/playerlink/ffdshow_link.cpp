#include "playerlink/ffdshow_link.h"

#include <algorithm>
#include <cstdio>


namespace zir {

namespace {
std::string HandleText(WindowId w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(w));
  return buf;
}
}  // namespace

FfdshowLink::FfdshowLink(RemotePort& port, PlayerTracker& players, MessagePump& pump, Clock& clock, Log& log,
                         const Translator& tr)
    : port_(port), players_(players), pump_(pump), clock_(clock), log_(log), tr_(tr) {}

uint32_t FfdshowLink::RegisteredMessage() {
  if (registered_ == 0) registered_ = port_.RegisterMessage(kRemoteMessageName);
  return registered_;
}

uint32_t FfdshowLink::MessageNumber() {
  if (message_ == 0) message_ = RegisteredMessage();
  return message_;
}

bool FfdshowLink::Alive() {
  if (current_ != 0) {
    const int64_t now = clock_.MonotonicMs();
    if (current_ == aliveWindow_) {
      if (now >= aliveAtMs_ && now - aliveAtMs_ < kAliveTrustMs) return true;
      // Its class was checked when it became current: while the handle lives it is the same window.
      if (port_.Exists(current_)) {
        aliveAtMs_ = now;
        return true;
      }
    } else if (port_.ClassName(current_) == kRemoteWindowClass) {
      aliveWindow_ = current_;
      aliveAtMs_ = now;
      return true;
    }
  }
  aliveWindow_ = 0;
  events_->DecoderGone();
  CurrentPlayer& p = players_.Current();
  if (!x64Mode_ && p.x64Mark != 0) {
    p.x64Mark = 0;
    events_->RefusedPlayerGone();
  }
  return false;
}

int64_t FfdshowLink::PauseFor(WindowId w, bool& first) {
  const int64_t now = clock_.MonotonicMs();
  auto known = givenUp_.find(w);
  first = known == givenUp_.end();
  Pause& p = givenUp_[w];
  if (first) p.lengthMs = kFirstPauseMs;
  else if (now >= p.untilMs) p.lengthMs = std::min(p.lengthMs * 2, kLongestPauseMs);  // failed again after its pause
  p.untilMs = now + p.lengthMs;
  if (w == aliveWindow_) aliveWindow_ = 0;
  if (w == current_) current_ = 0;
  return p.lengthMs;
}

void FfdshowLink::NoAnswer(WindowId w) {
  // A player that keeps a request waiting for seconds (or answers with what Windows cannot deliver) is hung
  // or hostile: drop it, as when its window closes, and pass it by for a while.
  bool first = false;
  const int64_t pause = PauseFor(w, first);
  if (first)
    log_.Line(tr_.Tr("Окно ffdshow не отвечает") + ": " + HandleText(w) + ". " +
              tr_.Tr("Повторная попытка через (секунд)") + ": " + std::to_string(pause / 1000));
}

void FfdshowLink::PassBy() {
  if (current_ == 0) return;
  const WindowId w = current_;
  bool first = false;
  const int64_t pause = PauseFor(w, first);
  // One line a pause: the pauses grow, so the lines stay few.
  log_.Line("ffdshow window " + HandleText(w) + " gives no usable measurement: passed by for " +
            std::to_string(pause / 1000) + " s");
}

void FfdshowLink::Oversized(WindowId w) {
  ForGood(w, std::to_string(oversized_) + " bytes in one reply");
}

void FfdshowLink::TextReplyLost(WindowId w, int64_t askedMs) {
  // A window that is gone is simply gone, and one that kept the request waiting is hung. One that is still
  // there and failed the request at once could not have its reply delivered: a reply too large to copy
  // fails the request that waits for it (under Wine), after costing its size in memory.
  if (port_.ClassName(w) != kRemoteWindowClass || clock_.MonotonicMs() - askedMs >= kLostReplyMs) {
    Failed(w);
    return;
  }
  ForGood(w, "its text reply could not be delivered");
}

void FfdshowLink::ForGood(WindowId w, const std::string& why) {
  Pause& p = givenUp_[w];
  if (!p.forGood)
    log_.Line(tr_.Tr("Окно ffdshow не отвечает") + ": " + HandleText(w) + ". " + why +
              "; the window is not asked again while it exists");
  p.forGood = true;
  if (w == aliveWindow_) aliveWindow_ = 0;
  if (w == current_) current_ = 0;
}

bool FfdshowLink::GivenUp(WindowId w) {
  auto it = givenUp_.find(w);
  if (it == givenUp_.end()) return false;
  if (port_.ClassName(w).empty()) {  // gone: its handle may name another window one day
    givenUp_.erase(it);
    return false;
  }
  return it->second.forGood || clock_.MonotonicMs() < it->second.untilMs;
}

// A send that failed: a window closed meanwhile is simply gone; one that is still there is hung.
void FfdshowLink::Failed(WindowId w) {
  if (port_.ClassName(w) == kRemoteWindowClass) {
    NoAnswer(w);
    return;
  }
  if (w == aliveWindow_) aliveWindow_ = 0;
  if (w == current_) current_ = 0;
}

bool FfdshowLink::SendTo(WindowId w, int code, int64_t arg, int64_t& result) {
  result = 0;
  if (port_.Send(w, MessageNumber(), static_cast<uint64_t>(code), arg, result)) return true;
  Failed(w);
  return false;
}

bool FfdshowLink::CopyTo(WindowId w, uint64_t record, const std::string& bytes) {
  int64_t result = 0;
  if (port_.SendCopyData(w, record, bytes, result)) return true;
  Failed(w);
  return false;
}

int64_t FfdshowLink::AskWindow(WindowId w, int code, int64_t arg) {
  int64_t r = 0;
  return SendTo(w, code, arg, r) ? r : 0;
}

int64_t FfdshowLink::Request(int code, int64_t arg) {
  if (!Alive()) return 0;
  return AskWindow(current_, code, arg);
}

int64_t FfdshowLink::GetParam(int id) { return Request(ffcode::kGet, id); }

void FfdshowLink::SetParam(int id, int64_t value) {
  if (!Alive()) return;
  int64_t r = 0;
  if (SendTo(current_, ffcode::kSelect, id, r)) SendTo(current_, ffcode::kSet, value, r);
}

void FfdshowLink::PutParamBytes(int id, const std::string& bytes) {
  if (!Alive()) return;
  int64_t r = 0;
  if (SendTo(current_, ffcode::kSelect, id, r)) CopyTo(current_, kCopyPutText, bytes);
}

void FfdshowLink::PutParamText(int id, const std::string& utf8) {
  PutParamBytes(id, EncodeRemoteText(utf8, TextIs8Bit()));
}

std::string FfdshowLink::GetParamText(int id) {
  if (!Alive()) return "";
  reply_.clear();
  oversized_ = 0;
  int64_t r = 0;
  if (!SendTo(current_, ffcode::kSelect, id, r)) return reply_;
  // ffdshow answers with a WM_COPYDATA of its own to the main window while this request still waits.
  const WindowId w = current_;
  const int64_t asked = clock_.MonotonicMs();
  if (!port_.SendCopyData(w, kCopyGetText, std::string(kGetTextBufferBytes, '\0'), r)) TextReplyLost(w, asked);
  else if (oversized_ > 0) Oversized(w);
  return reply_;
}

void FfdshowLink::ShowText(int x, int y, int frames, const std::string& utf8) {
  ShowTextBytes(x, y, frames, EncodeRemoteText(utf8, TextIs8Bit()));
}

void FfdshowLink::ShowTextBytes(int x, int y, int frames, const std::string& bytes) {
  if (!Alive()) return;
  int64_t r = 0;
  if (!SendTo(current_, ffcode::kOsdX, x, r) || !SendTo(current_, ffcode::kOsdY, y, r) ||
      !SendTo(current_, ffcode::kOsdFrames, frames, r) || !SendTo(current_, ffcode::kOsdShow, 1, r))
    return;
  CopyTo(current_, kCopyShowText, bytes);
  osdCleared_ = false;
}

void FfdshowLink::ClearText() {
  if (osdCleared_) return;
  Request(ffcode::kOsdClear, 0);
}

std::string FfdshowLink::GetSourceFileName() {
  if (!Alive()) return "";
  reply_.clear();
  oversized_ = 0;
  int64_t r = 0;
  const WindowId w = current_;
  const int64_t asked = clock_.MonotonicMs();
  if (!port_.Send(w, kMsgSourceFileName, port_.OwnWindow(), kMsgSourceFileName, r)) TextReplyLost(w, asked);
  else if (oversized_ > 0) Oversized(w);
  return reply_;
}

void FfdshowLink::OnCopyData(const void* data, size_t cbData) {
  // An oversized record is no reply: the request that waits for it counts as failed.
  if (cbData > kLongestReplyBytes) {
    reply_.clear();
    oversized_ = cbData;
    return;
  }
  reply_ = DecodeReplyText(data, cbData);
}

std::vector<WindowId> FfdshowLink::RemoteWindows() {
  std::vector<WindowId> out;
  for (WindowId w : port_.TopLevelWindows())
    if (port_.ClassName(w) == kRemoteWindowClass && !GivenUp(w)) out.push_back(w);
  return out;
}

int FfdshowLink::Score(WindowId w) {
  int score = 1;
  if (AskWindow(w, ffcode::kGet, ffparam::kDecoderKind) == ffparam::kVideoDecoder) score += 1;
  if (AskWindow(w, ffcode::kState, 0) == ffcode::kPlaying) score += 2;
  return score;
}

void FfdshowLink::DescribeCurrentPlayer() {
  // Noting windows during a search rewrites the player record; it must describe the window chosen.
  if (current_ != 0 && players_.LastNoted() != current_) players_.NoteRemoteWindow(current_);
}

SearchResult FfdshowLink::PlayerSearch() {
  current_ = 0;
  bestScore_ = 0;
  for (WindowId w : RemoteWindows()) {
    int64_t r = 0;
    // AviSynth off in every decoder; only the chosen one gets it back when it is configured.
    if (SendTo(w, ffcode::kSelect, ffparam::kAvsOn, r) && SendTo(w, ffcode::kSet, 0, r)) {
      players_.NoteRemoteWindow(w);
      const int score = Score(w);
      if (players_.PlayerAllowed() && score > bestScore_) {
        current_ = w;
        bestScore_ = score;
      }
    }
  }
  if (current_ == 0) return SearchResult::None;
  DescribeCurrentPlayer();
  FilterOrderSetup();
  events_->PlayerFound();
  CurrentPlayer& p = players_.Current();
  const std::string note = players_.CheckPlayerImage();
  log_.Line("===== " + tr_.Tr("Обнаружено воспроизведение через ffdShow") + ". AppName: " + p.appName +
            ", PID: " + std::to_string(p.pid) + ", " + note);
  log_.ResetInterval();
  if (!x64Mode_ && p.x64Mark != 0) {
    log_.Line("x64 applications is not supported");
    return SearchResult::Refused64;
  }
  events_->PlayerAccepted(p.appFolder);
  log_.ResetInterval();
  return SearchResult::Found;
}

bool FfdshowLink::SecondPlayerProbe() {
  if (!multiPlayers_) return false;
  int best = 2;
  WindowId candidate = 0;
  for (WindowId w : RemoteWindows()) {
    players_.NoteRemoteWindow(w);
    const int score = Score(w);
    if (players_.PlayerAllowed() && score > best) {
      candidate = w;
      best = score;
    }
  }
  DescribeCurrentPlayer();
  return candidate != 0 && candidate != current_;
}

void FfdshowLink::ExclusiveAviSynth() {
  for (WindowId w : RemoteWindows()) {
    if (w == current_) continue;
    int64_t r = 0;
    if (SendTo(w, ffcode::kSelect, ffparam::kAvsOn, r)) SendTo(w, ffcode::kSet, 0, r);
  }
}

void FfdshowLink::FilterOrderSetup() {
  const int64_t a = GetParam(ffparam::kAvsOrder);
  SetParam(ffparam::kGrabOrder, a);
  SetParam(ffparam::kAfterAvsOrder1, GetParam(ffparam::kAvsOrder) + 1);
  SetParam(ffparam::kAfterAvsOrder2, GetParam(ffparam::kAvsOrder) + 1);
}

}  // namespace zir
