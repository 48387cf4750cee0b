// Start-up under Wine: the real ZIRMgr.exe in a fresh prefix.
#include <gtest/gtest.h>

#include <cstdio>

#include "wine_bench.h"

namespace zir::e2e {
namespace {

class StartupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!WineBench::Available(&why)) GTEST_SKIP() << why;
    bench.Reset();
  }
  void TearDown() override {
    if (WineBench::Available(nullptr)) bench.Reset();
  }
  // Starts the manager, waits for the end of start-up, closes it through the close path.
  void StartAndClose(const std::vector<std::string>& args = {}) {
    // The previous run's log ends with the same line WaitStarted looks for.
    std::remove(((bench.UsesCommonSettingsRoot() ? bench.CommonSettingsRoot() : bench.SettingsRoot()) + "Logs/Log.txt").c_str());
    pid_t pid = bench.StartManager(args);
    ASSERT_TRUE(bench.WaitStarted()) << bench.Log();
    bench.CloseManager();
    ASSERT_EQ(bench.WaitExit(pid, 20000), 0);
  }
  WineBench bench;
};

TEST_F(StartupE2E, FirstStartSeedsTheSettingsRootAndLaterStartsKeepUserFiles) {
  StartAndClose();
  std::string root = bench.SettingsRoot();
  for (const char* d : {"Settings", "Profiles", "AVS", "Logs", "temp"})
    EXPECT_TRUE(WineBench::Exists(root + d)) << d;
  for (const char* f : {"settings.ini", "ZIRMgr.ini", "default.ini"})
    EXPECT_TRUE(WineBench::Exists(root + "Settings/" + f)) << f;
  std::string log = bench.Log();
  EXPECT_EQ(log.find("; Start: ZIRMgr 3.1 (1) starts...\r\n"), log.find(';')) << log;
  EXPECT_EQ(log.find('\n') > log.find("starts..."), true);
  EXPECT_NE(log.find("AppDataPath: C:\\users\\"), std::string::npos);
  EXPECT_NE(log.find("Start: подготовка к работе завершена"), std::string::npos);
  // The log is single-byte text in the ANSI code page.
  EXPECT_NE(WineBench::ReadFile(root + "Logs/Log.txt").find(WineBench::Cp1251("подготовка")), std::string::npos);

  // A later start: the user's settings.ini stays, a removed shipped file comes back.
  WineBench::WriteFile(root + "Settings/settings.ini", "[main]\r\nLNGFile=Russian\r\nMyKey=mine\r\n");
  std::remove((root + "Settings/default.ini").c_str());
  std::remove((root + "Profiles/.keep").c_str());
  StartAndClose();
  // The user's lines stay; the menu adds its own settings after them.
  const std::string ini = WineBench::ReadFile(root + "Settings/settings.ini");
  EXPECT_EQ(ini.rfind("[main]\r\nLNGFile=Russian\r\nMyKey=mine\r\n", 0), 0u) << ini;
  EXPECT_NE(ini.find("ShowOSD=1\r\n"), std::string::npos) << ini;
  EXPECT_TRUE(WineBench::Exists(root + "Settings/default.ini"));
  EXPECT_EQ(WineBench::ReadFile(root + "Settings/ZIRMgr.ini").find("Timer=ON") != std::string::npos, true);
}

TEST_F(StartupE2E, SecondInstanceEndsSilently) {
  pid_t first = bench.StartManager();
  ASSERT_TRUE(bench.WaitStarted());
  // The first instance's own lines end with its waiting state (the tray icon takes a moment to appear).
  ASSERT_TRUE(bench.WaitLog("===== ", 20000)) << bench.Log();
  // Its update check answers a moment later: the log is taken once it has stood still for a second.
  std::string before = bench.Log();
  int64_t still = 0;
  bench.WaitFor([&] {
    const std::string now = bench.Log();
    still = now == before ? still + 100 : 0;
    before = now;
    return still >= 1000;
  }, 10000);
  pid_t second = bench.StartManager();
  EXPECT_EQ(bench.WaitExit(second, 20000), 0);
  EXPECT_EQ(bench.Log(), before);  // nothing logged, log not reset
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(first, 20000), 0);
}

TEST_F(StartupE2E, CopyProfilesAndExitOnlyAsFirstArgument) {
  pid_t pid = bench.StartManager({"/copyprofilesandexit"});
  ASSERT_EQ(bench.WaitExit(pid, 30000), 0);
  std::string log = bench.Log();
  EXPECT_TRUE(WineBench::Exists(bench.SettingsRoot() + "Settings/settings.ini"));
  EXPECT_NE(log.find("Start: закрытие ZIRMgr"), std::string::npos) << log;
  EXPECT_EQ(log.find("Start: подготовка к работе завершена"), std::string::npos);

  pid = bench.StartManager({"/x64", "/CopyProfilesAndExit"});
  ASSERT_TRUE(bench.WaitStarted()) << bench.Log();
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
}

TEST_F(StartupE2E, SettingsFolderTypeFromUserKeyAndMachineKeyWins) {
  bench.RegAdd("HKCU\\Software\\ZIR-Team\\ZIR", "SettingsFolderType", "REG_DWORD", "2");
  bench.UseCommonSettingsRoot(true);
  StartAndClose();
  EXPECT_TRUE(WineBench::Exists(bench.CommonSettingsRoot() + "Logs/Log.txt"));
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot()));

  bench.RegAdd("HKLM\\Software\\ZIR-Team\\ZIR", "SettingsFolderType", "REG_DWORD", "1");
  bench.UseCommonSettingsRoot(false);
  StartAndClose();
  EXPECT_TRUE(WineBench::Exists(bench.SettingsRoot() + "Logs/Log.txt"));
}

