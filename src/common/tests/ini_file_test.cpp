/*
 * Tests IniText's parsing and editing rules on literal texts, then IniFile over an in-memory file
 * system. The IniFile tests cover fresh reads after an outside edit, conversion from the ANSI code
 * page, write-back in each of the three encodings, and refusals when the file or its folder is
 * read-only. Each test builds its own MemoryFileSystem, and tests that convert text set code page
 * 1251 first.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(IniText, LookupRulesOfTheProfileApi) {
  // The first "Key" line wins over the later "Key=second". The comment line stands before any
  // header and holds '=', yet it is not found as a key.
  IniText t("; comment=1\r\n[Main]\r\n  Key = value \r\nQuoted=\"a b\"\r\nnoequals\r\nKey=second\r\n[other]\r\nk=1\r\n");
  EXPECT_EQ(t.Get("main", "key").value(), "value");
  EXPECT_EQ(t.Get("MAIN", "quoted").value(), "a b");
  EXPECT_FALSE(t.Get("main", "noequals"));
  EXPECT_FALSE(t.Get("", "; comment"));
  EXPECT_EQ(t.Get("other", "k").value(), "1");
  // Key is listed once, as written, though the section holds it twice.
  EXPECT_EQ(t.Keys("main"), (std::vector<std::string>{"Key", "Quoted"}));
}

TEST(IniText, WritesChangeOnlyTheirLine) {
  IniText t("junk line\r\n[main]\r\na=1\r\n\r\n[x]\r\nb=2\r\n");
  t.Set("main", "A", "5");
  t.Set("main", "new", "v");
  t.Set("y", "c", "3");
  // A new key goes after the last key line of its section, ahead of the blank line, and a missing
  // section is appended at the end. Every other line, the junk line included, is kept byte for
  // byte.
  EXPECT_EQ(t.Bytes(), "junk line\r\n[main]\r\na=5\r\nnew=v\r\n\r\n[x]\r\nb=2\r\n[y]\r\nc=3\r\n");
  t.Remove("main", "a");
  EXPECT_FALSE(t.Get("main", "a"));
  t.Set("main", "multi", "line1\r\nline2");
  // A CR LF inside a value cannot start a second line: each of the two characters reads back as a
  // space.
  EXPECT_EQ(t.Get("main", "multi").value(), "line1  line2");
}

TEST(IniText, AKeyHeldTwiceInASectionIsNamed) {
  struct Case {
    const char* text;
    const char* repeated;
  };
  // A repeat is found across a non-key line and across two blocks of [main] in any letter case. A
  // commented-out key, the same key in another section, or one placed before any header does not
  // count.
  const Case cases[] = {
      {"[main]\r\nFileName=x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#\r\nOptProfile=1280x720@25\r\n",
       "OptProfile"},
      {"[main]\r\nnum=100000000\r\nnum=5\r\n", "num"},
      {"[main]\r\nnum=5\r\n[other]\r\nx=1\r\n[Main]\r\n NUM = 7\r\n", "NUM"},
      {"[main]\r\nnum=5\r\n; num=7\r\n[other]\r\nnum=7\r\n", ""},
      {"[main]\r\nnum=5\r\nden=2\r\n", ""},
      {"num=1\r\n[main]\r\nnum=5\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IniText(c.text).RepeatedKey("main"), c.repeated) << c.text;
}

TEST(IniText, GarbageDoesNotBreakParsing) {
  // A NUL, high bytes, an empty key name and an unclosed header must not stop the parser; the
  // 100000 trailing bytes make one long line with no end.
  const char raw[] = "\x00\xFF[\x01=\r\n=novalue\r\n[main\r\nk=v\r\n";
  std::string garbage(raw, sizeof raw - 1);
  garbage += std::string(100000, 'x');
  IniText t(garbage);
  EXPECT_EQ(t.Get("main", "k").value(), "v");  // an unclosed header still names its section
  EXPECT_FALSE(t.Get("main", ""));
}

TEST(IniFile, ReadsAfreshAndConvertsTheCodePage) {
  SetAnsiCodePage(1251);
  MemoryFileSystem fs;
  // The value is stored as code page 1251 bytes. "12x" reads leniently as 12, and an empty value
  // falls back to the default.
  fs.AddFile("C:\\s\\a.ini", "[main]\r\nName=" + Utf8ToAnsi("Профиль") + "\r\nN=12x\r\nB=0\r\nE=\r\n");
  IniFile ini(fs, "C:\\s\\a.ini");
  EXPECT_EQ(ini.ReadString("main", "Name", ""), "Профиль");
  EXPECT_EQ(ini.ReadInt("main", "N", 5), 12);
  EXPECT_EQ(ini.ReadInt("main", "E", 5), 5);
  EXPECT_EQ(ini.ReadInt("main", "missing", 5), 5);
  EXPECT_FALSE(ini.ReadBool("main", "B", true));
  // Replacing the content changes the file's stamp, so the next read loads the file again instead
  // of using the cached text.
  fs.WriteFile("C:\\s\\a.ini", "[main]\r\nN=7\r\n");  // someone else edits the file
  EXPECT_EQ(ini.ReadInt("main", "N", 5), 7);
  ASSERT_TRUE(ini.WriteString("main", "Name", "Имя"));
  // The write starts from the re-read text, so the earlier Name line, now gone from disk, does not
  // come back.
  EXPECT_EQ(fs.Content("C:\\s\\a.ini"), "[main]\r\nN=7\r\nName=" + Utf8ToAnsi("Имя") + "\r\n");
}

// The same settings file as Notepad saves it: ANSI, "UTF-8" (with its mark) and "Unicode" (UTF-16 LE).
struct EncodedCase {
  const char* name;
  TextEncoding encoding;
  std::string (*encode)(const std::string& utf8);
};
const EncodedCase kEncodings[] = {
    {"ansi", TextEncoding::Ansi, [](const std::string& u) { return Utf8ToAnsi(u, 1251); }},
    {"utf8", TextEncoding::Utf8Bom, [](const std::string& u) { return "\xEF\xBB\xBF" + u; }},
    {"utf16", TextEncoding::Utf16LeBom, [](const std::string& u) { return "\xFF\xFE" + Utf8ToUtf16Le(u); }},
};

TEST(IniFile, ReadsAndWritesBackEachEncodingItWasSavedIn) {
  SetAnsiCodePage(1251);
  const std::string before = "; мои настройки\r\n[Main]\r\nLNGFile=English\r\nBlackListApps=Плеер.exe;x.exe\r\n"
                             "Ключ=Значение\r\n\r\n[other]\r\nk=1\r\n";
  const std::string after = "; мои настройки\r\n[Main]\r\nLNGFile=English\r\nBlackListApps=Плеер.exe;x.exe\r\n"
                            "Ключ=Значение\r\nTimer=ON\r\nИмя=Фильм\r\n\r\n[other]\r\nk=1\r\n";
  for (const EncodedCase& c : kEncodings) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.AddFile("C:\\s\\settings.ini", c.encode(before));
    IniFile ini(fs, "C:\\s\\settings.ini");
    EXPECT_EQ(ini.ReadString("main", "LNGFile", "Russian"), "English");
    EXPECT_EQ(ini.ReadString("main", "BlackListApps", ""), "Плеер.exe;x.exe");
    EXPECT_EQ(ini.ReadString("MAIN", "КЛЮЧ", ""), "Значение");  // letter case of Cyrillic keys too
    EXPECT_EQ(ini.Keys("main"), (std::vector<std::string>{"LNGFile", "BlackListApps", "Ключ"}));
    // New keys land after Ключ and before the blank line, as the expected text shows.
    ASSERT_TRUE(ini.WriteString("main", "Timer", "ON"));
    ASSERT_TRUE(ini.WriteString("main", "Имя", "Фильм"));
    // Written back whole in its own encoding: no 8-bit lines in a Unicode file, no second [main].
    EXPECT_EQ(fs.Content("C:\\s\\settings.ini"), c.encode(after));
    // Parsing the written bytes again checks that the file kept its encoding, not only its text.
    EXPECT_EQ(IniText(fs.Content("C:\\s\\settings.ini")).Encoding(), c.encoding);
  }
}

TEST(IniText, DamagedUnicodeFilesStillParse) {
  // An odd last byte, a lone surrogate and a mark with nothing after it.
  IniText odd(std::string("\xFF\xFE") + Utf8ToUtf16Le("[main]\r\na=1\r\n") + "\x00\xD8" + "b");
  // Only the damaged tail is lost; the whole lines before it keep their keys.
  EXPECT_EQ(odd.Get("main", "a").value_or(""), "1");
  IniText empty(std::string("\xFF\xFE"));
  EXPECT_EQ(empty.Encoding(), TextEncoding::Utf16LeBom);
  empty.Set("main", "Timer", "ON");
  // A file holding only the mark stays UTF-16 LE, so the first write comes out in UTF-16 behind
  // that mark.
  EXPECT_EQ(empty.Bytes(), std::string("\xFF\xFE") + Utf8ToUtf16Le("[main]\r\nTimer=ON\r\n"));
}

TEST(IniFile, ReadOnlyFileIsNeverWrittenAndTheRefusalNotedOnce) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\s\\ZIRMgr.ini", "[main]\r\nA=1\r\n");
  fs.SetReadOnly("C:\\s\\ZIRMgr.ini");
  IniFile ini(fs, "C:\\s\\ZIRMgr.ini");
  struct Notes : ReadOnlyNotice {
    void ReadOnlyFile(const std::string& path) override { paths.push_back(path); }
    std::vector<std::string> paths;
  } noted;
  ini.SetReadOnlyNotice(noted);
  const std::vector<std::string>& notes = noted.paths;
  EXPECT_FALSE(ini.WriteString("main", "Timer", "ON"));
  EXPECT_FALSE(ini.RemoveKey("main", "A"));
  EXPECT_FALSE(ini.WriteString("main", "A", "2"));
  // Three refused writes, two sets and a removal, give one notice.
  EXPECT_EQ(notes, std::vector<std::string>{"C:\\s\\ZIRMgr.ini"});
  EXPECT_EQ(fs.Content("C:\\s\\ZIRMgr.ini"), "[main]\r\nA=1\r\n");
  // A refused removal leaves the cached text alone too, so A is still readable.
  EXPECT_EQ(ini.ReadString("main", "A", ""), "1");
  // Once the user clears the attribute, writes go through again.
  fs.SetReadOnly("C:\\s\\ZIRMgr.ini", false);
  EXPECT_TRUE(ini.WriteString("main", "A", "2"));
  // The earlier notice stays the only one, even after a write that went through.
  EXPECT_EQ(notes.size(), 1u);
}

TEST(IniFile, FailedWriteKeepsTheFile) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\s\\a.ini", "[main]\r\nA=1\r\n");
  // The file itself is writable, but its folder refuses the replacement file, so the atomic
  // replace fails.
  fs.SetReadOnly("C:\\s");  // the folder refuses the replacement
  IniFile ini(fs, "C:\\s\\a.ini");
  EXPECT_FALSE(ini.WriteString("main", "A", "2"));
  // A failed Commit leaves the cached text unchanged, so the read still gives the old value.
  EXPECT_EQ(ini.ReadString("main", "A", ""), "1");
  EXPECT_EQ(fs.Content("C:\\s\\a.ini"), "[main]\r\nA=1\r\n");
}

}  // namespace
}  // namespace zir
