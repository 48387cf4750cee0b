/*
 * Parses INI text into a list of lines that keeps each line's bytes, and reads and edits it by
 * section and key while leaving untouched lines exactly as they were. Each Line carries its raw
 * text plus its folded section and, for a key line, its folded key, so lookups compare folded
 * names while Lines, Keys and Bytes give the text as written. IniFile wraps one file: Load rereads
 * only when the file's stamp has moved, and each write copies the cached text, edits the copy and
 * commits it with ReplaceFile, adopting it only when the write succeeds.
 */
#include "common/ini_file.h"

#include "common/codepage.h"
#include "common/text.h"

namespace zir {

namespace {

// Sections and keys match without regard to letter case (ASCII, Latin and Cyrillic letters).
std::string Fold(std::string_view utf8) {
  // Any byte of 0x80 or above means non-ASCII text and takes the UTF-8 lowering; pure ASCII takes
  // the ASCII one.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return ToLowerUtf8(utf8);
  return ToLowerAscii(utf8);
}

// A ';' comment line is never a key, even when it holds '='.
bool IsCommentLine(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == ';'; }

}  // namespace

// Lines are kept in the file's working form: the bytes of an ANSI file as they are (so that a line nobody
// changes is written back byte for byte, whatever it holds), UTF-8 for a file with a byte-order mark.
std::string IniText::ToUtf8(const std::string& text) const {
  // A file marked UTF-8 may still hold bytes that are not: they read as U+FFFD (and are written back as
  // they were, the lines keep their bytes).
  return encoding_ == TextEncoding::Ansi ? AnsiToUtf8(text) : RepairedUtf8(text);
}

// An ANSI file takes the process code page, where characters it lacks become '?'; a marked file
// keeps UTF-8.
std::string IniText::FromUtf8(const std::string& utf8) const {
  return encoding_ == TextEncoding::Ansi ? Utf8ToAnsi(utf8) : utf8;
}

// TextFileBody sets encoding_ and gives the working body; lines before the first header belong to
// the section "".
IniText::IniText(const std::string& bytes) {
  std::string section;
  for (auto& raw : SplitLines(TextFileBody(bytes, &encoding_))) {
    Line line;
    line.text = raw;
    std::string t = Trim(raw);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      // A header missing its ']' takes the rest of the line as its name; "[ Video ]" is stored as
      // the folded form of "Video".
      section = Fold(ToUtf8(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1))));
      line.isHeader = true;
      line.section = section;
    } else {
      line.section = section;
      size_t eq = t.find('=');
      // The key is the trimmed text before the first '='; a line like "=5" has an empty key and
      // stays plain text.
      if (eq != std::string::npos && !IsCommentLine(t)) {
        std::string key = Trim(t.substr(0, eq));
        if (!key.empty()) {
          line.isKey = true;
          line.key = Fold(ToUtf8(key));
        }
      }
    }
    lines_.push_back(std::move(line));
  }
}

