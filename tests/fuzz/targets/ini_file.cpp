#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "fuzz_target.h"
#include "platform/memory_filesystem.h"

namespace zir {

// Holds for any input: a settings file of any bytes, read under code page 1251 or 1252, gives UTF-8 keys
// and values; a value written through it (Cyrillic included) reads back as written, from the same object
// and from a fresh one, and the file is never left unreadable.
ZIR_FUZZ_TARGET(ini_file) {
  const unsigned cp = !input.empty() && (static_cast<unsigned char>(input[0]) & 1) ? 1252 : 1251;
  struct CodePage {  // the process code page is global: give the other tests theirs back
    unsigned before = AnsiCodePage();
    ~CodePage() { SetAnsiCodePage(before); }
  } restore;
  SetAnsiCodePage(cp);
  MemoryFileSystem fs;
  const std::string path = "C:\\ZIR\\Settings\\settings.ini";
  fs.AddFile(path, std::string(input));
  IniFile ini(fs, path);
  for (const std::string& s : ini.Sections()) {
    ZIR_FUZZ_CHECK(IsValidUtf8(s));
    for (const std::string& k : ini.Keys(s)) {
      ZIR_FUZZ_CHECK(IsValidUtf8(k));
      ZIR_FUZZ_CHECK(IsValidUtf8(ini.ReadString(s, k, "")));
    }
  }
  const std::string value = cp == 1251 ? "Воспроизведение 23.976" : "Lecture 23.976";
  ZIR_FUZZ_CHECK(ini.WriteString("main", "LNGFile", value));
  ZIR_FUZZ_CHECK(ini.ReadString("main", "LNGFile", "") == value);
  IniFile fresh(fs, path);
  ZIR_FUZZ_CHECK(fresh.ReadString("main", "LNGFile", "") == value);
  ZIR_FUZZ_CHECK(fresh.RemoveKey("main", "LNGFile"));
  ZIR_FUZZ_CHECK(!IniFile(fs, path).HasKey("main", "LNGFile"));
}

}  // namespace zir
