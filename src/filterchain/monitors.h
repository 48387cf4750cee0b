// The monitors and the audio renderer's clock: the monitor table, the refresh rate the video will meet,
// the monitor the video window is on, and ReClock's state and speed limits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/busy_animation.h"
#include "app/log.h"
#include "app/settings.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "media/video_session.h"
#include "platform/registry.h"

namespace zir {

class Monitors {
 public:
  virtual ~Monitors() = default;
  // Start-up and a new display mode: the monitor table.
  virtual void Enumerate() = 0;
  // The monitor size and refresh rate of the video window into the session.
  virtual void Refresh(VideoSession& s) = 0;
  // The video window moved to another monitor since the set-up.
  virtual bool VideoWindowMovedMonitor() = 0;
};

class ReClock {
 public:
  virtual ~ReClock() = default;
  // Start-up: ReClock's cache is cleared.
  virtual void ReadSettings() = 0;
  // Start-up and each player with ReClock in it: the accepted speed changes.
  virtual void ReadSpeeds() = 0;
  // ReClock renders the audio of the playing video.
  virtual bool Active() = 0;
  virtual double SlowdownPercent() = 0;
  virtual double SpeedupPercent() = 0;
  // The rate the video really plays at: `fres`, or ReClock's rate against the monitor's refresh.
  virtual double ResultingRate(double fres, double monFreqD3D) = 0;
};

// The stand-in: the session keeps what it has, the window never moves.
class NullMonitors : public Monitors {
 public:
  void Enumerate() override {}
  void Refresh(VideoSession&) override {}
  bool VideoWindowMovedMonitor() override { return false; }
};

// Until ReClock is read: it is not in use.
class NullReClock : public ReClock {
 public:
  void ReadSettings() override {}
  void ReadSpeeds() override {}
  bool Active() override { return false; }
  double SlowdownPercent() override { return 0; }
  double SpeedupPercent() override { return 0; }
  double ResultingRate(double fres, double) override { return fres; }
};

// ---- The monitor table ------------------------------------------------------------------------------

struct MonitorEntry {
  uint64_t handle = 0;
  uint64_t deviceContext = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  double refresh = 0;     // the display settings' frequency, the measured one once measured
  bool measured = false;
  bool interlaced = false;  // the current display mode is interlaced
  // The exact refresh the system states for the mode (numerator / denominator Hz); 0 / 0 where the system
  // states none (before Windows 7, older Wine).
  uint32_t exactNumerator = 0, exactDenominator = 0;
};

struct RefreshMeasurement {
  double hz = 0;        // 0: Direct3D or its device could not be had
  int intervals = 0;    // vertical-blank intervals kept
  int64_t ms = 0;       // how long the measurement took
  int64_t setupMs = 0;  // of which Direct3D's start
  int64_t loopMs = 0;   // and the counting of blanks
  // The measuring process gave no answer: it did not start, outlived its limit, or printed none.
  enum class Fault { None, NotStarted, Overdue, NoAnswer } fault = Fault::None;
  int64_t exitCode = 0;  // NoAnswer: the process's exit code
};

// The longest the measuring process may take, Direct3D's start included; it is ended after that.
constexpr int kRefreshMeterLimitMs = 10000;

// The measuring process's answer, one line: "refresh <hz> <intervals> <setup ms> <loop ms> <ms>".
std::string RefreshReport(const RefreshMeasurement& r);
// The answer read back from the process's output (other lines are passed over); nothing when no line is
// a whole, plausible answer.
std::optional<RefreshMeasurement> ParseRefreshReport(const std::string& output);

// What the table needs of the system's displays.
class DisplaySystem {
 public:
  virtual ~DisplaySystem() = default;
  // The monitors in the system's order, with their current frequency.
  virtual std::vector<MonitorEntry> EnumerateMonitors() = 0;
  // Interlaced display modes are shown at twice their frequency on this system version.
  virtual bool DoublesInterlaced() = 0;
  // The monitor that holds the window; the primary one when it lies on none.
  virtual uint64_t MonitorOfWindow(uint64_t window) = 0;
  // Vertical blanks of `monitor` counted through Direct3D, at most `count` intervals and 4 s.
  virtual RefreshMeasurement MeasureRefresh(uint64_t monitor, int nominal, int count) = 0;
  // The same measurement started without waiting for it; false when this system can only measure while
  // the caller waits (the measurement is then made when it is asked for).
  virtual bool StartMeasurement(uint64_t /*monitor*/, int /*nominal*/, int /*count*/) { return false; }
  // The started measurement's result, waited for with the messages flowing.
  virtual RefreshMeasurement FinishMeasurement() { return {}; }
  // A started measurement is no longer wanted (the displays changed meanwhile).
  virtual void AbandonMeasurement() {}
};

// The player's video window, as the player link knows it.
class VideoWindowSource {
 public:
  virtual ~VideoWindowSource() = default;
  virtual uint64_t VideoWindow() = 0;
};

// The refresh of a monitor as the table keeps it: an interlaced mode counts twice when the system version
// shows it so and `CHKDeIntlaceMon` is "1".
double TableRefresh(double frequency, bool interlaced, bool systemDoubles, const std::string& chkDeIntlaceMon);
// The measured refresh to keep: the nominal integer rate when the measurement failed or strayed by 1.5 Hz
// or more.
double KeptRefresh(double measured, int nominal);
// How often the tray icon steps while a refresh is measured: every fourth vertical blank of the nominal
// rate (the measurement counts them in a process of its own), at least every 10 ms and at most every 500.
int BusyStepMs(int nominal);
// A refresh that can be measured against: a whole number of hertz from 2 to 1000.
bool PlausibleRefresh(int nominal);
std::string DisplayLine(const MonitorEntry& e);
// The same display mode: a measurement of one holds for the other.
bool SameMode(const MonitorEntry& a, const MonitorEntry& b);
// The system's exact refresh of the monitor for the log ("60000/1001 = 59.94006 Hz"); empty when none.
std::string ExactRefreshText(const MonitorEntry& e);

struct MonitorTableParts {
  DisplaySystem& display;
  VideoWindowSource& video;
  SettingsFiles& settings;
  Log& log;
  const Translator& tr;
  // Put back once the monitor is chosen: the tray shows the playback's state again after the steps of a
  // measurement.
  BusyAnimation* busy = NullPort<NullBusyAnimation>();
};

class MonitorTable : public Monitors {
 public:
  explicit MonitorTable(const MonitorTableParts& p) : p_(p) {}
  // Also starts measuring, while the manager waits for a video, the monitor the first video will meet
  // when that is already known: the only monitor, or the fixed one.
  void Enumerate() override;
  void Refresh(VideoSession& s) override;
  bool VideoWindowMovedMonitor() override;