// The value after the first '=', trimmed, with one pair of matching quotes removed: a = "x y"
// gives x y, while a mismatched "x' stays as it is.
std::string IniText::ValueOf(const std::string& line) {
  std::string v = Trim(line.substr(line.find('=') + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// The first matching line wins; later duplicates of the key are never read.
std::optional<std::string> IniText::Get(const std::string& section, const std::string& key) const {
  std::string s = Fold(section), k = Fold(key);
  for (const Line& l : lines_)
    if (l.isKey && l.section == s && l.key == k) return ToUtf8(ValueOf(l.text));
  return std::nullopt;
}

// Changes only the first matching line; duplicates below it keep their old values.
void IniText::Set(const std::string& section, const std::string& key, const std::string& value) {
  std::string s = Fold(section), k = Fold(key);
  // Values are single-line: a line break would split the key in two.
  std::string v;
  for (char c : FromUtf8(value)) v += (c == '\r' || c == '\n') ? ' ' : c;
  for (Line& l : lines_) {
    if (l.isKey && l.section == s && l.key == k) {
      std::string t = Trim(l.text);
      // The line is rebuilt from the trimmed key as written, so "  Size = 5" becomes "Size=7":
      // indentation and spacing go, the key's spelling stays.
      l.text = Trim(t.substr(0, t.find('='))) + "=" + v;
      return;
    }
  }
  Line nl;
  nl.text = FromUtf8(key) + "=" + v;
  nl.section = s;
  nl.key = k;
  nl.isKey = true;
  // After the last key (or the header) of the section's first block.
  int insertAt = -1;
  bool inBlock = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    if (l.isHeader) {
      // The next header ends the block, so a section repeated further down never receives the new
      // key.
      if (inBlock) break;
      if (l.section == s) { inBlock = true; insertAt = static_cast<int>(i); }
      continue;
    }
    // Comment lines count as content, blank ones do not: in "[a]", "x=1", "", "[b]" the new key
    // lands after x=1, before the blank line.
    if (inBlock && !Trim(l.text).empty()) insertAt = static_cast<int>(i);
  }
  // The nameless section has no header, so its new key opens the file, ahead of every header.
  if (insertAt < 0 && s.empty()) {
    lines_.insert(lines_.begin(), nl);
    return;
  }
  // A missing section is appended at the end, its header in the caller's spelling.
  if (insertAt < 0) {
    Line header;
    header.text = "[" + FromUtf8(section) + "]";
    header.section = s;
    header.isHeader = true;
    lines_.push_back(header);
    lines_.push_back(nl);
    return;
  }
  lines_.insert(lines_.begin() + insertAt + 1, nl);
}

// Removes every line of the key, duplicates included.
void IniText::Remove(const std::string& section, const std::string& key) {
  std::string s = Fold(section), k = Fold(key);
  std::vector<Line> kept;
  for (Line& l : lines_)
    if (!(l.isKey && l.section == s && l.key == k)) kept.push_back(std::move(l));
  lines_ = std::move(kept);
}

void IniText::RemoveSection(const std::string& section) {
  std::string s = Fold(section);
  std::vector<Line> kept;
  for (Line& l : lines_)
    if (l.section != s || (s.empty() && !l.isKey && !l.isHeader)) kept.push_back(std::move(l));
  lines_ = std::move(kept);
}

// Names as their first occurrence spells them, one per folded key, in file order.
std::vector<std::string> IniText::Keys(const std::string& section) const {
  std::string s = Fold(section);
  std::vector<std::string> out;
  std::vector<std::string> seen;
  for (const Line& l : lines_) {
    if (!l.isKey || l.section != s) continue;
    bool dup = false;
    for (auto& k : seen) dup = dup || k == l.key;
    if (dup) continue;
    seen.push_back(l.key);
    std::string t = Trim(l.text);
    out.push_back(ToUtf8(Trim(t.substr(0, t.find('=')))));
  }
  return out;
}

std::vector<std::string> IniText::Sections() const {
  std::vector<std::string> out, seen;
  for (const Line& l : lines_) {
    if (!l.isHeader) continue;
    bool dup = false;
    for (auto& k : seen) dup = dup || k == l.section;
    if (dup) continue;
    seen.push_back(l.section);
    std::string t = Trim(l.text);
    size_t close = t.find(']');
    out.push_back(ToUtf8(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1))));
  }
  return out;
}

bool IniText::HasSection(const std::string& section) const {
  std::string s = Fold(section);
  for (const Line& l : lines_)
    if (l.isHeader && l.section == s) return true;
  return false;
}

// The spelling of the first key line that repeats an earlier key of the section; "" when none
// repeats.
std::string IniText::RepeatedKey(const std::string& section) const {
  const std::string s = Fold(section);
  std::vector<std::string> seen;
  for (const Line& l : lines_) {
    if (!l.isKey || l.section != s) continue;
    for (const std::string& k : seen) {
      if (k != l.key) continue;
      const std::string t = Trim(l.text);
      return ToUtf8(Trim(t.substr(0, t.find('='))));
    }
    seen.push_back(l.key);
  }
  return {};
}

