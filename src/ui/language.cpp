#include "ui/language.h"

#include <cstdint>

#include "app/log.h"
#include "app/settings_catalogue.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/filesystem.h"

namespace zir {

namespace {

constexpr char kEmptyMarker[] = "//empty string";
// Far beyond any translation of the manager's texts: a larger file is not a language file.
constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;

bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Blanks, tabs and line breaks around a text, the way a language file's source texts are trimmed.
void SplitAround(std::string_view s, std::string_view& lead, std::string_view& core, std::string_view& trail) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpaceOrControl(s[b])) ++b;
  while (e > b && IsSpaceOrControl(s[e - 1])) --e;
  lead = s.substr(0, b);
  core = s.substr(b, e - b);
  trail = s.substr(e);
}

std::string TrimControls(std::string_view s) {
  std::string_view lead, core, trail;
  SplitAround(s, lead, core, trail);
  return std::string(core);
}

// Length of the well-formed UTF-8 character at s[i], or 0 when the byte does not start one.
size_t Utf8CharAt(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                                                     : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  return IsValidUtf8(s.substr(i, n)) ? n : 0;
}

// Source texts are meant to be UTF-8; a translator who typed a letter such as "ё" in code page 1251 (the
// only way to match it in older managers) still gets a match: stray bytes are read as 1251.
std::string SourceToUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8CharAt(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += AnsiToUtf8(s.substr(i, 1), 1251);
      ++i;
    }
  }
  return out;
}

// Translations are shown byte for byte as the file gives them: UTF-8 as it is, anything else in the ANSI
// code page the controls would have used.
std::string TranslationToUtf8(std::string_view raw) {
  if (raw == kEmptyMarker) return " ";
  if (IsValidUtf8(raw)) return CutUtf8(std::string(raw), kLanguageTextLimit);
  return AnsiToUtf8(raw.substr(0, kLanguageTextLimit));
}

std::string FirstLine(const std::string& text) {
  size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Lines of a text with their line breaks kept apart: text, break, text, break, ... text.
std::vector<std::string> SplitKeepingBreaks(const std::string& s) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      std::string brk(1, s[i]);
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') brk += s[++i];
      parts.push_back(brk);
      parts.emplace_back();
    } else {
      parts.back() += s[i];
    }
  }
  return parts;
}

}  // namespace

bool IsLanguageHeader(std::string_view firstLine) {
  size_t open = firstLine.find('[');
  if (open == std::string_view::npos) return false;
  return TrimControls(firstLine.substr(open)) == "[LNG]";
}

std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  // Step back over continuation bytes so that the cut falls before a character's first byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

std::vector<LanguageEntry> ParseLanguageText(std::string_view bytes) {
  std::vector<LanguageEntry> entries;
  for (const std::string& line : SplitLines(TextFileBody(bytes))) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string source = CutUtf8(SourceToUtf8(TrimControls(std::string_view(line).substr(0, eq))),
                                 kLanguageTextLimit);
    if (source.empty()) continue;  // an empty text is never looked up
    entries.push_back({std::move(source), TranslationToUtf8(std::string_view(line).substr(eq + 1))});
  }
  return entries;
}

Language::Language(FileSystem& fs, std::string languageDir) : fs_(fs), dir_(std::move(languageDir)) {}

void Language::LogLine(const std::string& text) {
  if (log_) log_->Line(text);
}

