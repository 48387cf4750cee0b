// The update check, the announcement window, the AviSynth a player loads and the autorun entry, under
// Wine: the real ZIRMgr.exe against a stand-in update server on 127.0.0.1 (update_server.py, started and
// ended by each test) and the decoder emulator.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "maintenance/environment.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr char kForm1[] = "ZIRMgrForm1";
constexpr char kNewVersion[] = "TNewVersionForm";
constexpr char kAnnouncement[] = "TIndieForm";
constexpr char kClosed[] = "Updates: соединение закрыто";

class MaintenanceE2E : public EmulatorE2E {
 protected:
  void TearDown() override {
    StopServer();
    unsetenv("ZIR_TEST_HOOKS");
    unsetenv("ZIR_TEST_LOCAL_TIME");
    if (WineBench::Available(nullptr)) bench.RegDelete("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "ZIRMgr");
    EmulatorE2E::TearDown();
  }

  // The stand-in server in `mode` (see update_server.py); returns its port.
  std::string StartServer(const std::string& mode) {
    StopServer();
    const std::string portFile = tmp + "/port";
    std::remove(portFile.c_str());
    std::remove(RequestFile().c_str());
    server_ = fork();
    if (server_ == 0) {
      execlp("python3", "python3", ZIR_E2E_SOURCE_DIR "/update_server.py", mode.c_str(), RequestFile().c_str(),
             portFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_TRUE(bench.WaitFor([&] { return WineBench::Exists(portFile); }, 10000));
    return WineBench::ReadFile(portFile);
  }
  void StopServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }
  std::string RequestFile() const { return tmp + "/request"; }

  // ZIRMgr.ini before the start (seeding keeps it): the shipped one, silent, pointed at the server.
  void ManagerIni(const std::string& port, const std::string& lines = "") {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    bench.Run({"mkdir", "-p", dir});
    std::string mgr = WineBench::ReadFile(bench.Dist() + "/Resources/Settings/ZIRMgr.ini");
    WineBench::WriteFile(dir + "ZIRMgr.ini",
                         ReplaceAll(mgr, "Silent=0", "Silent=1") + "UpdateHost=127.0.0.1:" + port + "\r\n" + lines);
  }
  std::string ManagerIniText() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini"); }
  // The value of a key of ZIRMgr.ini, "" when missing.
  std::string IniValue(const std::string& key) {
    const std::string text = ManagerIniText();
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return text.substr(at, text.find('\r', at) - at);
  }
  bool Visible(const std::string& cls, int timeoutMs) {
    return bench.Robot({"wait", "--class", cls, "--visible", "--timeout", std::to_string(timeoutMs)}).exitCode == 0;
  }
  std::string Texts(const std::string& cls) { return bench.Robot({"msgbox-text", "--class", cls}).out; }

  pid_t server_ = -1;
};

TEST_F(MaintenanceE2E, NewerVersionOpensTheWindowAfterTheExactRequest) {
  const std::string port = StartServer("9.9.9");
  ManagerIni(port);
  pid_t pid = Manager();
  ASSERT_TRUE(Visible(kNewVersion, 30000)) << bench.Log();
  const std::string texts = Texts(kNewVersion);
  EXPECT_NE(texts.find("ZIR 9.9.9"), std::string::npos) << texts;
  const std::string buttons = bench.Robot({"msgbox-buttons", "--class", kNewVersion}).out;
  EXPECT_NE(buttons.find("Перейти и скачать"), std::string::npos) << buttons;
  // This build names no download page: the window says so instead of offering to go there.
  EXPECT_NE(texts.find("Адрес страницы в этой сборке программы не задан."), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Перейти на страницу загрузки"), std::string::npos) << texts;

  // The request, byte for byte: the user id made at start-up and the version the log names.
  const std::string userId = bench.RegQuery("HKCU\\Software\\ZIR-Team\\ZIR", "UserID");
  EXPECT_EQ(userId.size(), 36u) << userId;
  const std::string log = bench.Log();
  const size_t v = log.find("Start: ZIRMgr ") + 14;
  const std::string version = log.substr(v, log.find(' ', v) - v);
  EXPECT_EQ(WineBench::ReadFile(RequestFile()),
            "GET http://127.0.0.1:" + port + "/get-version.php?id=" + userId + "&ver=" + version +
                " HTTP/1.1\r\nUser-Agent: KOL-HTTP\r\nHost: 127.0.0.1:" + port + "\r\n\r\n");
  EXPECT_NE(IniValue("LastSuccessCheckDate"), "");
  EXPECT_NE(log.find("Updates: проверка обновлений. Отправлен запрос"), std::string::npos) << log;

  // "Отмена" (Esc's button) only hides the window.
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "2", "--class", kNewVersion}).exitCode, 0);
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", kNewVersion, "--visible", "--timeout", "10000"}).exitCode, 0);
  CloseManager(pid);
}

