/*
 * Tests the launcher's rules without starting anything: extension resolution, the start form and
 * command line of each kind of script, and the folder test. It also covers the log and message
 * texts, hook lookup under ExtCmd, the editor choice, the runner a .ws script needs and the
 * RIZevedu arguments. Files builds an in-memory file system holding just the files and folders a
 * case names, and NoFolders makes every folder appear missing.
 */
#include "maintenance/launch_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// The named files (with their folders) and the extra folders given.
class Files : public MemoryFileSystem {
 public:
  // Folders are added before files, and each file is empty, since only its existence matters.
  explicit Files(const std::set<std::string>& names, const std::set<std::string>& folders = {}) {
    for (const std::string& f : folders) AddDir(f);
    for (const std::string& n : names) AddFile(n, "");
  }
};

// The file system answers no folder as one.
class NoFolders : public Files {
 public:
  using Files::Files;
  bool DirExists(const std::string&) override { return false; }
};

TEST(LaunchRules, ExtensionResolution) {
  // Each case: the name given, the files present and the expected result. The cases show the order
  // .wsf, .ws, .cmd, .bat when several exist.
  struct Case { std::string file; std::set<std::string> present; std::string resolved; } cases[] = {
      {"C:\\Z\\ZIRMgr", {"C:\\Z\\ZIRMgr.cmd"}, "C:\\Z\\ZIRMgr.cmd"},
      {"C:\\Z\\ZIRMgr", {"C:\\Z\\ZIRMgr.wsf", "C:\\Z\\ZIRMgr.bat"}, "C:\\Z\\ZIRMgr.wsf"},
      {"C:\\Z\\ZIRMgr", {"C:\\Z\\ZIRMgr.ws", "C:\\Z\\ZIRMgr.cmd"}, "C:\\Z\\ZIRMgr.ws"},
      {"C:\\Z\\ZIRMgr", {"C:\\Z\\ZIRMgr.bat"}, "C:\\Z\\ZIRMgr.bat"},
      {"C:\\Z\\ZIRMgr", {}, "C:\\Z\\ZIRMgr"},
      {"C:\\Z\\tool.exe", {"C:\\Z\\tool.exe.cmd"}, "C:\\Z\\tool.exe"},       // has an extension
      {"C:\\Z.d\\tool", {"C:\\Z.d\\tool.cmd"}, "C:\\Z.d\\tool.cmd"},         // a dot in the folder only
      {"notepad", {}, "notepad"},
  };
  for (const auto& c : cases) {
    // Only the case's files exist, so each lookup sees exactly those.
    Files fs(c.present);
    EXPECT_EQ(ResolveScriptFile(c.file, fs), c.resolved) << c.file;
  }
}

TEST(LaunchRules, StartFormAndCommandLine) {
  // A .wsf goes through cscript with /nologo, a .ws in any case through the program folder's
  // Utilities\ws.exe with /r, and a .cmd or .bat through cmd.exe /s /c. For the last two the whole
  // command sits in one pair of quotes, with the script path quoted inside only when it holds a
  // blank. Other files start as they are, quoted when they hold a blank and are not quoted yet.
  // Empty parameters leave no trailing blank, and an empty file gives an empty line.
  struct Case { std::string file, params, line; } cases[] = {
      {"C:\\Z\\ZIRMgr.wsf", "play 1", "cscript /nologo \"C:\\Z\\ZIRMgr.wsf\" play 1"},
      {"C:\\Z\\Hook.WS", "1", "C:\\Z\\Utilities\\ws.exe /r \"C:\\Z\\Hook.WS\" 1"},
      {"C:\\Z\\ZIRMgr.cmd", "play", "cmd.exe /s /c \"C:\\Z\\ZIRMgr.cmd play\""},
      {"C:\\P F\\a.BAT", "\"x y\"", "cmd.exe /s /c \"\"C:\\P F\\a.BAT\" \"x y\"\""},
      {"C:\\Program Files\\Z\\a.exe", "1", "\"C:\\Program Files\\Z\\a.exe\" 1"},
      {"\"C:\\Program Files\\Z\\a.exe\"", "1", "\"C:\\Program Files\\Z\\a.exe\" 1"},  // already quoted
      {"C:\\Program Files\\Z\\a.exe", "", "\"C:\\Program Files\\Z\\a.exe\""},
      {"rundll32", "\"C:\\ff\\ffdshow.ax\",configure", "rundll32 \"C:\\ff\\ffdshow.ax\",configure"},
      {"", "x", ""},
  };
  for (const auto& c : cases) {
    // The program folder ends with a backslash, and the .ws runner's path is built from it.
    const StartForm f = StartFormOf(c.file, c.params, "C:\\Z\\");
    EXPECT_EQ(CommandLineOf(f.file, f.parameters), c.line) << c.file;
  }
  // The .ws runner's own path may hold blanks: it is quoted like any program.
  const StartForm ws = StartFormOf("C:\\P F\\h.ws", "0", "C:\\P F\\");
  EXPECT_EQ(CommandLineOf(ws.file, ws.parameters), "\"C:\\P F\\Utilities\\ws.exe\" /r \"C:\\P F\\h.ws\" 0");
}

