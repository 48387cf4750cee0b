// The run's log, Logs\Log.txt: one timed line per event, the interval to the previous line appended to it
// when it is between 6 and 19 999 ms. A line ends only when the next one is written.
//
// The log cannot grow without bound: lines of a kind that may come many times a second (an engine's
// reports, a pipe that keeps breaking) are throttled, and a run writes at most kRunLimitBytes, the last
// line saying so.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "common/null_port.h"
#include "common/translate.h"
#include "platform/clock.h"
#include "platform/filesystem.h"

namespace zir {

class Log {
 public:
  Log(FileSystem& fs, Clock& clock);
  void SetPath(const std::string& path) { path_ = path; }
  const std::string& Path() const { return path_; }
  // The language is loaded through the log it reports to: until it is given, lines stay as written.
  void SetTranslator(const Translator& tr) { tr_ = &tr; }

  void Line(const std::string& text);   // one timed line
  // A timed line of a kind that may repeat many times a second: of the lines of a kind within kRepeatSpanMs
  // the first kRepeatBurst are written and the rest only counted; the first line of the next span is
  // written with that count (so a flood shows its latest value now and then, and a rare event at once).
  void Repeated(const std::string& kind, const std::string& text);
  void Raw(const std::string& text);    // line break + text, no time; the next line carries no interval
  void ResetInterval();                 // the next line carries no interval
  void MarkNow();                       // the next interval is measured from now

  // The text of one line as Line() would append it; pure, for tests and for the writer itself.
  enum class Prev { None, NoMeasure, At };
  // `intervalMs` is the time since the previous line (used only when prev is At).
  static std::string Format(Prev prev, int64_t intervalMs, int64_t nowLocalMs, const std::string& text,
                            const Translator& tr);

  static constexpr int64_t kRepeatSpanMs = 10000;
  static constexpr int kRepeatBurst = 3;
  static constexpr int64_t kRunLimitBytes = 16 * 1024 * 1024;
  // The bound of this run (tests give a small one); bytes already written count against it.
  void SetRunLimit(int64_t bytes) { limit_ = bytes; }

 private:
  void Append(const std::string& utf8);
  FileSystem& fs_;
  Clock& clock_;
  const Translator* tr_ = NullPort<IdentityTranslator>();
  std::string path_;
  Prev prev_ = Prev::None;
  int64_t prevMono_ = 0;  // intervals come from the monotonic clock, so a clock change cannot distort them
  int64_t written_ = 0;   // bytes this run wrote
  int64_t limit_ = kRunLimitBytes;
  bool full_ = false;     // the bound was reached: nothing more this run
  struct Repeat {
    bool started = false;
    int64_t spanStartMs = 0;  // the span the kind's lines are counted in
    int written = 0;          // lines of the kind written in it
    int64_t held = 0;         // lines of the kind left out since the last one written
  };
  std::map<std::string, Repeat> repeats_;
};

}  // namespace zir
