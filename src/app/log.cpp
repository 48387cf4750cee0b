/*
 * Writes the run's log. Line stamps each text with the local time of day and passes it through
 * Format, which puts the previous line's duration in front; Repeated throttles each kind before
 * calling Line. Raw, ResetInterval and MarkNow set prev_ and prevMono_, which decide what the next
 * Line measures. Every text reaches the file through Append, which converts it to the ANSI code
 * page and ends writing for the run at the limit.
 */
#include "app/log.h"

#include <cstdio>

#include "common/codepage.h"

namespace zir {

Log::Log(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock) {}

std::string Log::Format(Prev prev, int64_t intervalMs, int64_t nowLocalMs, const std::string& text,
                        const Translator& tr) {
  std::string prefix;
  // Only a previous line of kind At yields an interval. None and NoMeasure count as 0, so 1500 ms
  // gives the duration text and a line break, 3 ms or 25000 ms give only the break, and the first
  // line of the run (None) gets no break at all.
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

namespace {
// Room kept for the last line that says the bound was reached.
constexpr int64_t kLastLineRoom = 256;
}  // namespace

void Log::Append(const std::string& utf8) {
  if (path_.empty() || full_) return;
  std::string bytes = Utf8ToAnsi(utf8);
  // kLastLineRoom keeps space for the closing notice: the line that would pass limit_ minus 256 is
  // replaced by that notice, and full_ turns every later call into a no-op.
  if (written_ + static_cast<int64_t>(bytes.size()) > limit_ - kLastLineRoom) {
    full_ = true;
    LocalTime t = ToLocalTime(clock_.LocalMs());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d:%02d:%02d.%03d; ", t.hour, t.minute, t.second, t.millisecond);
    bytes = Utf8ToAnsi("\r\n" + std::string(stamp) + "Log: " + std::to_string(limit_ / 1024) +
                       " KB written in this run, the limit; nothing more is logged until the next start");
  }
  written_ += static_cast<int64_t>(bytes.size());
  fs_.AppendFile(path_, bytes);  // a line that cannot be written is lost without notice
}

void Log::Line(const std::string& text) {
  int64_t mono = clock_.MonotonicMs();
  Append(Format(prev_, mono - prevMono_, clock_.LocalMs(), text, *tr_));
  prev_ = Prev::At;
  prevMono_ = mono;
}

void Log::Repeated(const std::string& kind, const std::string& text) {
  const int64_t now = clock_.MonotonicMs();
  Repeat& r = repeats_[kind];
  // A new span opens on the kind's first line, after kRepeatSpanMs, or when the monotonic value
  // went backwards. With a burst of 3, lines at 0, 1, 2, 3 and 4 s write three and hold two, and a
  // line at 10 s opens a span and is written with "(2 more like it not logged)".
  if (!r.started || now < r.spanStartMs || now - r.spanStartMs >= kRepeatSpanMs) {
    r.started = true;
    r.spanStartMs = now;
    r.written = 0;
  }
  if (r.written >= kRepeatBurst) {
    ++r.held;
    return;
  }
  ++r.written;
  Line(r.held > 0 ? text + " (" + std::to_string(r.held) + " more like it not logged)" : text);
  r.held = 0;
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
