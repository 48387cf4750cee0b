// The running performance index: the one-second sample records, the measuring periods, the vote that
// warns when the machine cannot keep up, and the memory guard. Portable rules over plain records; the
// sampler feeds them with the readings of the system.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "common/translate.h"
#include "performance/hardware_rules.h"

namespace zir {

constexpr int kHistorySize = 1536;
constexpr int kGraphGroups = 12;
constexpr int kPeriodCount = 31;  // 0 the running period, 1..30 the previous ones, newest first
constexpr double kNoSpread = 10000;

// What the user chose in ZIRMgr.ini [main].
struct LoadSettings {
  double indexWarningValue = 0.95;
  double cpuLoadWarningValue = 90;
  int voteLength = 10;  // CNTMeasureIndex&CPU
  bool control = false;  // Index&CPUControl
  double reloadAVSFactor = 0.5;
};

LoadSettings LoadSettingsOf(const GlobalSettings& g);

// A length of 0 would leave the vote without a window: it is taken as 1. Above 255 the key's range ends.
int VoteLengthOf(int configured);

enum class SampleKind : uint8_t { Idle = 0, Playback = 1, PeriodBoundary = 2 };

struct HistoryRecord {
  std::array<uint8_t, kGraphGroups> groupLoad{};
  uint8_t index = 0;        // ZIR index x 100, 0..200
  uint8_t scriptIndex = 0;  // script index x 100, 0..200
  int32_t interval = 0;     // ms
  SampleKind kind = SampleKind::Idle;
  uint16_t memory = 0;       // player memory, MB
  uint16_t memoryTotal = 0;  // player memory + what is left of the address space, MB
};

// 1536 one-second records; the record at the position is the latest.
class HistoryRing {
 public:
  int Position() const { return pos_; }
  // `back` records before the latest one (0 = the latest); wraps over the ring's start.
  const HistoryRecord& Back(int back) const;
  HistoryRecord& Latest() { return ring_[pos_]; }
  const HistoryRecord& Latest() const { return ring_[pos_]; }
  // Moves to the next place and returns it, emptied, for the new record.
  HistoryRecord& Advance();
  void Clear();

 private:
  std::array<HistoryRecord, kHistorySize> ring_{};
  int pos_ = 0;
};

// 0 when the interval or the source frame rate is missing.
double RatePercent(int frames, double seconds, double sourceFps);
// The current index: two decimals, at least 0, and 9.99 from 10 on.
double IndexOfRate(double ratePercent);
// An index of 0.1 or less means the video stands.
bool IsPausedIndex(double index);
// The history's byte of a percentage: 0..200.
uint8_t PercentByte(double percent);
// Load of one thread from its idle, DPC and interrupt shares (percent).
double ThreadLoad(double idle, double dpc, double interrupt);

struct MemoryWindow {
  bool valid = false;
  double mean = 0;
  double spread = 0;  // sum of the distances from the mean
};
// The five latest records; a record without memory or at a period boundary makes the window invalid.
MemoryWindow MemoryWindowOf(const HistoryRing& ring);

struct PeriodRecord {
  int32_t age = 0;
  int32_t samples = 0;
  double seconds = 0;
  int32_t frames = 0;
  int32_t scriptFrames = 0;
  double firstSeconds = 0;
  int32_t firstFrames = 0;
  int32_t firstScriptFrames = 0;
  double lastSeconds = 0;
  int32_t lastFrames = 0;
  int32_t lastScriptFrames = 0;
  double sourceFps = 0;
  double outputFps = 0;
  std::array<double, kGraphGroups> groupLoadTime{};
  double loadTime = 0;
  double baselineSeconds = 0;
  double baselineMemory = 0;
  double baselineSpread = kNoSpread;
  double memory = 0;
  std::string title;
  int32_t media1 = 1, media2 = 1;
};

// One interval counted into the running period.
void AddInterval(PeriodRecord& p, double seconds, int frames, double sourceFps);
// The memory window counts as the period's baseline when it is the steadiest of the first 30 s.
void AddMemoryWindow(PeriodRecord& p, const MemoryWindow& w);

// The figures of a period as the log block and the window show them.
int PeriodMeanLoad(const PeriodRecord& p);
double PeriodMeanIndex(const PeriodRecord& p);
std::string DurationText(double seconds);  // "H:mm:ss", "m:ss" below an hour
std::string MemoryText(const PeriodRecord& p, const Translator& tr);
// The block the log gets when a period of 3 s or more closes (lines joined by CR LF).
std::string PeriodLogBlock(const PeriodRecord& p, const Translator& tr);

class Periods {
 public:
  Periods() { Clear(); }
  PeriodRecord& Running() { return p_[0]; }
  const PeriodRecord& Running() const { return p_[0]; }
  const PeriodRecord& At(int i) const { return p_[i]; }
  // Records 1..30 grow one sample older.
  void AgeFiled();
  // Files the running period when it lasted 3 s or more (true: filed, record 1 is it) and starts a new one.
  bool CloseRunning(const std::string& title, int32_t media1, int32_t media2);
  void Clear();
  // The period a click `x` columns back from the newest sample (two columns per sample) falls in.
  int SelectAt(int x) const;

 private:
  std::array<PeriodRecord, kPeriodCount> p_;
};

enum class VoteAnswer { None, Clear, Index, Cpu };

// The majority vote over the last N samples: more than half of them slow (or overloaded) warns.
class LoadVote {
 public:
  explicit LoadVote(int length = 10) { SetLength(length); }
  void SetLength(int configured);
  int Length() const { return n_; }
  // Slow samples of N needed for a warning: a strict majority.
  int Need() const { return n_ / 2 + 1; }
  VoteAnswer Vote(double index, double meanLoad, const LoadSettings& s, double speedFactor, bool stoppedByUser);
  void Reset();

 private:
  int n_ = 10;
  std::array<uint8_t, 256> slow_{};
  std::array<uint8_t, 256> overload_{};
  int cursor_ = 0;
};

// The memory guard's step: the cap grows in 1 GB steps past the baseline; true when the interpolation
// script is to be restarted now.
struct MemoryGuardState {
  int32_t cap = 0;  // MB, 0 until the first memory sample
  bool fired = false;
};
bool MemoryGuardStep(MemoryGuardState& g, double memory, double baselineMemory, double factor, int32_t& remaining);

}  // namespace zir
