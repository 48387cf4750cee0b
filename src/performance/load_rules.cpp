/*
 * Holds the sampler's plain records and the rules over them, with no system calls. Each sample
 * advances the history ring, counts its interval and memory window into the running period, casts
 * the vote and steps the memory guard. Closing a period files it and shifts the older ones back
 * one place.
 */
#include "performance/load_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "performance/load_readings.h"

namespace zir {

LoadSettings LoadSettingsOf(const GlobalSettings& g) {
  LoadSettings s;
  s.indexWarningValue = g.zirIndexWarningValue;
  s.cpuLoadWarningValue = g.cpuLoadWarningValue;
  s.voteLength = g.cntMeasureIndexCpu;
  s.control = g.indexCpuControl;
  s.reloadAVSFactor = g.reloadAVSFactor;
  return s;
}

// 0 becomes 1 and 300 becomes 255, which keeps the length within the vote's 256 places.
int VoteLengthOf(int configured) { return std::clamp(configured, 1, 255); }

// In C++ the % of a negative number stays negative, hence the correction: at position 2, five back
// gives -3, which becomes 1533.
const HistoryRecord& HistoryRing::Back(int back) const {
  int i = (pos_ - back) % kHistorySize;
  if (i < 0) i += kHistorySize;
  return ring_[i];
}

// The place is emptied first because it still holds the record from 1536 samples ago; from 1535
// the position wraps to 0.
HistoryRecord& HistoryRing::Advance() {
  pos_ = (pos_ + 1) % kHistorySize;
  ring_[pos_] = HistoryRecord{};
  return ring_[pos_];
}

void HistoryRing::Clear() {
  ring_.fill(HistoryRecord{});
  pos_ = 0;
}

// 48 frames in 2 s of a 24 fps source give 100.
double RatePercent(int frames, double seconds, double sourceFps) {
  if (seconds <= 0 || sourceFps <= 0) return 0;
  return frames / seconds / sourceFps * 100;
}

// 96.5 % rounds half-even to 96, giving 0.96; 1000 % gives 10, which is shown as 9.99.
double IndexOfRate(double ratePercent) {
  double index = std::max(0.0, static_cast<double>(RoundHalfEven(ratePercent)) / 100);
  return index >= 10 ? 9.99 : index;
}

bool IsPausedIndex(double index) { return index <= 0.1 + 1e-9; }

uint8_t PercentByte(double percent) {
  if (!(percent >= 0)) return 0;  // NaN too
  if (percent > 200) return 200;
  return static_cast<uint8_t>(RoundHalfEven(percent));
}

// User and kernel shares are not subtracted: idle 60, DPC 5 and interrupt 5 give a load of 30.
double ThreadLoad(double idle, double dpc, double interrupt) { return 100 - idle - dpc - interrupt; }

// Memories of 300, 302, 298, 300 and 300 give a mean of 300 and a spread of 4.
MemoryWindow MemoryWindowOf(const HistoryRing& ring) {
  MemoryWindow w;
  double sum = 0;
  for (int i = 0; i < 5; ++i) {
    const HistoryRecord& r = ring.Back(i);
    if (r.memory == 0 || r.kind == SampleKind::PeriodBoundary) return w;
    sum += r.memory;
  }
  w.mean = sum / 5;
  for (int i = 0; i < 5; ++i) w.spread += std::fabs(ring.Back(i).memory - w.mean);
  w.valid = true;
  return w;
}

// The first fields are taken while both are still 0, so an empty first interval leaves the next
// one to be counted as first.
void AddInterval(PeriodRecord& p, double seconds, int frames, double sourceFps) {
  p.samples += 1;
  p.seconds += seconds;
  p.frames += frames;
  if (p.firstSeconds == 0 && p.firstFrames == 0) {
    p.firstSeconds = seconds;
    p.firstFrames = frames;
    p.firstScriptFrames = -1;
  }
  p.lastSeconds = seconds;
  p.lastFrames = frames;
  p.sourceFps = sourceFps;
}

// A later window replaces the baseline only when its spread is strictly smaller; kNoSpread lets
// the first window in.
void AddMemoryWindow(PeriodRecord& p, const MemoryWindow& w) {
  if (!w.valid) return;
  p.memory = w.mean;
  if (w.spread < p.baselineSpread && p.seconds < 30) {
    p.baselineSeconds = p.seconds;
    p.baselineMemory = w.mean;
    p.baselineSpread = w.spread;
  }
}

// 45 of 60 seconds under load give 75.
int PeriodMeanLoad(const PeriodRecord& p) {
  if (p.seconds <= 0) return 0;
  return static_cast<int>(RoundHalfEven(p.loadTime / p.seconds * 100));
}

// 240 frames over 10 s, whose first and last intervals took 1 s and 24 frames together, count as
// 216 frames over 9 s: an index of 1.00 at 24 fps. With one or two intervals nothing is left out.
double PeriodMeanIndex(const PeriodRecord& p) {
  if (p.sourceFps <= 0) return 0;
  double frames = p.frames, seconds = p.seconds;
  // The first and the last interval start and end mid-way; leave them out when the period has more.
  if (p.firstSeconds + p.lastSeconds < p.seconds) {
    frames -= p.firstFrames + p.lastFrames;
    seconds -= p.firstSeconds + p.lastSeconds;
  }
  if (seconds <= 0) return 0;
  return RoundTo(frames / seconds / p.sourceFps, 2);
}

// 3725 s give "1:02:05" and 125 s give "2:05".
std::string DurationText(double seconds) {
  long long s = seconds > 0 ? static_cast<long long>(RoundHalfEven(seconds)) : 0;
  char buf[40];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

// From 300 MB at 10 s to 330 MB at 70 s the rate is 30.0 MB per minute. Under 0.5 no amount is
// shown, and from 100 per minute the rate is given per second, so 150 becomes 2.5.
std::string MemoryText(const PeriodRecord& p, const Translator& tr) {
  const double divisor = p.seconds - p.baselineSeconds;
  const double rate = divisor != 0 ? (p.memory - p.baselineMemory) * 60 / divisor : 0;
  std::string word = std::fabs(rate) < 0.5 ? tr.Tr("стабильно") : rate >= 0 ? tr.Tr("рост:") : tr.Tr("падение:");
  std::string amount = std::fabs(rate) >= 100 ? FormatDecimal(RoundTo(std::fabs(rate) / 60, 1), 1) + " " + tr.Tr("МБ/сек")
                                               : FormatDecimal(RoundTo(std::fabs(rate), 1), 1) + " " + tr.Tr("МБ/мин");
  std::string text = word;
  if (std::fabs(rate) >= 0.5) text += " " + amount;
  text += ", " + tr.Tr("было:") + " " + std::to_string(RoundHalfEven(p.baselineMemory)) + " " + tr.Tr("МБ") + ", " +
          tr.Tr("стало:") + " " + std::to_string(RoundHalfEven(p.memory)) + " " + tr.Tr("МБ");
  return text;
}

std::string PeriodLogBlock(const PeriodRecord& p, const Translator& tr) {
  return tr.Tr("Показатели производительности") + ":\r\n  " + p.title + "\r\n  " + tr.Tr("Загрузка ЦП") + " " +
         std::to_string(PeriodMeanLoad(p)) + "%  " + tr.Tr("Длительность:") + " " + DurationText(p.seconds) + "  " +
         tr.Tr("ZIR-индекс") + " " + FormatDecimal(PeriodMeanIndex(p), 2) + "x\r\n  " + tr.Tr("Исп. памяти") + " " +
         MemoryText(p, tr);
}

// Both counts grow, so a filed period's column range keeps its width and slides away from the
// newest sample; SelectAt reads it that way.
void Periods::AgeFiled() {
  for (int i = 1; i < kPeriodCount; ++i) {
    p_[i].age += 1;
    p_[i].samples += 1;
  }
}

// A running period under 3 s is dropped; filing moves places 0..29 to 1..30 and loses the oldest.
bool Periods::CloseRunning(const std::string& title, int32_t media1, int32_t media2) {
  const bool filed = p_[0].seconds >= 3;
  if (filed) std::move_backward(p_.begin(), p_.end() - 1, p_.end());
  p_[0] = PeriodRecord{};
  p_[0].title = title.substr(0, 255);
  p_[0].media1 = media1;
  p_[0].media2 = media2;
  return filed;
}

void Periods::Clear() {
  p_.fill(PeriodRecord{});
  for (auto& p : p_) p.media1 = p.media2 = 0;
}

// Later places win where ranges meet: a running period of 4 samples covers x 0..8, and a filed one
// of age 4 takes x 8.
int Periods::SelectAt(int x) const {
  int selected = 0;  // places never filed cover nothing
  for (int i = 0; i < kPeriodCount; ++i)
    if ((i == 0 || p_[i].seconds > 0) && p_[i].age * 2 <= x && x <= p_[i].samples * 2) selected = i;
  return selected;
}

// Resetting drops the marks counted under the old length.
void LoadVote::SetLength(int configured) {
  n_ = VoteLengthOf(configured);
  Reset();
}

void LoadVote::Reset() {
  slow_.fill(0);
  overload_.fill(0);
  cursor_ = 0;
}

// The marks fill slots 0..n_-1 in turn, so they hold the last n_ samples; with n_ = 10, six marks
// warn, and slowness outranks load. A warning value of 0.95 under a speed factor of 1.04 counts
// indices below 0.988 as slow.
VoteAnswer LoadVote::Vote(double index, double meanLoad, const LoadSettings& s, double speedFactor,
                          bool stoppedByUser) {
  if (IsPausedIndex(index)) {
    Reset();
    return VoteAnswer::Clear;
  }
  ++cursor_;
  slow_[cursor_ - 1] = s.indexWarningValue * speedFactor > index ? 1 : 0;
  overload_[cursor_ - 1] = meanLoad > s.cpuLoadWarningValue ? 1 : 0;
  if (cursor_ > n_ - 1) cursor_ = 0;
  if (stoppedByUser) return VoteAnswer::None;
  int slow = 0, overloaded = 0;
  for (int i = 0; i < n_; ++i) {
    slow += slow_[i];
    overloaded += overload_[i];
  }
  if (slow >= Need()) return VoteAnswer::Index;
  if (overloaded >= Need()) return VoteAnswer::Cpu;
  return VoteAnswer::None;
}

// With cap 0, baseline 700 and memory 800, the cap grows to 1024 and remaining to 224; at factor
// 0.5 the limit is 162, so nothing fires. Once fired, the guard stays fired until its flag is
// cleared.
bool MemoryGuardStep(MemoryGuardState& g, double memory, double baselineMemory, double factor, int32_t& remaining) {
  while (g.cap < baselineMemory) {
    g.cap += 1024;
    remaining = g.cap - static_cast<int32_t>(memory);
  }
  if (factor <= 0 || g.fired || memory <= 0 || baselineMemory <= 0) return false;
  if (remaining < (g.cap - baselineMemory) * factor) {
    g.fired = true;
    return true;
  }
  return false;
}

// 12 values give two threads; a partial group at the end is ignored.
std::vector<ThreadUsage> ThreadUsagesOf(const std::vector<float>& fivePerThread) {
  std::vector<ThreadUsage> out;
  for (size_t at = 0; at + 5 <= fivePerThread.size(); at += 5) {
    ThreadUsage u;
    u.idle = fivePerThread[at];
    u.kernel = fivePerThread[at + 1];
    u.user = fivePerThread[at + 2];
    u.dpc = fivePerThread[at + 3];
    u.interrupt = fivePerThread[at + 4];
    out.push_back(u);
  }
  return out;
}

}  // namespace zir
