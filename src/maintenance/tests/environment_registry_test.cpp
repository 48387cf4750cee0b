/*
 * Tests the environment helpers that read and change the registry: the autorun entry, removal of
 * the Open With chain, the install folder found through uninstall entries, the video extensions
 * known to the system and the folders searched for AviSynth. Each test builds an in-memory
 * registry and, where folders must exist, an in-memory file system. It then calls one helper and
 * checks both its answer and what is left in the registry.
 */
#include <gtest/gtest.h>

#include "maintenance/environment.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

// The program path the autorun entry is compared with; entries written for it come out quoted,
// since it holds blanks.
constexpr char kExe[] = "C:\\Program Files\\ZIR\\ZIRMgr.exe";

TEST(EnvironmentAutorun, ApplyAndQuery) {
  // Each case: the Run value before (null for none), the check state, whether the change is
  // applied, the value expected after, and the result. Applying writes the quoted path when
  // enabling or when no entry exists, and removes a matching entry when disabling. Without
  // applying nothing is written, and the result only says whether the entry names this program, in
  // any case and with or without quotes.
  struct Case { const char* before; bool enable, apply; const char* after; bool result; } cases[] = {
      {nullptr, false, false, nullptr, false},
      // A click creates a missing entry whatever the check state.
      {nullptr, false, true, "\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"", true},
      {nullptr, true, true, "\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"", true},
      {"\"D:\\Old\\ZIRMgr.exe\"", true, true, "\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"", true},
      {"\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"", false, true, nullptr, false},
      {"c:\\program files\\zir\\zirmgr.exe", false, false, "c:\\program files\\zir\\zirmgr.exe", true},
      {"\"D:\\Other\\ZIRMgr.exe\"", false, false, "\"D:\\Other\\ZIRMgr.exe\"", false},
  };
  for (const auto& c : cases) {
    // A fresh registry for each case, with the Run key present so that only the value differs.
    MemoryRegistry reg;
    reg.AddKey(RegRoot::CurrentUser, kRunKey);
    if (c.before) reg.WriteString(RegRoot::CurrentUser, kRunKey, kRunValue, c.before);
    EXPECT_EQ(Autorun(reg, kExe, c.enable, c.apply), c.result) << (c.before ? c.before : "-");
    auto now = reg.ReadString(RegRoot::CurrentUser, kRunKey, kRunValue);
    EXPECT_EQ(now.has_value(), c.after != nullptr);
    if (now && c.after) {
      EXPECT_EQ(*now, c.after);
    }
  }
}

// When the program's key holds only shell\open\command, its whole Applications entry goes. Another
// program's chain stays, and a second call with nothing left to remove passes quietly.
TEST(EnvironmentOpenWith, RemovesTheChainAndLeavesOthers) {
  MemoryRegistry reg;
  reg.WriteString(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe\\shell\\open\\command", "", "\"x\" \"%1\"");
  reg.AddKey(RegRoot::ClassesRoot, "Applications\\notepad.exe\\shell\\open\\command");
  RemoveOpenWith(reg, "ZIRMgr.exe");
  EXPECT_FALSE(reg.KeyExists(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe"));
  EXPECT_TRUE(reg.KeyExists(RegRoot::ClassesRoot, "Applications\\notepad.exe\\shell\\open\\command"));
  RemoveOpenWith(reg, "ZIRMgr.exe");  // nothing left: ignored
}

// Another subkey keeps the program's key alive; only its shell branch is removed.
TEST(EnvironmentOpenWith, KeepsAKeyThatHoldsMoreThanTheChain) {
  MemoryRegistry reg;
  reg.AddKey(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe\\shell\\open\\command");
  reg.AddKey(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe\\SupportedTypes");
  RemoveOpenWith(reg, "ZIRMgr.exe");
  EXPECT_FALSE(reg.KeyExists(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe\\shell"));
  EXPECT_TRUE(reg.KeyExists(RegRoot::ClassesRoot, "Applications\\ZIRMgr.exe\\SupportedTypes"));
}

// Uninstall entries are read under Wow6432Node. Names are compared by exact case and sorted, so
// the blank in "XviD4PSP 5" comes before the underscore of "XviD4PSP_5". The folder named by the
// first match's UninstallString is returned only when it exists, and later matches are not tried.
TEST(EnvironmentInstallFolder, FirstSortedEntryWithThePrefix) {
  MemoryRegistry reg;
  MemoryFileSystem fs;
  const std::string root = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  reg.WriteString(RegRoot::LocalMachine, root + "XviD4PSP_5", "UninstallString", "\"C:\\XviD4PSP 5\\unins000.exe\"");
  reg.WriteString(RegRoot::LocalMachine, root + "XviD4PSP 5", "UninstallString", "\"C:\\Gone\\unins000.exe\"");
  reg.WriteString(RegRoot::LocalMachine, root + "xvid4psp", "UninstallString", "\"C:\\Lower\\unins000.exe\"");
  fs.CreateDir("C:\\XviD4PSP 5");
  fs.CreateDir("C:\\Lower");
  // "XviD4PSP 5" sorts first but its folder is gone; exact case keeps "xvid4psp" out.
  EXPECT_EQ(InstallFolder(reg, fs, "XviD4PSP", true), "");
  fs.CreateDir("C:\\Gone");
  // Once that folder exists it is the answer; with the last flag false, or with a prefix no entry
  // has, the answer is empty.
  EXPECT_EQ(InstallFolder(reg, fs, "XviD4PSP", true), "C:\\Gone");
  EXPECT_EQ(InstallFolder(reg, fs, "XviD4PSP", false), "");
  EXPECT_EQ(InstallFolder(reg, fs, "Nothing", true), "");
}

// Only extension keys directly under SOFTWARE\Classes count. A PerceivedType of video in any case
// adds "*.<ext>;", while audio or no value adds nothing. The "*" key is skipped and a key nested
// under AVIFile is not looked at. The masks come out in sorted order.
TEST(EnvironmentVideoMasks, FromTheClassesKey) {
  MemoryRegistry reg;
  const std::string classes = "SOFTWARE\\Classes\\";
  reg.AddKey(RegRoot::LocalMachine, classes + "*");
  reg.WriteString(RegRoot::LocalMachine, classes + ".mkv", "PerceivedType", "video");
  reg.WriteString(RegRoot::LocalMachine, classes + ".avi", "PerceivedType", "Video");
  reg.WriteString(RegRoot::LocalMachine, classes + ".mp3", "PerceivedType", "audio");
  reg.AddKey(RegRoot::LocalMachine, classes + ".txt");
  reg.WriteString(RegRoot::LocalMachine, classes + "AVIFile\\.mp4", "PerceivedType", "video");
  EXPECT_EQ(VideoExtensionMasks(reg), "*.avi;*.mkv;");
}

TEST(EnvironmentAvisynthFolders, PlayerSystemThenPath) {
  // Folders come in order: the player's, the system one, then each PATH entry. Empty and blank
  // entries are dropped, blanks are trimmed and one trailing backslash is ensured.
  auto f = AvisynthSearchFolders("C:\\Player\\", "C:\\windows\\system32", "C:\\A;;C:\\B\\ ; ");
  std::vector<std::string> want = {"C:\\Player\\", "C:\\windows\\system32\\", "C:\\A\\", "C:\\B\\"};
  EXPECT_EQ(f, want);
  // An empty player folder is left out rather than kept as an empty entry.
  EXPECT_EQ(AvisynthSearchFolders("", "C:\\S", ""), std::vector<std::string>{"C:\\S\\"});
}

}  // namespace
}  // namespace zir