// A backslash or a drive colon makes a folder part; a bare name is left to the search path.
TEST(LaunchRules, FolderPart) {
  EXPECT_FALSE(HasFolderPart("notepad"));
  EXPECT_FALSE(HasFolderPart("cscript"));
  EXPECT_TRUE(HasFolderPart("C:\\Z\\a.cmd"));
  EXPECT_TRUE(HasFolderPart("sub\\a.cmd"));
  EXPECT_TRUE(HasFolderPart("C:a.cmd"));
}

// With error recording on, the start line is the file's name without its folder, then the
// parameters. With it off, the line lists the command, the parameters and "False" on separate CR
// LF lines. The other texts join file and parameters with a blank, and only the message breaks the
// line after its heading.
TEST(LaunchRules, ToolLogLines) {
  IdentityTranslator tr;
  EXPECT_EQ(ToolStartLogText("C:\\Z\\ZIRMgr", "play \"a b\"", true, tr), "ZIRMgr: play \"a b\"");
  EXPECT_EQ(ToolStartLogText("C:\\Z\\crop.exe", "-x", false, tr),
            "запуск приложения...\r\nкоманда: C:\\Z\\crop.exe\r\nпараметры: -x\r\nзапись в лог: False");
  EXPECT_EQ(TimeoutLogText("C:\\Z\\ZIRMgr", "play", tr),
            "Ошибка превышения времени ожидания при вызове: C:\\Z\\ZIRMgr play");
  EXPECT_EQ(StartFailureMessage("C:\\Z\\x", "1", tr), "Ошибка запуска:\r\n C:\\Z\\x 1");
  EXPECT_EQ(StartFailureLogText("C:\\Z\\x", "1", tr), "Ошибка запуска: C:\\Z\\x 1");
}

