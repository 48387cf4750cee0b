/*
 * Builds the monitor table from DisplaySystem and fills each session with the chosen monitor's
 * size and refresh rate. MonNum picks the monitor: 0 means the video window's monitor, any other
 * value means the 1-based ExFixMon. A value of 2 also takes the rate from ExFixMonFPS instead of
 * measuring it. Each entry is measured at most once per table. A measurement may be started ahead
 * in Enumerate and collected by MeasureOnce. Keep records successful results in measuredBefore_ by
 * display mode, so a later Enumerate reuses them. The ReClock functions work out the rate the
 * audio clock makes the video play at.
 */
#include "filterchain/monitors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "media/media_info.h"

namespace zir {

namespace {
const char kReClockConfig[] = "Software\\ReClock\\Config";
const char kReClockCache[] = "Software\\ReClock\\Cache";
constexpr int kLargestRefresh = 1000;

// Only the low 32 bits are printed, zero-padded to eight upper-case hex digits: 0x1234 gives
// "00001234".
std::string Hex8(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v & 0xFFFFFFFFu));
  return buf;
}
}  // namespace

// Example: a 30 Hz interlaced mode, on a system that doubles, with the setting "1", gives 60; if
// any of the three conditions fails, it stays 30.
double TableRefresh(double frequency, bool interlaced, bool systemDoubles, const std::string& chkDeIntlaceMon) {
  return interlaced && systemDoubles && chkDeIntlaceMon == "1" ? frequency * 2 : frequency;
}

bool PlausibleRefresh(int nominal) { return nominal >= 2 && nominal <= kLargestRefresh; }

// Example with nominal 60: a measured 59.94 is kept, but 57.9 is off by 2.1, so 60 is kept.
double KeptRefresh(double measured, int nominal) {
  return std::fabs(measured - nominal) >= 1.5 ? nominal : measured;
}

std::string DisplayLine(const MonitorEntry& e) {
  return "Display#" + Hex8(e.handle) + ": " + std::to_string(e.right - e.left) + " x " +
         std::to_string(e.bottom - e.top) + " @ " + FormatMediaDouble(e.refresh);
}

bool SameMode(const MonitorEntry& a, const MonitorEntry& b) {
  return a.handle == b.handle && a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom && a.refresh == b.refresh && a.interlaced == b.interlaced &&
         a.exactNumerator == b.exactNumerator && a.exactDenominator == b.exactDenominator;
}

// Example: 60000/1001 gives "60000/1001 = 59.94006 Hz". A zero in either part yields "", which
// Keep uses to skip the log line.
std::string ExactRefreshText(const MonitorEntry& e) {
  if (e.exactNumerator == 0 || e.exactDenominator == 0) return "";
  return std::to_string(e.exactNumerator) + "/" + std::to_string(e.exactDenominator) + " = " +
         FormatMediaDouble(RoundTo(static_cast<double>(e.exactNumerator) / e.exactDenominator, 5)) + " Hz";
}

// The classic locale keeps the decimal point a '.' and drops digit grouping whatever the user's
// locale is, so ParseRefreshReport, which imbues the same locale, reads the number back.
std::string RefreshReport(const RefreshMeasurement& r) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "refresh " << FormatMediaDouble(r.hz) << ' ' << r.intervals << ' ' << r.setupMs << ' ' << r.loopMs << ' '
      << r.ms;
  return out.str();
}

std::optional<RefreshMeasurement> ParseRefreshReport(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // compare returns nonzero for lines shorter than the prefix too, so short lines are passed
    // over without a length check.
    if (line.compare(0, 8, "refresh ") != 0) continue;
    std::istringstream in(line.substr(8));
    in.imbue(std::locale::classic());
    RefreshMeasurement r;
    in >> r.hz >> r.intervals >> r.setupMs >> r.loopMs >> r.ms;
    if (in.fail()) continue;
    in >> std::ws;
    if (!in.eof()) continue;  // more than an answer on the line
    // 0 Hz is an answer: Direct3D could not be had. Anything else must be a rate a display can have.
    const bool rate = r.hz == 0 || (std::isfinite(r.hz) && r.hz >= 1 && r.hz <= kLargestRefresh);
    // A line with a negative count or duration, or a rate outside 1 to 1000 other than 0, is
    // skipped, and a later line may still be the answer.
    if (!rate || r.intervals < 0 || r.setupMs < 0 || r.loopMs < 0 || r.ms < 0) continue;
    return r;
  }
  return std::nullopt;
}

