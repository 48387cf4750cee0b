// Private-profile (INI) files, read and written the way the Windows profile API does it: sections and keys
// match without regard to letter case, blanks around keys and values are dropped, a value in matching
// quotes loses them, a line without "=" is not a key. The file is kept as it is except for the line a
// write changes; a write replaces the file atomically, so a failed write never damages it.
//
// Files are single-byte text in the ANSI code page, or Unicode with a byte-order mark (UTF-8 or UTF-16 LE,
// as editors save them); a file is written back in the encoding it was read in. Sections, keys and values
// cross these classes as UTF-8.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/filesystem.h"
#include "common/null_port.h"

namespace zir {

// The parsed text of one INI file; pure, no I/O. Lines are kept verbatim, in the file's own encoding.
class IniText {
 public:
  IniText() = default;
  explicit IniText(const std::string& bytes);
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Remove(const std::string& section, const std::string& key);
  void RemoveSection(const std::string& section);
  std::vector<std::string> Keys(const std::string& section) const;
  std::vector<std::string> Sections() const;
  bool HasSection(const std::string& section) const;
  // The first key the section holds more than once (in one block of it or in two), as written; empty when
  // every key is there once. Get takes the first, as Windows does: a reader that must not be misled by a
  // line put ahead of the real one refuses such a file.
  std::string RepeatedKey(const std::string& section) const;
  // Every line as UTF-8, comments and lines without "=" included.
  std::vector<std::string> Lines() const;
  TextEncoding Encoding() const { return encoding_; }
  std::string Bytes() const;  // CR LF line ends, in the encoding the text was read in
 private:
  struct Line { std::string text; std::string section; std::string key; bool isKey = false; bool isHeader = false; };
  std::string ToUtf8(const std::string& text) const;
  std::string FromUtf8(const std::string& utf8) const;
  std::vector<Line> lines_;
  TextEncoding encoding_ = TextEncoding::Ansi;
  static std::string ValueOf(const std::string& line);
};

// Hears that a settings file was not written because the user marked it read-only.
class ReadOnlyNotice {
 public:
  virtual ~ReadOnlyNotice() = default;
  virtual void ReadOnlyFile(const std::string& path) = 0;
};

class NullReadOnlyNotice : public ReadOnlyNotice {
 public:
  void ReadOnlyFile(const std::string&) override {}
};

class IniFile {
 public:
  IniFile(FileSystem& fs, std::string path);
  const std::string& Path() const { return path_; }
  void SetPath(std::string path);

  // Reads see the file as it is on disk now (re-read when its stamp changed).
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
  int64_t ReadInt(const std::string& section, const std::string& key, int64_t def);  // lenient
  double ReadDecimal(const std::string& section, const std::string& key, double def);  // lenient
  bool ReadBool(const std::string& section, const std::string& key, bool def);  // "0" false, else lenient int != 0
  bool HasKey(const std::string& section, const std::string& key);
  std::vector<std::string> Keys(const std::string& section);
  std::vector<std::string> Sections();

  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInt(const std::string& section, const std::string& key, int64_t value);
  bool WriteBool(const std::string& section, const std::string& key, bool value);  // 0 / 1
  bool RemoveKey(const std::string& section, const std::string& key);   // "writing no value"
  bool RemoveSection(const std::string& section);

  // A file with the read-only attribute is never written: each write returns false and the notice hears
  // of the first refusal, so the user learns once why a setting does not stick.
  void SetReadOnlyNotice(ReadOnlyNotice& notice) { readOnlyNotice_ = &notice; }
  // How many writes this file refused so far (read-only, a full disk, any failed replace): a caller that
  // acts for the user compares it before and after, to tell the user of a change that was not kept.
  uint64_t FailedWrites() const { return failedWrites_; }

 private:
  const IniText& Load();
  bool Commit(IniText next);
  FileSystem& fs_;
  std::string path_;
  IniText text_;
  FileStamp stamp_;
  bool loaded_ = false;
  ReadOnlyNotice* readOnlyNotice_ = NullPort<NullReadOnlyNotice>();
  bool readOnlyNoted_ = false;
  uint64_t failedWrites_ = 0;
};

}  // namespace zir