TEST_F(MaintenanceE2E, OwnVersionIsUpToDateAndAnHtmlPageIsAFailure) {
  struct Case { const char* mode; bool dated; } cases[] = {{"own", true}, {"html", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ManagerIni(StartServer(c.mode));
    pid_t pid = Manager();
    ASSERT_TRUE(bench.WaitLog(kClosed, 30000)) << bench.Log();
    EXPECT_FALSE(Visible(kNewVersion, 0));
    EXPECT_EQ(IniValue("LastSuccessCheckDate") != "", c.dated) << ManagerIniText();
    CloseManager(pid);
  }
}

TEST_F(MaintenanceE2E, AStallingServerDoesNotHoldTheManager) {
  ManagerIni(StartServer("stall"));
  pid_t pid = Manager();  // start-up ends while the server holds the reply back
  ASSERT_TRUE(bench.WaitFor([&] { return WineBench::Exists(RequestFile()); }, 20000));
  // Form1 answers at once while the connection hangs.
  EXPECT_EQ(bench.Robot({"send", "0", "0", "0", "--class", kForm1}, 5000).exitCode, 0);
  EXPECT_EQ(bench.Log().find(kClosed), std::string::npos);
  // The server gives up after 10 s: the check ends as a failure, nothing dated.
  ASSERT_TRUE(bench.WaitLog(kClosed, 40000)) << bench.Log();
  EXPECT_EQ(IniValue("LastSuccessCheckDate"), "");
  CloseManager(pid);
}

TEST_F(MaintenanceE2E, AnnouncementFollowsItsDates) {
  // TEST CHANNEL: the manager's wall clock is moved into the campaign (ZIR_TEST_LOCAL_TIME).
  setenv("ZIR_TEST_HOOKS", "1", 1);
  struct Case { const char* now; bool shown; } cases[] = {
      {"2015-08-12 12:00:00", true},   // first time within the campaign
      {"2015-08-15 12:00:00", false},  // within the week
      {"2015-08-19 12:30:00", true},   // a week and a bit later
      {"2015-08-25 12:00:00", false},  // the campaign is over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    setenv("ZIR_TEST_LOCAL_TIME", c.now, 1);
    const std::string port = StartServer("own");
    if (!WineBench::Exists(bench.SettingsRoot() + "Settings/ZIRMgr.ini")) ManagerIni(port);
    else WineBench::WriteFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini",
                              ReplaceAll(ManagerIniText(), "UpdateHost=127.0.0.1:" + IniValue("UpdateHost").substr(10),
                                         "UpdateHost=127.0.0.1:" + port));
    pid_t pid = Manager();
    ASSERT_TRUE(bench.WaitLog(kClosed, 30000)) << bench.Log();
    EXPECT_EQ(Visible(kAnnouncement, c.shown ? 15000 : 2000), c.shown);
    if (c.shown) {
      EXPECT_NE(Texts(kAnnouncement).find("Менее двух недель остается, чтобы поддержать"), std::string::npos);
      EXPECT_NE(IniValue("LastIndieWndShowDate"), "");
    }
    CloseManager(pid);
  }
}

TEST_F(MaintenanceE2E, PlayersAvisynthIsFoundLoggedAndABrokenOneIsShown) {
  setenv("ZIR_TEST_HOOKS", "1", 1);
  bench.RegAdd("HKCU\\Software\\GNU\\ffdshow\\default", "dropOnDelay", "REG_DWORD", "1");  // an installed ffdshow
  ManagerIni(StartServer("own"));
  // A player in a folder of its own, with a loadable library named avisynth.dll beside it.
  const std::string folder = tmp + "/player";
  bench.Run({"mkdir", "-p", folder});
  bench.Run({"cp", bench.TestBin() + "/ffdemu.exe", folder + "/ffdemu.exe"});
  bench.Run({"cp", bench.Dist() + "/zirassist.dll", folder + "/avisynth.dll"});
  const std::string dll = WineBench::ReadFile(folder + "/avisynth.dll");
  const std::string crc = CrcHex(Crc32(dll.data(), dll.size()));
  pid_t pid = Manager();
  std::string journal = Emulator("good", {}, folder + "/ffdemu.exe");
  // The player's folder as its process reports it, letter case aside.
  const std::string found = ToLowerUtf8("(CRC32:" + crc + ") из " + WineBench::WinPath(folder) + "\\");
  ASSERT_TRUE(bench.WaitFor([&] { return ToLowerUtf8(bench.Log()).find(found) != std::string::npos; }, 30000))
      << bench.Log();
  EXPECT_NE(bench.Log().find("используется avisynth.dll: "), std::string::npos);
  EXPECT_FALSE(WasShown(journal, "loading fail"));
  bench.Robot({"emu", "close", "--pid", EmuPid(journal)});
  CloseManager(pid);

  // Not a PE file: the load fails and the decoder shows it.
  WineBench::WriteFile(folder + "/avisynth.dll", "MZ this is not a library");
  pid = Manager();
  journal = Emulator("broken", {}, folder + "/ffdemu.exe");
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(journal, "avisynth.dll loading fail"); }, 30000)) << bench.Log();
  EXPECT_NE(bench.Log().find("avisynth.dll loading fail"), std::string::npos);
  bench.Robot({"emu", "close", "--pid", EmuPid(journal)});
  CloseManager(pid);
}