// largestRight_ and largestBottom_ are recomputed from scratch for each table.
void MonitorTable::Enumerate() {
  // A measurement started for the old table measures a mode that may be gone.
  if (ahead_ != 0) p_.display.AbandonMeasurement();
  ahead_ = 0;
  table_ = p_.display.EnumerateMonitors();
  const bool doubles = p_.display.DoublesInterlaced();
  const std::string chk = ReadText(p_.settings, setting::CHKDeIntlaceMon);
  largestRight_ = largestBottom_ = 0;
  for (MonitorEntry& e : table_) {
    e.refresh = TableRefresh(e.refresh, e.interlaced, doubles, chk);
    // Fresh entries start unmeasured; only the loop below may mark them measured, from
    // measuredBefore_.
    e.measured = false;
    p_.log.Line(DisplayLine(e));
    largestRight_ = std::max(largestRight_, e.right);
    largestBottom_ = std::max(largestBottom_, e.bottom);
  }
  // A monitor already measured in the mode it still has keeps its measurement.
  for (MonitorEntry& e : table_)
    for (const Measured& m : measuredBefore_)
      if (SameMode(e, m.mode)) {
        // SameMode also compares refresh, so the stored mode must be the table value from before
        // measuring. Keep copies it before overwriting.
        e.refresh = m.refresh;
        e.measured = true;
      }
  StartAhead();
}

void MonitorTable::StartAhead() {
  const int64_t mode = ReadInt(p_.settings, setting::MonNum);
  // Mode 2 uses a fixed rate and never measures, so nothing is started.
  if (mode == 2 || table_.empty()) return;
  int64_t index = 0;
  if (mode == 0) {
    // With several monitors the player's is known only when its video window is.
    if (table_.size() != 1) return;
  } else {
    index = ReadInt(p_.settings, setting::ExFixMon) - 1;
    // ExFixMon is 1-based; a value out of range falls back to the first monitor, as Refresh does.
    if (index < 0 || index >= static_cast<int64_t>(table_.size())) index = 0;
  }
  const MonitorEntry& e = table_[static_cast<size_t>(index)];
  // The nominal rate is the table refresh rounded half-to-even: 59.94 gives 60.
  const int n = static_cast<int>(RoundHalfEven(e.refresh));
  const int count = static_cast<int>(ReadInt(p_.settings, setting::FPSD3DCycleCount));
  if (e.measured || !PlausibleRefresh(n) || count <= 0) return;
  // When the system can only measure while the caller waits, nothing is noted and MeasureOnce
  // measures synchronously later.
  if (!p_.display.StartMeasurement(e.handle, n, count)) return;
  ahead_ = e.handle;
  aheadNominal_ = n;
  aheadCount_ = count;
}

void MonitorTable::MeasureOnce(MonitorEntry& e) {
  const int n = static_cast<int>(RoundHalfEven(e.refresh));
  const int count = static_cast<int>(ReadInt(p_.settings, setting::FPSD3DCycleCount));
  // A refresh of 0 or an absurd one gives no interval to accept: the table keeps what it was told.
  if (!PlausibleRefresh(n)) {
    p_.log.Line("Display#" + Hex8(e.handle) + ": " + p_.tr.Tr("частота обновления не измеряется") + " (" +
                FormatMediaDouble(e.refresh) + ")");
    e.measured = true;
    return;
  }
  // With no cycles to count, Keep stores the nominal rate: KeptRefresh(n, n) is n.
  if (count <= 0) {
    RefreshMeasurement nominal;
    nominal.hz = n;
    Keep(e, nominal, n, count);
    return;
  }
  if (ahead_ != 0) {
    const uint64_t ahead = ahead_;
    const int aheadNominal = aheadNominal_, aheadCount = aheadCount_;
    // ahead_ is cleared first because FinishMeasurement collects the started process in either
    // branch. A later call must not try to finish it again.
    ahead_ = 0;
    // The ahead result is used only if it was made for this monitor with the same nominal rate and
    // cycle count.
    if (ahead == e.handle && aheadNominal == n && aheadCount == count) {
      Keep(e, p_.display.FinishMeasurement(), n, count);
      return;
    }
    // Measured ahead for another monitor (the settings changed since): its result still holds for that one.
    const RefreshMeasurement other = p_.display.FinishMeasurement();
    for (MonitorEntry& o : table_)
      if (o.handle == ahead && !o.measured) Keep(o, other, aheadNominal, aheadCount);
  }
  // Runs after any ahead measurement has been collected, so only one measuring process exists at a
  // time.
  Keep(e, p_.display.MeasureRefresh(e.handle, n, count), n, count);
}

