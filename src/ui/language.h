// Language files: the manager's texts are written in Russian and shown through a translation table read
// from <program folder>Language\<name>. A file is a language file when its first line, from its first "["
// on and trimmed, reads "[LNG]"; the file "Russian" counts whatever its first line. Every line with "=" maps
// the Russian text before the first "=" (trimmed, UTF-8) to the text after it (as it stands; "//empty
// string" stands for one blank). The lookup is made each time a text is shown, so a newly chosen language
// applies to everything shown afterwards.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/translate.h"

namespace zir {

class FileSystem;
class IniFile;
class SettingsFiles;
class Log;

// Both sides of a table entry are kept to this many bytes; a longer source text can never match.
constexpr std::size_t kLanguageTextLimit = 255;
// The key of the line that names a file's language ("Language=English"); it translates no text.
constexpr char kLanguageKey[] = "Language";
inline constexpr const char kLanguageRussian[] = "Russian";
inline constexpr const char kLanguageSettingKey[] = "LNGFile";

struct LanguageEntry {
  std::string source;       // the Russian text, UTF-8
  std::string translation;  // UTF-8
};

// The first line of a file marks it as a language file ("[LNG]" after cutting what precedes the first "[",
// a byte-order mark included, and trimming).
bool IsLanguageHeader(std::string_view firstLine);
// The entries of a language file's bytes, in file order. Source texts written in code page 1251 instead of
// UTF-8 are understood as well, and translations that are not UTF-8 are taken in the ANSI code page.
std::vector<LanguageEntry> ParseLanguageText(std::string_view bytes);
// Whether a name can be a file of the Language folder: no folder separator, drive or stream colon, and no
// "..". Anything else would name a file elsewhere.
bool IsLanguageFileName(std::string_view name);
// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string text, std::size_t limit);

// One row of the language choice in the tray menu.
struct LanguageChoice {
  std::string fileName;     // the value stored in LNGFile
  std::string displayName;  // the file's own translation of "Language", else the file name
  bool inForce = false;     // the language loaded from LNGFile
};
// The code-built menu entry: key LNGFile, caption "Language " + the translation of "(Язык)", one value row
// per language file.
struct LanguageMenu {
  std::string key = kLanguageSettingKey;
  std::string caption;
  std::vector<LanguageChoice> rows;
};

// Start-up loads the language LNGFile names.
class LanguageLoader {
 public:
  virtual ~LanguageLoader() = default;
  virtual bool Load(const std::string& fileName) = 0;
};

class NullLanguageLoader : public LanguageLoader {
 public:
  bool Load(const std::string&) override { return false; }
};

class Language : public Translator, public LanguageLoader {
 public:
  // `languageDir` is the program folder's Language folder.
  Language(FileSystem& fs, std::string languageDir);
  void SetLog(Log* log) { log_ = log; }

  // Empties the table and reads Language\<fileName> into it. A missing file (or "Russian" without a file)
  // leaves the table empty, so the Russian texts are shown. True when a file was read.
  bool Load(const std::string& fileName) override;
  // The name given to the last Load ("Russian" before any), as stored in LNGFile.
  const std::string& FileName() const { return fileName_; }
  std::size_t EntryCount() const { return entries_.size(); }

  // The translation of a Russian text, or the text itself when the table has none. A text with blanks or
  // line breaks around it is looked up without them and gets them back around its translation; a text of
  // several lines without an entry of its own is translated line by line.
  std::string Tr(const std::string& russian) const override;
  // True when Tr finds a translation for the text (whole, trimmed, or every non-blank line of it).
  bool Translates(const std::string& russian) const;
  // The loaded file's translation of "Language", or its file name.
  std::string DisplayName() const;

  // The language files of the folder in folder order, each with its display name; the table stays as it is.
  std::vector<LanguageChoice> ListFiles();
  // The tray menu's language entry: caption translated with the current table, rows from ListFiles; then
  // loads the language named by LNGFile in `settingsIni` and marks its row.
  LanguageMenu MenuEntries(IniFile& settingsIni);
  // The user picked a language in the menu: store it in LNGFile (settings.ini) and load it. The caller refreshes the
  // tray state and rebuilds the menu.
  bool Choose(const std::string& fileName, SettingsFiles& settings);

 private:
  const std::string* Find(const std::string& source) const;
  bool TranslateLine(const std::string& line, std::string* out) const;
  void LogLine(const std::string& text);

  FileSystem& fs_;
  std::string dir_;
  Log* log_ = nullptr;
  std::string fileName_ = kLanguageRussian;
  std::vector<LanguageEntry> entries_;
  std::unordered_map<std::string, std::size_t> first_;  // source text -> first entry with it
};

}  // namespace zir