TEST_F(StartupE2E, CorruptSettingsFilesGiveDefaults) {
  StartAndClose();
  std::string root = bench.SettingsRoot();
  const char raw[] = "\x00\xff\xfe[main\r\nLNGFile\r\n=\r\n";
  std::string garbage(raw, sizeof raw - 1);
  garbage += std::string(70000, 'z') + "\r\nMonNum=77\r\n";
  WineBench::WriteFile(root + "Settings/settings.ini", garbage);
  WineBench::WriteFile(root + "Settings/ZIRMgr.ini", garbage);
  StartAndClose();
  std::string log = bench.Log();
  EXPECT_NE(log.find("Start: load language file - Russian"), std::string::npos) << log;
  EXPECT_EQ(WineBench::ReadFile(root + "Settings/settings.ini"), garbage);  // never rewritten by reading
}

TEST_F(StartupE2E, ErrorsOfThePreviousRunAreShownAndAsked) {
  StartAndClose();
  std::string root = bench.SettingsRoot();
  std::string previous = WineBench::ReadFile(root + "Logs/Log.txt") + "\r\n" +
                         WineBench::Cp1251("9:00:00.000; Error: сбой при настройке");
  WineBench::WriteFile(root + "Logs/Log.txt", previous);
  pid_t pid = bench.StartManager();
  RunResult text = bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "30000"});
  EXPECT_NE(text.out.find("В журнале предыдущего сеанса работы ZIR-менеджера зарегистрированы ошибки."),
            std::string::npos) << text.out;
  // The build names no support forum: the box only tells, and opens no page.
  EXPECT_EQ(text.out.find("форум"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("LastErrorLog.txt"), std::string::npos) << text.out;
  EXPECT_EQ(WineBench::ReadFile(root + "Logs/LastErrorLog.txt"), previous);
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);  // OK
  ASSERT_TRUE(bench.WaitStarted()) << bench.Log();
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);

  // That run logged no error: the next start asks nothing and writes no LastErrorLog.txt.
  StartAndClose();
  EXPECT_FALSE(WineBench::Exists(root + "Logs/LastErrorLog.txt"));
}

TEST_F(StartupE2E, ProfileScanRepairsEditedProfilesAndRemovesThoseWithoutMethod) {
  StartAndClose();
  std::string profiles = bench.SettingsRoot() + "Profiles/";
  std::string edited = WineBench::ReadFile(profiles + "1280x720@23.976");
  ASSERT_NE(edited.find("ExBlockSize=16\r\n"), std::string::npos);
  std::string broken = edited;
  broken.replace(broken.find("ExBlockSize=16"), 14, "ExBlockSize=17");
  broken += "NotAParameter=1\r\n";
  WineBench::WriteFile(profiles + "1280x720@23.976", broken);
  WineBench::WriteFile(profiles + "640x480@25", "[main]\r\nExMethod=NoSuchMethod_Std\r\n");
  StartAndClose();
  std::string repaired = WineBench::ReadFile(profiles + "1280x720@23.976");
  EXPECT_EQ(repaired.find("NotAParameter"), std::string::npos) << repaired;
  EXPECT_EQ(repaired.find("ExBlockSize=17"), std::string::npos) << repaired;
  EXPECT_NE(repaired.find("ExBlockSize="), std::string::npos) << repaired;
  EXPECT_FALSE(WineBench::Exists(profiles + "640x480@25"));
  EXPECT_TRUE(WineBench::Exists(profiles + "1920x1080@23.976"));
}

TEST_F(StartupE2E, VersionInfoHookRunsInTheProgramFolderBeforeTheRest) {
  // The hook writes its working folder's name into a file beside it: proof that it ran, and where.
  const std::string hook = bench.Dist() + "/VersionInfo.cmd";
  const std::string marker = bench.Dist() + "/versioninfo-ran.txt";
  struct Remove {
    std::vector<std::string> paths;
    ~Remove() {
      for (const std::string& p : paths) std::remove(p.c_str());
    }
  } cleanup{{hook, marker}};
  std::remove(marker.c_str());
  WineBench::WriteFile(hook, "@echo off\r\ncd > versioninfo-ran.txt\r\n");
  StartAndClose();
  ASSERT_TRUE(WineBench::Exists(marker)) << bench.Log();
  std::string folder = WineBench::ReadFile(marker);
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
  EXPECT_EQ(folder.substr(folder.size() - 4), "\\ZIR") << folder;
}

// Files an older install left in the system's virtual store go at start-up; a link inside that folder to
// a folder elsewhere goes as a link, and what it points to stays.
TEST_F(StartupE2E, TheVirtualStoreGoesWithoutFollowingALinkOutOfIt) {
  std::string dist = bench.Dist();
  while (!dist.empty() && dist.back() == '/') dist.pop_back();
  const std::string programName = dist.substr(dist.find_last_of('/') + 1);
  const std::string roaming = bench.RoamingAppData();
  const std::string local = roaming.substr(0, roaming.find_last_of('/', roaming.size() - 2)) + "/Local/";
  const std::string store = local + "VirtualStore/Program Files/" + programName + "/";
  const std::string outside = local + "zir-outside/";
  bench.Run({"mkdir", "-p", store + "Settings", outside});
  WineBench::WriteFile(store + "Settings/old.ini", "[main]\r\n");
  WineBench::WriteFile(outside + "keep.txt", "the user's");
  bench.Run({"ln", "-s", outside, store + "link"});
  StartAndClose();
  EXPECT_FALSE(WineBench::Exists(store + "Settings/old.ini")) << bench.Log();
  EXPECT_TRUE(WineBench::Exists(outside + "keep.txt"));
  bench.Run({"rm", "-rf", local + "VirtualStore", outside});
}

}  // namespace
}  // namespace zir::e2e