  const std::vector<MonitorEntry>& Entries() const { return table_; }
  uint64_t Chosen() const { return chosen_; }
  int32_t LargestRight() const { return largestRight_; }
  int32_t LargestBottom() const { return largestBottom_; }

 private:
  void MeasureOnce(MonitorEntry& e);
  void Keep(MonitorEntry& e, const RefreshMeasurement& r, int n, int count);
  void StartAhead();
  MonitorTableParts p_;
  std::vector<MonitorEntry> table_;
  // Monitors measured in earlier tables, in the mode they were measured in: a new table (a display change)
  // measures again only the monitors whose mode changed.
  struct Measured {
    MonitorEntry mode;  // as the table had it before the measurement
    double refresh;
  };
  std::vector<Measured> measuredBefore_;
  // The monitor whose measurement runs ahead of the first video; 0: none.
  uint64_t ahead_ = 0;
  int aheadNominal_ = 0, aheadCount_ = 0;
  uint64_t chosen_ = 0;
  int32_t largestRight_ = 0, largestBottom_ = 0;
};

// ---- ReClock ----------------------------------------------------------------------------------------

// An accepted speed change as ReClock's value gives it: at most 10 percent, and 0 counts as 1.
int ReClockLimit(int64_t percent);
// The rate ReClock plays `R` at on a monitor of `M` Hz within the limits; 0 when neither way fits.
double ReClockRate(double R, double M, int slowdown, int speedup);
// `Fres` against the refresh and its double and triple, the first that ReClock can meet.
double ReClockResultingRate(double fres, double monFreqD3D, int slowdown, int speedup);

// Whether ReClock runs inside the current player (the player link notes its window).
class ReClockPresence {
 public:
  virtual ~ReClockPresence() = default;
  virtual bool ReClockPresent() = 0;
};

class RegistryReClock : public ReClock {
 public:
  RegistryReClock(Registry& reg, ReClockPresence& presence) : reg_(reg), presence_(presence) {}
  void ReadSettings() override;
  void ReadSpeeds() override;
  bool Active() override { return presence_.ReClockPresent(); }
  double SlowdownPercent() override { return slowdown_; }
  double SpeedupPercent() override { return speedup_; }
  double ResultingRate(double fres, double monFreqD3D) override;

 private:
  Registry& reg_;
  ReClockPresence& presence_;
  int slowdown_ = 1, speedup_ = 1;
};

}  // namespace zir
