/*
 * Writes and reads the emulator's tab-separated journal lines. FormatJournalLine escapes each
 * value with EscapeJournalValue and ParseJournalLine undoes it with UnescapeJournalValue, so any
 * bytes in a value survive the round trip; keys are written and read as they stand. Journal stamps
 * each line with the milliseconds since its own construction and the local wall time. It appends
 * the line to the file when a path is set and keeps a bounded copy in memory.
 */
#include "emulator/model/journal.h"

#include <cstdio>

namespace zir::emu {

std::string EscapeJournalValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  // Bytes 0x80 and above pass unchanged, so UTF-8 text stays readable. Only ASCII control bytes
  // and the backslash change; byte 0x01, for example, becomes \x01.
  for (char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", b);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UnescapeJournalValue(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the string is copied as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    if (n == 't') out += '\t';
    else if (n == 'r') out += '\r';
    else if (n == 'n') out += '\n';
    else if (n == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += n;
    }
  }
  return out;
}

// At least eight uppercase hex digits, wider for larger handles: 42 gives 0x0000002A.
std::string FormatHandle(uint64_t handle) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(handle));
  return buf;
}

std::string JournalEntry::Get(std::string_view key, std::string_view fallback) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return std::string(fallback);
}

bool JournalEntry::Has(std::string_view key) const {
  for (const auto& f : fields)
    if (f.first == key) return true;
  return false;
}

int64_t JournalEntry::GetInt(std::string_view key, int64_t fallback) const {
  if (!Has(key)) return fallback;
  const std::string v = Get(key);
  try {
    size_t used = 0;
    // Base 0 also takes 0x hex and leading-zero octal, so "0x1F" reads 31. The whole value must be
    // used, so "12abc" and out-of-range numbers give the fallback.
    const long long n = std::stoll(v, &used, 0);
    return used == v.size() ? n : fallback;
  } catch (...) {
    return fallback;
  }
}

std::string FormatJournalLine(int64_t ms, std::string_view time, std::string_view kind, const Fields& fields) {
  std::string line = std::to_string(ms);
  line += '\t';
  line += time;
  line += '\t';
  line += kind;
  for (const auto& [k, v] : fields) {
    line += '\t';
    line += k;
    line += '=';
    line += EscapeJournalValue(v);
  }
  line += '\n';
  return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  // The time and kind columns are taken as they stand. Only the millisecond column is checked, and
  // it must be all digits.
  if (parts.size() < 3 || parts[0].empty()) return std::nullopt;
  JournalEntry e;
  for (char c : parts[0])
    if (c < '0' || c > '9') return std::nullopt;
  e.ms = std::stoll(std::string(parts[0]));
  e.time = std::string(parts[1]);
  e.kind = std::string(parts[2]);
  for (size_t i = 3; i < parts.size(); ++i) {
    // The first "=" ends the key, so a value may itself contain "=".
    const size_t eq = parts[i].find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    e.fields.emplace_back(std::string(parts[i].substr(0, eq)), UnescapeJournalValue(parts[i].substr(eq + 1)));
  }
  return e;
}

std::vector<JournalEntry> ParseJournal(std::string_view text) {
  std::vector<JournalEntry> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto e = ParseJournalLine(text.substr(start, end - start))) out.push_back(std::move(*e));
    start = end + 1;
  }
  return out;
}

Journal::Journal(FileSystem& fs, Clock& clock, std::string path)
    : fs_(fs), clock_(clock), path_(std::move(path)), startMs_(clock.MonotonicMs()) {}

void Journal::Write(std::string_view kind, const Fields& fields) {
  const LocalTime t = ToLocalTime(clock_.LocalMs());
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  // The ms column counts from construction on the monotonic clock, so a change of the wall clock
  // does not move it.
  std::string line = FormatJournalLine(clock_.MonotonicMs() - startMs_, time, kind, fields);
  if (!path_.empty()) fs_.AppendFile(path_, line);
  // Only the in-memory copy is trimmed, and the file keeps every line. Past 20000 lines the oldest
  // 10000 go, leaving 10001.
  lines_.push_back(std::move(line));
  // A long demo run must not grow without end; tests look at the recent lines.
  if (lines_.size() > 20000) lines_.erase(lines_.begin(), lines_.begin() + 10000);
}

}  // namespace zir::emu