void MonitorTable::Keep(MonitorEntry& e, const RefreshMeasurement& r, int n, int count) {
  // A copy from before the refresh is overwritten; this is the mode a later table is matched
  // against.
  const MonitorEntry mode = e;
  if (r.fault != RefreshMeasurement::Fault::None) {
    std::string why;
    switch (r.fault) {
      case RefreshMeasurement::Fault::NotStarted: why = p_.tr.Tr("процесс измерения не запущен"); break;
      case RefreshMeasurement::Fault::Overdue:
        why = p_.tr.Tr("процесс измерения не ответил за") + " " + std::to_string(kRefreshMeterLimitMs) + " ms";
        break;
      default: why = p_.tr.Tr("процесс измерения не дал ответа") + " (" + std::to_string(r.exitCode) + ")"; break;
    }
    p_.log.Line("Display#" + Hex8(e.handle) + ": " + p_.tr.Tr("частота обновления не измерена") + ": " + why + ", " +
                std::to_string(n) + " Hz");
  }
  // Direct3D timings are logged only when cycles were counted and a rate came back.
  if (count > 0 && r.hz > 0)
    p_.log.Line("Display#" + Hex8(e.handle) + ": Direct3D " + std::to_string(r.setupMs) + " ms, " +
                std::to_string(r.intervals) + " x VBlank " + std::to_string(r.loopMs) + " ms");
  // A run that ended without fault but counted no blanks falls back to the nominal rate in the log
  // and, through hz, in the value below.
  if (count > 0 && r.intervals == 0 && r.fault == RefreshMeasurement::Fault::None)
    p_.log.Line("Display#" + Hex8(e.handle) + ": " + p_.tr.Tr("кадровый гасящий импульс не обнаружен") + " (" +
                std::to_string(r.ms) + " ms), " + std::to_string(n) + " Hz");
  // Example: hz 59.940059 rounds to 59.94 and is within 1.5 Hz of 60, so it is kept; hz 0 keeps n.
  e.refresh = r.hz > 0 ? KeptRefresh(RoundTo(r.hz, 3), n) : n;
  e.measured = true;
  p_.log.Line(p_.tr.Tr("уточнение параметров монитора:") + " " + DisplayLine(e));
  const std::string exact = ExactRefreshText(e);
  if (!exact.empty()) p_.log.Line("Display#" + Hex8(e.handle) + ": Windows " + exact);
  // A failed measurement is not remembered: the next table tries again.
  if (r.fault != RefreshMeasurement::Fault::None) return;
  // Only one remembered measurement per monitor handle: the old mode's entry is replaced.
  measuredBefore_.erase(std::remove_if(measuredBefore_.begin(), measuredBefore_.end(),
                                       [&](const Measured& m) { return m.mode.handle == e.handle; }),
                        measuredBefore_.end());
  measuredBefore_.push_back(Measured{mode, e.refresh});
}

void MonitorTable::Refresh(VideoSession& s) {
  MediaInfo& m = s.media;
  // The table is built lazily on the first Refresh. If it is still empty, the session keeps its
  // values.
  if (table_.empty()) Enumerate();
  if (table_.empty()) return;
  const int64_t mode = ReadInt(p_.settings, setting::MonNum);
  int64_t index = 0;
  if (mode == 0) {
    // If the window's monitor is not in the table, index stays 0, the first monitor.
    const uint64_t h = p_.display.MonitorOfWindow(p_.video.VideoWindow());
    for (size_t i = 0; i < table_.size(); ++i)
      if (table_[i].handle == h) index = static_cast<int64_t>(i);
  } else {
    index = ReadInt(p_.settings, setting::ExFixMon) - 1;
  }
  if (index < 0 || index >= static_cast<int64_t>(table_.size())) index = 0;
  MonitorEntry& e = table_[static_cast<size_t>(index)];
  m.screenWidth = e.right - e.left;
  m.screenHeight = e.bottom - e.top;
  if (mode != 2) {
    if (!e.measured) MeasureOnce(e);
    m.MonFreqD3D = e.refresh;
  } else {
    m.MonFreqD3D = ReadDecimal(p_.settings, setting::ExFixMonFPS);
  }
  // MonFreq is the truncated integer, clamped so a negative or huge setting cannot overflow int32:
  // 59.94 gives 59.
  m.MonFreq = static_cast<int32_t>(std::trunc(std::clamp(m.MonFreqD3D, 0.0, 1.0e6)));
  // Remembered for VideoWindowMovedMonitor.
  chosen_ = e.handle;
  // Ends the busy animation even when nothing was measured.
  p_.busy->End();
}