bool IsLanguageFileName(std::string_view name) {
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

bool Language::Load(const std::string& fileName) {
  entries_.clear();
  first_.clear();
  fileName_ = fileName;
  if (Trim(fileName).empty()) return false;
  if (!IsLanguageFileName(fileName)) {
    // A name with a folder part would read a file outside Language\ as a translation table.
    LogLine("Language file name refused, it has a path part: " + fileName + "; the texts stay in Russian");
    fileName_ = kLanguageRussian;
    return false;
  }
  std::string path = JoinPath(dir_, fileName);
  std::string bytes;
  if (fs_.Stamp(path).size > kMaxFileBytes) {
    LogLine("Language file too large, ignored: " + path + "; the texts stay in Russian");
    return false;
  }
  if (!fs_.FileExists(path) || !fs_.ReadFile(path, bytes)) {
    if (!EqualsNoCase(fileName, kLanguageRussian))
      LogLine("Language file not found: " + path + "; the texts stay in Russian");
    return false;
  }
  entries_ = ParseLanguageText(bytes);
  for (size_t i = 0; i < entries_.size(); ++i) first_.emplace(entries_[i].source, i);  // the first one wins
  return true;
}

const std::string* Language::Find(const std::string& source) const {
  auto it = first_.find(source);
  return it == first_.end() ? nullptr : &entries_[it->second].translation;
}

bool Language::TranslateLine(const std::string& line, std::string* out) const {
  // The file's "Language=" line names its language; it translates no text (the menu's "Language " with the
  // blank an English "(Язык)" leaves would otherwise read as the language's name).
  if (Trim(line) == kLanguageKey) return false;
  if (const std::string* t = Find(line)) {
    *out = *t;
    return true;
  }
  // The file's source texts are trimmed and end at the first "=", so a text with a blank or a line break at
  // either end, or a log text that starts with "=====", could never match as a whole; its core can.
  std::string_view lead, core, trail;
  SplitAround(line, lead, core, trail);
  size_t decoration = 0;
  while (decoration < core.size() && (core[decoration] == '=' || IsSpaceOrControl(core[decoration]))) ++decoration;
  if (decoration > 0) {
    lead = std::string_view(line).substr(0, lead.size() + decoration);
    core = core.substr(decoration);
  }
  if (core.empty() || core.size() == line.size()) return false;
  const std::string* t = Find(std::string(core));
  if (!t) return false;
  *out = std::string(lead) + *t + std::string(trail);
  return true;
}

std::string Language::Tr(const std::string& russian) const {
  if (russian.empty() || first_.empty()) return russian;
  std::string out;
  if (TranslateLine(russian, &out)) return out;
  if (!HasLineBreak(russian)) return russian;
  // A message put together from several lines: no source text can hold a line break, so each line is
  // looked up on its own.
  std::vector<std::string> parts = SplitKeepingBreaks(russian);
  bool any = false;
  for (size_t i = 0; i < parts.size(); i += 2) {
    std::string t;
    if (!parts[i].empty() && TranslateLine(parts[i], &t)) {
      parts[i] = t;
      any = true;
    }
  }
  return any ? Join(parts, "") : russian;
}

bool Language::Translates(const std::string& russian) const {
  std::string out;
  if (russian.empty()) return false;
  if (TranslateLine(russian, &out)) return true;
  if (!HasLineBreak(russian)) return false;
  std::vector<std::string> parts = SplitKeepingBreaks(russian);
  bool any = false;
  for (size_t i = 0; i < parts.size(); i += 2) {
    if (TrimControls(parts[i]).empty()) continue;
    if (!TranslateLine(parts[i], &out)) return false;
    any = true;
  }
  return any;
}

std::string Language::DisplayName() const {
  if (const std::string* t = Find(kLanguageKey)) return *t;
  return fileName_;
}

std::vector<LanguageChoice> Language::ListFiles() {
  std::vector<LanguageChoice> out;
  for (const std::string& name : fs_.ListFiles(dir_)) {
    std::string path = JoinPath(dir_, name);
    std::string bytes;
    if (fs_.Stamp(path).size > kMaxFileBytes) continue;
    if (!fs_.FileExists(path) || !fs_.ReadFile(path, bytes)) continue;  // vanished meanwhile
    bool russian = EqualsNoCase(name, kLanguageRussian);
    // The header test sees the raw first line, so a byte-order mark before "[LNG]" is cut off with
    // everything else in front of the "["; a UTF-16 file is read as text first.
    std::string head = StartsWith(bytes, "\xFF\xFE") ? FirstLine(TextFileBody(bytes)) : FirstLine(bytes);
    if (!russian && !IsLanguageHeader(head)) continue;
    LanguageChoice choice{name, name, false};
    for (const LanguageEntry& e : ParseLanguageText(bytes)) {
      if (e.source == kLanguageKey) {
        choice.displayName = e.translation;
        break;
      }
    }
    out.push_back(std::move(choice));
  }
  return out;
}

LanguageMenu Language::MenuEntries(IniFile& settingsIni) {
  LanguageMenu menu;
  menu.caption = std::string("Language ") + Tr("(Язык)");
  menu.rows = ListFiles();
  std::string current = settingsIni.ReadString("main", kLanguageSettingKey, kLanguageRussian);
  Load(current);
  for (LanguageChoice& row : menu.rows) row.inForce = EqualsNoCase(row.fileName, current);
  return menu;
}

bool Language::Choose(const std::string& fileName, SettingsFiles& settings) {
  bool stored = WriteSetting(settings, setting::LNGFile, fileName);
  if (!stored) LogLine("Cannot store LNGFile=" + fileName + " in " + settings.Settings().Path());
  Load(fileName);
  return stored;
}

}  // namespace zir
