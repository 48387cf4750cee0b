#include "app/log.h"

#include <cstdio>

#include "common/codepage.h"

namespace zir {

Log::Log(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock) {}

std::string Log::Format(Prev prev, int64_t intervalMs, int64_t nowLocalMs, const std::string& text,
                        const Translator& tr) {
  std::string prefix;
  int64_t interval = prev == Prev::At ? intervalMs : 0;
  if (interval > 5 && interval < 20000) {
    prefix = ". " + tr.Tr("Длительность:") + " " + std::to_string(interval) + " " + tr.Tr("мсек") + "\r\n";
  } else if (prev != Prev::None) {
    prefix = "\r\n";
  }
  LocalTime t = ToLocalTime(nowLocalMs);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%d:%02d:%02d.%03d; ", t.hour, t.minute, t.second, t.millisecond);
  return prefix + stamp + text;
}

void Log::Append(const std::string& utf8) {
  if (path_.empty()) return;
  fs_.AppendFile(path_, Utf8ToAnsi(utf8));  // a line that cannot be written is lost without notice
}

void Log::Line(const std::string& text) {
  int64_t mono = clock_.MonotonicMs();
  Append(Format(prev_, mono - prevMono_, clock_.LocalMs(), text, *tr_));
  prev_ = Prev::At;
  prevMono_ = mono;
}

void Log::Raw(const std::string& text) {
  Append("\r\n" + text);
  prev_ = Prev::NoMeasure;
}

void Log::ResetInterval() {
  if (prev_ != Prev::None) prev_ = Prev::NoMeasure;
}

void Log::MarkNow() {
  prev_ = Prev::At;
  prevMono_ = clock_.MonotonicMs();
}

}  // namespace zir