TEST_F(MaintenanceE2E, AutorunOnAndOffShowInTheRegistry) {
  setenv("ZIR_TEST_HOOKS", "1", 1);
  const std::string run = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  bench.RegDelete(run, "ZIRMgr");
  ManagerIni(StartServer("own"));
  pid_t pid = Manager();
  auto cmd = [&](const std::string& c) {
    return Trim(bench.Robot({"emu", "autorun", c.substr(0, 1), c.substr(2, 1), "--class", kForm1}).out);
  };
  EXPECT_EQ(cmd("0 0"), "ok 0");
  EXPECT_EQ(bench.RegQuery(run, "ZIRMgr"), "");  // start-up only looked
  EXPECT_EQ(cmd("1 1"), "ok 1");
  const std::string value = bench.RegQuery(run, "ZIRMgr");
  EXPECT_EQ(value.front(), '"');
  EXPECT_NE(value.find("ZIRMgr.exe\""), std::string::npos) << value;
  EXPECT_EQ(cmd("0 1"), "ok 0");
  EXPECT_EQ(bench.RegQuery(run, "ZIRMgr"), "");
  CloseManager(pid);
}

// A server that holds the check open or answers with something that is no current version: the check ends
// within its time limit (15 s) or at once, shows no new-version window and dates nothing.
TEST_F(MaintenanceE2E, ServersThatHoldOrMisleadTheCheckAreGivenUp) {
  struct Case { const char* mode; const char* logged; int withinMs; } cases[] = {
      {"silent", "Updates: ошибка сервер не ответил за отведенное время", 25000},
      {"trickle", "Updates: ошибка сервер не ответил за отведенное время", 25000},
      {"redirect", "Updates: ответ сервера не принят: status 302", 10000},
      {"past-length", "Updates: соединение закрыто", 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ManagerIni(StartServer(c.mode));
    pid_t pid = Manager();
    ASSERT_TRUE(bench.WaitFor([&] { return WineBench::Exists(RequestFile()); }, 30000)) << bench.Log();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(bench.WaitLog(c.logged, c.withinMs)) << bench.Log();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    std::printf("[ measure ] %s: the check ended %lld ms after the request\n", c.mode, static_cast<long long>(ms.count()));
    EXPECT_FALSE(Visible(kNewVersion, 2000));
    EXPECT_EQ(IniValue("LastSuccessCheckDate"), "");
    CloseManager(pid);
    StopServer();
  }
}

// Without UpdateHost this build has no update server: nothing is asked, and the log says so once.
TEST_F(MaintenanceE2E, ABuildWithoutAnUpdateServerSendsNothing) {
  StartServer("9.9.9");  // listening, but named nowhere
  const std::string dir = bench.SettingsRoot() + "Settings/";
  bench.Run({"mkdir", "-p", dir});
  WineBench::WriteFile(dir + "ZIRMgr.ini", ReplaceAll(WineBench::ReadFile(bench.Dist() + "/Resources/Settings/ZIRMgr.ini"),
                                                      "Silent=0", "Silent=1"));
  pid_t pid = Manager();
  const char kLine[] = "Updates: сервер обновлений не задан, запрос не отправлен";
  ASSERT_TRUE(bench.WaitLog(kLine, 30000)) << bench.Log();
  const std::string log = bench.Log();
  EXPECT_EQ(log.find(kLine), log.rfind(kLine));
  EXPECT_EQ(log.find("Отправлен запрос"), std::string::npos) << log;
  EXPECT_FALSE(WineBench::Exists(RequestFile()));
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