TEST(LaunchRules, HookLookup) {
  // The key is trimmed before the ExtCmd path is built, and a hook needs a .ws, .cmd or .bat file
  // of that name. A key reaching out with ".." finds nothing, and an empty key is no hook even if
  // ".cmd" exists.
  struct Case { std::string key; std::set<std::string> present; std::string base; } cases[] = {
      {" DeInterlace ", {"C:\\Z\\ExtCmd\\DeInterlace.cmd"}, "C:\\Z\\ExtCmd\\DeInterlace"},
      {"DeInterlace", {"C:\\Z\\ExtCmd\\DeInterlace.bat"}, "C:\\Z\\ExtCmd\\DeInterlace"},
      {"DeInterlace", {"C:\\Z\\ExtCmd\\DeInterlace.ws"}, "C:\\Z\\ExtCmd\\DeInterlace"},
      {"DeInterlace", {"C:\\Z\\ExtCmd\\DeInterlace.wsf"}, ""},  // a .wsf alone is no hook
      {"DeInterlace", {}, ""},
      {"..\\ZIRMgr", {"C:\\Z\\ZIRMgr.cmd"}, ""},    // no way out of ExtCmd
      {"", {"C:\\Z\\ExtCmd\\.cmd"}, ""},
  };
  for (const auto& c : cases) {
    // ExtCmd exists in every case, so only the hook files decide.
    Files fs(c.present, {"C:\\Z\\ExtCmd"});
    EXPECT_EQ(HookBaseOf("C:\\Z\\", c.key, fs), c.base) << c.key;
  }
  // The hook file exists but there is no ExtCmd folder.
  NoFolders noFolder({"C:\\Z\\ExtCmd\\A.cmd"});
  EXPECT_EQ(HookBaseOf("C:\\Z\\", "A", noFolder), "");
  // The .wsf of a hook's name wins once the hook exists, when the launcher resolves it.
  Files both({"C:\\Z\\ExtCmd\\A.cmd", "C:\\Z\\ExtCmd\\A.wsf"});
  EXPECT_EQ(ResolveScriptFile(HookBaseOf("C:\\Z\\", "A", both), both), "C:\\Z\\ExtCmd\\A.wsf");
}

// A configured editor that exists is used as given; a missing or empty one falls back to notepad.
TEST(LaunchRules, EditorProgram) {
  Files exists({"C:\\Ed\\ed.exe"});
  EXPECT_EQ(EditorProgramOf("C:\\Ed\\ed.exe", exists), "C:\\Ed\\ed.exe");
  EXPECT_EQ(EditorProgramOf("C:\\Ed\\gone.exe", exists), "notepad");
  EXPECT_EQ(EditorProgramOf("", exists), "notepad");
}

// A .ws script runs only through the program's runner: without Utilities\ws.exe it is refused, naming the
// runner; every other kind needs nothing from the program folder.
TEST(LaunchRules, AWsScriptNeedsTheProgramsRunner) {
  struct Case {
    std::string file;
    std::set<std::string> present;
    std::string missing;
  } cases[] = {
      {"C:\\Z\\ExtCmd\\A.ws", {"C:\\Z\\ExtCmd\\A.ws"}, "C:\\Z\\Utilities\\ws.exe"},
      {"C:\\Z\\ExtCmd\\A.WS", {"C:\\Z\\ExtCmd\\A.WS"}, "C:\\Z\\Utilities\\ws.exe"},
      {"C:\\Z\\ExtCmd\\A.ws", {"C:\\Z\\ExtCmd\\A.ws", "C:\\Z\\Utilities\\ws.exe"}, ""},
      {"C:\\Z\\ExtCmd\\A.wsf", {"C:\\Z\\ExtCmd\\A.wsf"}, ""},
      {"C:\\Z\\ExtCmd\\A.cmd", {"C:\\Z\\ExtCmd\\A.cmd"}, ""},
      {"C:\\Z\\rizevedu.exe", {}, ""},
  };
  // Only a .ws script, in any case, needs the runner, and its path is returned only when
  // Utilities\ws.exe is missing from the program folder.
  for (const Case& c : cases) {
    Files fs(c.present);
    EXPECT_EQ(MissingRunnerOf(c.file, "C:\\Z\\", fs), c.missing) << c.file;
  }
  // The refusal text names both the runner and the script.
  const std::string text = MissingRunnerMessage("C:\\Z\\ExtCmd\\A.ws", "C:\\Z\\Utilities\\ws.exe", IdentityTranslator());
  EXPECT_NE(text.find("C:\\Z\\Utilities\\ws.exe"), std::string::npos);
  EXPECT_NE(text.find("C:\\Z\\ExtCmd\\A.ws"), std::string::npos);
}

TEST(LaunchRules, RizeveduIsToldTheUserAndTheLanguage) {
  // The user id and the language name are passed through unchanged after /play.
  EXPECT_EQ(RizeveduArguments("0123ABCD", "English"), "/play /uid=0123ABCD /language=English");
}

}  // namespace
}  // namespace zir