int BusyStepMs(int nominal) {
  // Example: 60 Hz gives 4000/60 = 66 ms; 500 Hz gives 8, raised to 10; 5 Hz gives 800, lowered to
  // 500.
  if (nominal <= 0) return 500;
  return std::clamp(4000 / nominal, 10, 500);
}

bool MonitorTable::VideoWindowMovedMonitor() {
  // Reports false before any Refresh has chosen a monitor, and while there is no video window.
  if (chosen_ == 0) return false;
  const uint64_t window = p_.video.VideoWindow();
  return window != 0 && p_.display.MonitorOfWindow(window) != chosen_;
}

// ---- ReClock ----------------------------------------------------------------------------------------

int ReClockLimit(int64_t percent) {
  // Examples: 0 and negative values give 1, 25 gives 10, and 3 stays 3.
  if (percent == 0) return 1;
  return static_cast<int>(std::clamp<int64_t>(percent, 1, 10));
}

double ReClockRate(double R, double M, int slowdown, int speedup) {
  // The negated comparisons also catch NaN, which gives 0.
  if (!(R > 0) || !(M > 0)) return 0;
  const double q = std::trunc(M / R);
  // low and high are the multiples of R just below and above M. Slow works out to M/(q+1) and fast
  // to M/q, each rounded to three decimals.
  const double low = q * R, high = (q + 1) * R;
  double slow = 0, fast = 0;
  {
    const double p = 100 - M / high * 100;
    // Example R=23.976, M=24: q=1, high=47.952, p≈49.95. A slowdown limit of 1 is too small, so
    // slow stays 0.
    if (slowdown >= p) slow = static_cast<double>(RoundHalfEven((100 - p) * R * 10)) / 1000;
  }
  // With M below R there is no lower multiple to speed up to.
  if (low > 0) {
    const double p = M / low * 100 - 100;
    // Same example: low=23.976, p≈0.1, so a speedup of 1 fits, and fast =
    // RoundHalfEven(24000)/1000 = 24.000.
    if (speedup >= p) fast = static_cast<double>(RoundHalfEven((100 + p) * R * 10)) / 1000;
  }
  // The nearer multiple's direction is preferred, the other is the fallback, and a tie goes to
  // slowing down.
  if (std::fabs(M - low) >= std::fabs(M - high)) return slow != 0 ? slow : fast;
  return fast != 0 ? fast : slow;
}

double ReClockResultingRate(double fres, double monFreqD3D, int slowdown, int speedup) {
  // Example: 23.976 on 60 Hz with limits of 5 fails (p≈16.6 and 25.1). Against 120, q=5 and p≈0.1,
  // giving 24.000.
  for (int k = 1; k <= 3; ++k) {
    const double r = ReClockRate(fres, k * monFreqD3D, slowdown, speedup);
    if (r != 0) return r;
  }
  return 0;
}

void RegistryReClock::ReadSettings() {
  if (!reg_.KeyExists(RegRoot::CurrentUser, kReClockConfig)) return;
  // The cache values are cleared only when the Config key exists. A value with an empty name is
  // left in place.
  for (const std::string& name : reg_.ValueNames(RegRoot::CurrentUser, kReClockCache))
    if (!name.empty()) reg_.DeleteValue(RegRoot::CurrentUser, kReClockCache, name);
}

void RegistryReClock::ReadSpeeds() {
  // A missing value counts as 1 percent.
  int64_t slow = 1, fast = 1;
  if (auto v = reg_.ReadDword(RegRoot::CurrentUser, kReClockConfig, "AcceptedMediaSlowdownPCM")) slow = *v;
  if (auto v = reg_.ReadDword(RegRoot::CurrentUser, kReClockConfig, "AcceptedMediaSpeedupPCM")) fast = *v;
  slowdown_ = ReClockLimit(slow);
  speedup_ = ReClockLimit(fast);
}

double RegistryReClock::ResultingRate(double fres, double monFreqD3D) {
  // Without ReClock in the player, the video plays at fres unchanged.
  if (!Active()) return fres;
  // A rate ReClock cannot meet leaves the video at its converted rate: a 0 would read as a stopped video.
  const double r = ReClockResultingRate(fres, monFreqD3D, slowdown_, speedup_);
  return r != 0 ? r : fres;
}

}  // namespace zir
