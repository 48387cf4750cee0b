#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(IniText, LookupRulesOfTheProfileApi) {
  IniText t("; comment=1\r\n[Main]\r\n  Key = value \r\nQuoted=\"a b\"\r\nnoequals\r\nKey=second\r\n[other]\r\nk=1\r\n");
  EXPECT_EQ(t.Get("main", "key").value(), "value");
  EXPECT_EQ(t.Get("MAIN", "quoted").value(), "a b");
  EXPECT_FALSE(t.Get("main", "noequals"));
  EXPECT_FALSE(t.Get("", "; comment"));
  EXPECT_EQ(t.Get("other", "k").value(), "1");
  EXPECT_EQ(t.Keys("main"), (std::vector<std::string>{"Key", "Quoted"}));
}

TEST(IniText, WritesChangeOnlyTheirLine) {
  IniText t("junk line\r\n[main]\r\na=1\r\n\r\n[x]\r\nb=2\r\n");
  t.Set("main", "A", "5");
  t.Set("main", "new", "v");
  t.Set("y", "c", "3");
  EXPECT_EQ(t.Bytes(), "junk line\r\n[main]\r\na=5\r\nnew=v\r\n\r\n[x]\r\nb=2\r\n[y]\r\nc=3\r\n");
  t.Remove("main", "a");
  EXPECT_FALSE(t.Get("main", "a"));
  t.Set("main", "multi", "line1\r\nline2");
  EXPECT_EQ(t.Get("main", "multi").value(), "line1  line2");
}

TEST(IniText, GarbageDoesNotBreakParsing) {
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
  fs.AddFile("C:\\s\\a.ini", "[main]\r\nName=" + Utf8ToAnsi("Профиль") + "\r\nN=12x\r\nB=0\r\nE=\r\n");
  IniFile ini(fs, "C:\\s\\a.ini");
  EXPECT_EQ(ini.ReadString("main", "Name", ""), "Профиль");
  EXPECT_EQ(ini.ReadInt("main", "N", 5), 12);
  EXPECT_EQ(ini.ReadInt("main", "E", 5), 5);
  EXPECT_EQ(ini.ReadInt("main", "missing", 5), 5);
  EXPECT_FALSE(ini.ReadBool("main", "B", true));
  fs.WriteFile("C:\\s\\a.ini", "[main]\r\nN=7\r\n");  // someone else edits the file
  EXPECT_EQ(ini.ReadInt("main", "N", 5), 7);
  ASSERT_TRUE(ini.WriteString("main", "Name", "Имя"));
  EXPECT_EQ(fs.Content("C:\\s\\a.ini"), "[main]\r\nN=7\r\nName=" + Utf8ToAnsi("Имя") + "\r\n");
}

TEST(IniFile, FailedWriteKeepsTheFile) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\s\\a.ini", "[main]\r\nA=1\r\n");
  fs.SetReadOnly("C:\\s\\a.ini");
  IniFile ini(fs, "C:\\s\\a.ini");
  EXPECT_FALSE(ini.WriteString("main", "A", "2"));
  EXPECT_EQ(ini.ReadString("main", "A", ""), "1");
  EXPECT_EQ(fs.Content("C:\\s\\a.ini"), "[main]\r\nA=1\r\n");
}

}  // namespace
}  // namespace zir