std::vector<std::string> IniText::Lines() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const Line& l : lines_) out.push_back(ToUtf8(l.text));
  return out;
}

// Every line, the last one included, ends in CR LF; TextFileBytes then restores the mark and
// encoding the text was read with.
std::string IniText::Bytes() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += "\r\n";
  }
  return TextFileBytes(out, encoding_);
}

// ---------------------------------------------------------------------------------------------------

IniFile::IniFile(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

// A new path forces the next Load to read, and the new file's read-only state is reported afresh.
void IniFile::SetPath(std::string path) {
  path_ = std::move(path);
  loaded_ = false;
  readOnlyNoted_ = false;
}

const IniText& IniFile::Load() {
  FileStamp now = fs_.Stamp(path_);
  // The cache holds while the stamp is unchanged; any change of size or time rereads the file.
  if (loaded_ && now == stamp_) return text_;
  std::string bytes;
  // A missing file (size -1) or one that cannot be read loads as empty text; its stamp is stored
  // all the same, so the read is not retried until the stamp moves.
  if (now.size >= 0 && fs_.ReadFile(path_, bytes)) {
    text_ = IniText(bytes);
  } else {
    text_ = IniText();
  }
  stamp_ = now;
  loaded_ = true;
  return text_;
}

bool IniFile::Commit(IniText next) {
  if (fs_.IsReadOnly(path_)) {
    // A read-only file is reported once per path, but every refused write still counts in
    // failedWrites_.
    if (!readOnlyNoted_) readOnlyNotice_->ReadOnlyFile(path_);
    readOnlyNoted_ = true;
    ++failedWrites_;
    return false;
  }
  // ReplaceFile keeps the old content on failure, and the cached text stays as it was.
  if (!fs_.ReplaceFile(path_, next.Bytes())) {
    ++failedWrites_;
    return false;
  }
  text_ = std::move(next);
  // Taking the stamp after the write keeps the next Load from rereading what was just written.
  stamp_ = fs_.Stamp(path_);
  return true;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) {
  auto v = Load().Get(section, key);
  return v ? *v : def;
}

int64_t IniFile::ReadInt(const std::string& section, const std::string& key, int64_t def) {
  auto v = Load().Get(section, key);
  // An absent, empty or blank value gives def; anything else goes to ParseIntLenient.
  if (!v || Trim(*v).empty()) return def;
  return ParseIntLenient(*v);
}

double IniFile::ReadDecimal(const std::string& section, const std::string& key, double def) {
  auto v = Load().Get(section, key);
  if (!v || Trim(*v).empty()) return def;
  return ParseDecimalLenient(*v);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) {
  auto v = Load().Get(section, key);
  if (!v || Trim(*v).empty()) return def;
  // Any nonzero number reads as true.
  return ParseIntLenient(*v) != 0;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) {
  return Load().Get(section, key).has_value();
}

std::vector<std::string> IniFile::Keys(const std::string& section) {
  return Load().Keys(section);
}

std::vector<std::string> IniFile::Sections() {
  return Load().Sections();
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Load();
  // The edit goes to a copy of freshly loaded text, so a failed commit leaves the cache matching
  // the file on disk.
  IniText next = text_;
  next.Set(section, key, value);
  return Commit(std::move(next));
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, int64_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::RemoveKey(const std::string& section, const std::string& key) {
  Load();
  // An absent key succeeds without writing, so a read-only file is neither touched nor reported.
  if (!text_.Get(section, key)) return true;
  IniText next = text_;
  next.Remove(section, key);
  return Commit(std::move(next));
}

bool IniFile::RemoveSection(const std::string& section) {
  Load();
  // Likewise, a missing section succeeds without a write.
  if (!text_.HasSection(section)) return true;
  IniText next = text_;
  next.RemoveSection(section);
  return Commit(std::move(next));
}

}  // namespace zir
