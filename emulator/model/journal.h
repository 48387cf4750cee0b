// The emulator's journal: one UTF-8 line per request received and per thing it did, for tests to read.
//
// Line layout (fields separated by TAB, line ended by LF):
//   <ms since start> TAB <local time hh:mm:ss.mmm> TAB <kind> { TAB <key>=<value> }
// Values are escaped: backslash as \\, TAB as \t, CR as \r, LF as \n, other control bytes as \xNN.
// The kinds and their keys are listed in emulator/README.md.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/filesystem.h"

namespace zir::emu {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string EscapeJournalValue(std::string_view raw);
std::string UnescapeJournalValue(std::string_view escaped);
std::string FormatHandle(uint64_t handle);  // "0x0001002A"

struct JournalEntry {
  int64_t ms = 0;
  std::string time;
  std::string kind;
  Fields fields;
  // The first value of `key`, or `fallback` when the line has none.
  std::string Get(std::string_view key, std::string_view fallback = "") const;
  bool Has(std::string_view key) const;
  int64_t GetInt(std::string_view key, int64_t fallback = 0) const;
};

std::string FormatJournalLine(int64_t ms, std::string_view time, std::string_view kind, const Fields& fields);
std::optional<JournalEntry> ParseJournalLine(std::string_view line);
// All well-formed lines of a journal file; others are skipped.
std::vector<JournalEntry> ParseJournal(std::string_view text);

// Appends lines to the journal file. An empty path keeps the journal in memory only (Lines()).
class Journal {
 public:
  Journal(FileSystem& fs, Clock& clock, std::string path);
  void Write(std::string_view kind, const Fields& fields);
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& Path() const { return path_; }

 private:
  FileSystem& fs_;
  Clock& clock_;
  std::string path_;
  int64_t startMs_;
  std::vector<std::string> lines_;
};

}  // namespace zir::emu
