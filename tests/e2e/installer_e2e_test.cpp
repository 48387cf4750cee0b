// The Windows installer under Wine: a silent install into the prefix, the manager started from the installed
// folder, a silent uninstall that removes what was installed and keeps what belongs to the user.
#include <gtest/gtest.h>

#include <cstdio>

#include "wine_bench.h"

namespace zir::e2e {
namespace {

const char kUninstallKey[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZIR";
const char kRunKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class InstallerE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!WineBench::Available(&why)) GTEST_SKIP() << why;
    installer = bench.Dist() + "/../ZIR-" ZIR_FILE_VERSION "-setup.exe";
    ASSERT_TRUE(WineBench::Exists(installer)) << "no " << installer << ": ./zir package (or ./zir test) writes it";
    bench.Reset();
    Clean();
  }
  void TearDown() override {
    if (!WineBench::Available(nullptr)) return;
    bench.Reset();
    Clean();
  }
  // What an earlier run may have left: the program folder, the menu folder and the registry entries.
  void Clean() {
    bench.Run({"rm", "-rf", ProgramFolder(), bench.DriveC() + "/Games", MenuFolder()});
    bench.RegDelete(kUninstallKey);
    bench.RegDelete(kRunKey, "ZIRMgr");
  }
  std::string ProgramFolder() const { return bench.DriveC() + "/Program Files/ZIR"; }
  std::string MenuFolder() const { return bench.DriveC() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/ZIR"; }

  void Install(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{installer, "/S"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = bench.Wine(args, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.out;
  }
  // The uninstaller copies itself out of the folder it removes and returns at once; its last step is the
  // removal of the uninstall entry.
  void Uninstall(const std::string& folder, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{folder + "\\Uninstall.exe", "/S"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r = bench.Wine(args, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_TRUE(bench.WaitFor([&] { return bench.RegQuery(kUninstallKey, "UninstallString").empty(); }, 60000));
    bench.Run({"wineserver", "-w"}, 60000);
  }

  WineBench bench;
  std::string installer;
};

TEST_F(InstallerE2E, InstallStartAndUninstallKeepingTheSettingsRoot) {
  Install();
  const std::string dir = ProgramFolder();
  EXPECT_EQ(WineBench::ReadFile(dir + "/ZIRMgr.exe"), WineBench::ReadFile(bench.Dist() + "/ZIRMgr.exe"));
  for (const char* f : {"Uninstall.exe", "ZIRMgr.config", "Language/English", "Resources/Settings/settings.ini",
                        "ProfileCfgAll/MVAll", "ExtCmd", "Plugins", "Utilities"})
    EXPECT_TRUE(WineBench::Exists(dir + "/" + f)) << f;
  EXPECT_TRUE(WineBench::Exists(MenuFolder() + "/ZIR Manager.lnk"));
  EXPECT_EQ(bench.RegQuery(kUninstallKey, "DisplayName"), "ZIR Manager");
  EXPECT_EQ(bench.RegQuery(kUninstallKey, "DisplayVersion"), ZIR_FILE_VERSION);
  EXPECT_EQ(bench.RegQuery(kUninstallKey, "UninstallString"), "\"C:\\Program Files\\ZIR\\Uninstall.exe\"");
  EXPECT_EQ(bench.RegQuery(kUninstallKey, "InstallLocation"), "C:\\Program Files\\ZIR");
  EXPECT_EQ(bench.RegQuery(kRunKey, "ZIRMgr"), "\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"");

  // The manager starts from the installed folder, as the menu entry and the autorun entry start it.
  pid_t pid = bench.StartManager({}, "C:\\Program Files\\ZIR\\ZIRMgr.exe");
  ASSERT_TRUE(bench.WaitStarted(60000)) << bench.Log();
  const std::string root = bench.SettingsRoot();
  WineBench::WriteFile(root + "Settings/settings.ini", "[main]\r\nLNGFile=English\r\n");

  // Uninstalling while it runs in the tray: the uninstaller closes it first.
  Uninstall("C:\\Program Files\\ZIR");
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
  EXPECT_FALSE(WineBench::Exists(dir));
  EXPECT_FALSE(WineBench::Exists(MenuFolder()));
  EXPECT_EQ(bench.RegQuery(kRunKey, "ZIRMgr"), "");
  EXPECT_EQ(bench.RegQueryType(kUninstallKey, "DisplayName"), "");
  EXPECT_EQ(WineBench::ReadFile(root + "Settings/settings.ini"), "[main]\r\nLNGFile=English\r\n");
  EXPECT_TRUE(WineBench::Exists(root + "Profiles"));
  EXPECT_TRUE(WineBench::Exists(root + "Logs/Log.txt"));
}

TEST_F(InstallerE2E, UserFilesAndAnotherCopysAutorunStayUnlessSettingsAreToBeRemoved) {
  const std::string other = "\"C:\\Other\\ZIRMgr.exe\"";
  bench.RegAdd(kRunKey, "ZIRMgr", "REG_SZ", other);
  Install({"/NOAUTORUN", "/D=C:\\Games\\ZIR"});
  const std::string dir = bench.DriveC() + "/Games/ZIR";
  ASSERT_TRUE(WineBench::Exists(dir + "/ZIRMgr.exe"));
  EXPECT_EQ(bench.RegQuery(kRunKey, "ZIRMgr"), other);
  EXPECT_EQ(bench.RegQuery(kUninstallKey, "InstallLocation"), "C:\\Games\\ZIR");

  // A hook and a language file of the user's own, and a settings root.
  WineBench::WriteFile(dir + "/ExtCmd/DeInterlace.cmd", "@echo off\r\n");
  WineBench::WriteFile(dir + "/Language/Deutsch", "[LNG]\r\nВыход=Beenden\r\n");
  pid_t pid = bench.StartManager({"/CopyProfilesAndExit"}, "C:\\Games\\ZIR\\ZIRMgr.exe");
  ASSERT_EQ(bench.WaitExit(pid, 60000), 0);
  const std::string root = bench.SettingsRoot();
  ASSERT_TRUE(WineBench::Exists(root + "Settings/settings.ini"));
  bench.RegAdd("HKCU\\Software\\ZIR-Team\\ZIR", "UserID", "REG_SZ", "{0}");

  Uninstall("C:\\Games\\ZIR");
  EXPECT_EQ(WineBench::ReadFile(dir + "/ExtCmd/DeInterlace.cmd"), "@echo off\r\n");
  EXPECT_TRUE(WineBench::Exists(dir + "/Language/Deutsch"));
  EXPECT_FALSE(WineBench::Exists(dir + "/ZIRMgr.exe"));
  EXPECT_FALSE(WineBench::Exists(dir + "/Language/English"));
  EXPECT_FALSE(WineBench::Exists(dir + "/Resources"));
  EXPECT_EQ(bench.RegQuery(kRunKey, "ZIRMgr"), other);
  EXPECT_TRUE(WineBench::Exists(root + "Settings/settings.ini"));
  EXPECT_EQ(bench.RegQuery("HKCU\\Software\\ZIR-Team\\ZIR", "UserID"), "{0}");

  // Installed again and removed with the user's settings: nothing of either is left.
  Install({"/D=C:\\Games\\ZIR"});
  Uninstall("C:\\Games\\ZIR", {"/REMOVESETTINGS"});
  ASSERT_TRUE(bench.WaitFor([&] { return !WineBench::Exists(root); }, 30000));
  EXPECT_FALSE(WineBench::Exists(dir));
  EXPECT_EQ(bench.RegQuery("HKCU\\Software\\ZIR-Team\\ZIR", "UserID"), "");
  EXPECT_EQ(bench.RegQuery(kRunKey, "ZIRMgr"), "");
}

TEST_F(InstallerE2E, RemovingSettingsTakesTheSettingsRootInUse) {
  Install({"/NOAUTORUN"});
  pid_t pid = bench.StartManager({"/CopyProfilesAndExit"}, "C:\\Program Files\\ZIR\\ZIRMgr.exe");
  ASSERT_EQ(bench.WaitExit(pid, 60000), 0);
  // This user's manager switched to the all-users root afterwards: that one is in use and goes.
  bench.RegAdd("HKCU\\Software\\ZIR-Team\\ZIR", "SettingsFolderType", "REG_DWORD", "2");
  pid = bench.StartManager({"/CopyProfilesAndExit"}, "C:\\Program Files\\ZIR\\ZIRMgr.exe");
  ASSERT_EQ(bench.WaitExit(pid, 60000), 0);
  ASSERT_TRUE(WineBench::Exists(bench.CommonSettingsRoot() + "Settings/settings.ini"));
  ASSERT_TRUE(WineBench::Exists(bench.SettingsRoot() + "Settings/settings.ini"));

  Uninstall("C:\\Program Files\\ZIR", {"/REMOVESETTINGS"});
  EXPECT_TRUE(bench.WaitFor([&] { return !WineBench::Exists(bench.CommonSettingsRoot()); }, 30000));
  EXPECT_TRUE(WineBench::Exists(bench.SettingsRoot() + "Settings/settings.ini"));
  EXPECT_FALSE(WineBench::Exists(ProgramFolder()));
}

}  // namespace
}  // namespace zir::e2e
