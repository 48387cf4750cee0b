// The run's log, Logs\Log.txt: one timed line per event, the interval to the previous line appended to it
// when it is between 6 and 19 999 ms. A line ends only when the next one is written.
#pragma once
#include <cstdint>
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
  void Raw(const std::string& text);    // line break + text, no time; the next line carries no interval
  void ResetInterval();                 // the next line carries no interval
  void MarkNow();                       // the next interval is measured from now

  // The text of one line as Line() would append it; pure, for tests and for the writer itself.
  enum class Prev { None, NoMeasure, At };
  // `intervalMs` is the time since the previous line (used only when prev is At).
  static std::string Format(Prev prev, int64_t intervalMs, int64_t nowLocalMs, const std::string& text,
                            const Translator& tr);

 private:
  void Append(const std::string& utf8);
  FileSystem& fs_;
  Clock& clock_;
  const Translator* tr_ = NullPort<IdentityTranslator>();
  std::string path_;
  Prev prev_ = Prev::None;
  int64_t prevMono_ = 0;  // intervals come from the monotonic clock, so a clock change cannot distort them
};

}  // namespace zir
