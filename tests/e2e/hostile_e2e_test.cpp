// A hostile decoder and damaged files under Wine: the real ZIRMgr.exe against settings files saved in
// Unicode or made read-only, a settings root that cannot be created, and decoder emulators that lie about
// the video's size and rate.
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

#include "common/codepage.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

std::string Utf16File(const std::string& utf8) { return "\xFF\xFE" + Utf8ToUtf16Le(utf8); }

class HostileE2E : public PlaybackE2E {
 protected:
  std::string SettingsDir() {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    bench.Run({"mkdir", "-p", dir});
    return dir;
  }
  void CloseEmulator(const std::string& journal) { bench.Robot({"emu", "close", "--pid", EmuPid(journal)}); }
};

TEST_F(HostileE2E, UnicodeSettingsFilesAreHonouredAndWrittenBackInUnicode) {
  const std::string dir = SettingsDir();
  const std::string settings = "; Notepad, \"Unicode\"\r\n[main]\r\nAutoCrop=0\r\nLNGFile=English\r\n";
  const std::string manager = "; мои настройки\r\n[main]\r\nSilent=1\r\nBlackListApps=BadPlayer.exe;Other.exe\r\n";
  WineBench::WriteFile(dir + "settings.ini", Utf16File(settings));
  WineBench::WriteFile(dir + "ZIRMgr.ini", Utf16File(manager));
  bench.Run({"mkdir", "-p", tmp + "/bad"});
  bench.Run({"cp", bench.TestBin() + "/ffdemu.exe", tmp + "/bad/BadPlayer.exe"});

  pid_t pid = Manager({}, "Start: ready to work");
  EXPECT_NE(bench.Log().find("Start: load language file - English"), std::string::npos) << bench.Log();
  const std::string j = Emulator("bad", {}, tmp + "/bad/BadPlayer.exe");
  EXPECT_TRUE(bench.WaitLog("AppName: BadPlayer.exe PID: " + EmuPid(j), 10000)) << bench.Log();
  EXPECT_NE(bench.Log().find("Black-listed application"), std::string::npos) << bench.Log();
  CloseManager(pid);

  // Both files are still UTF-16 through and through: the start-up write added its key inside [main].
  for (const char* name : {"settings.ini", "ZIRMgr.ini"}) {
    SCOPED_TRACE(name);
    const std::string bytes = WineBench::ReadFile(dir + name);
    ASSERT_TRUE(StartsWith(bytes, "\xFF\xFE"));
    const std::string text = Utf16LeToUtf8(bytes.substr(2), false);
    EXPECT_EQ(Utf16File(text), bytes);
    EXPECT_EQ(Count(text, "[main]"), 1u) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos) << text;
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n"));
  }
  const std::string mgr = Utf16LeToUtf8(WineBench::ReadFile(dir + "ZIRMgr.ini").substr(2), false);
  EXPECT_TRUE(StartsWith(mgr, manager)) << mgr;
  EXPECT_NE(mgr.find("\r\nTimer=ON\r\n"), std::string::npos) << mgr;
  const std::string set = Utf16LeToUtf8(WineBench::ReadFile(dir + "settings.ini").substr(2), false);
  EXPECT_NE(set.find("\r\nLNGFile=English\r\n"), std::string::npos) << set;
}

TEST_F(HostileE2E, ReadOnlyManagerIniIsKeptAndTheRefusalLoggedOnce) {
  const std::string path = SettingsDir() + "ZIRMgr.ini";
  const std::string mine = "[main]\r\nSilent=1\r\nScaleFactor=100\r\n";
  WineBench::WriteFile(path, mine);
  chmod(path.c_str(), 0444);  // Wine shows a file without write permission as read-only
  pid_t pid = Manager();
  CloseManager(pid);
  EXPECT_EQ(WineBench::ReadFile(path), mine);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  const std::string log = bench.Log();
  EXPECT_EQ(Count(log, "Файл настроек доступен только для чтения, изменения в него не записываются: "), 1u) << log;
  EXPECT_NE(log.find("ZIRMgr.ini\r\n"), std::string::npos) << log;
}

TEST_F(HostileE2E, CopyProfilesAndExitFailsWithANonZeroCodeWhenTheSettingsRootCannotBeMade) {
  // A file where the settings root should be: the folder cannot be created.
  std::string root = bench.SettingsRoot();
  root.pop_back();
  bench.Run({"mkdir", "-p", bench.RoamingAppData()});
  WineBench::WriteFile(root, "in the way");
  pid_t pid = bench.StartManager({"/CopyProfilesAndExit"});
  RunResult text = bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "30000"});
  EXPECT_NE(text.out.find("Cannot create folder "), std::string::npos) << text.out;
  // The OK button (IDOK); its caption follows the system's language.
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);
  EXPECT_EQ(bench.WaitExit(pid, 20000), 1);
  EXPECT_EQ(WineBench::ReadFile(root), "in the way");
}

TEST_F(HostileE2E, AbsurdSizesAndRatesAreRetriedAndNeverPublished) {
  Settings("");
  pid_t pid = Manager();
  struct Case {
    std::vector<std::string> args;
    std::string logged;
    std::string never;  // what MediaInfo.ini must never hold
  };
  const Case cases[] = {
      {{"--grab-claims", "2147483647x2147483647"}, "frame size 2147483647x2147483647 outside 16..16384 pixels",
       "Xish=2147483647"},
      {{"--grab-claims", "100000x720", "--grab-truncate", "54"}, "frame size 100000x720 outside 16..16384 pixels",
       "Xish=100000"},
      {{"--rate-reply", "2147483647"}, "frame rate 2147483.647 outside 1..1000 fps", "FPS=2147483"},
      {{"--rate-reply", "-23976"}, "frame rate -23.976 outside 1..1000 fps", "FPS=-"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    std::vector<std::string> args = {"--size", "1280x720", "--rate", "23.976"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string j = Emulator("liar" + std::to_string(n++), args);
    const std::string line = "GetDimensionAndFPS_Grab: " + c.logged;
    // A failed measurement is retried on the next tick of the waiting timer, and fails again.
    EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), line) >= 2; }, 20000)) << bench.Log();
    const std::string log = bench.Log();
    EXPECT_NE(log.find(line + ", measurement failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("GetDimensionAndFPS_Grab result:"), std::string::npos) << log;
    EXPECT_EQ(log.find("===== Воспроизведение"), std::string::npos) << log;
    EXPECT_EQ(MediaInfo().find(c.never), std::string::npos) << MediaInfo();
    CloseEmulator(j);
    ASSERT_TRUE(bench.WaitFor([&] { return Has(j, "event", "what", "exit"); }, 10000));
  }
  // An honest decoder afterwards is measured and published as usual.
  Emulator("honest", {"--size", "1280x720", "--rate", "23.976"});
  ASSERT_TRUE(bench.WaitLog("GetDimensionAndFPS_Grab result: 1280x720 23.976", 20000)) << bench.Log();
  ASSERT_TRUE(bench.WaitFor([&] { return MediaInfo().find("Xish=1280") != std::string::npos; }, 20000));
  EXPECT_NE(MediaInfo().find("FPS=23.976"), std::string::npos) << MediaInfo();
  CloseManager(pid);
}


// The resident memory of a Linux process in kB (0 when it is gone).
long ResidentKb(pid_t pid) {
  const std::string status = WineBench::ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

TEST_F(HostileE2E, OversizedTextRepliesGiveTheWindowUpOnceAndTheManagerStillEnds) {
  Settings("");
  pid_t pid = Manager();
  const long startKb = ResidentKb(pid);
  const std::string j = Emulator("flood", {"--size", "1280x720", "--rate", "23.976", "--text-reply-bytes", "2097152"});
  const std::string gaveUp = "Окно ffdshow не отвечает";
  ASSERT_TRUE(bench.WaitLog(gaveUp, 30000)) << bench.Log();
  // The decoder journals its reply once its own send of it has ended.
  EXPECT_TRUE(bench.WaitFor(
      [&] { return Has(j, "copydata", "oversized", "2097152") || Has(j, "msg22", "oversized", "2097152"); }, 10000));
  // Some seconds with the decoder still there: it is passed by, not set up again and again.
  bench.WaitFor([] { return false; }, 8000);
  const std::string log = bench.Log();
  const long afterKb = ResidentKb(pid);
  std::cout << "[ hostile ] manager resident memory: " << startKb << " kB at start, " << afterKb
            << " kB after the oversized replies\n";
  RecordProperty("start_kb", static_cast<int>(startKb));
  RecordProperty("after_kb", static_cast<int>(afterKb));
  EXPECT_EQ(Count(log, gaveUp), 1u) << log;
  EXPECT_NE(log.find("; the window is not asked again while it exists"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "===== Обнаружено воспроизведение через ffdShow"), 1u) << log;
  EXPECT_EQ(log.find("ZIRMgr play "), std::string::npos) << log;  // nothing run for a decoder that failed
  EXPECT_LT(afterKb - startKb, 8 * 1024) << "from " << startKb << " kB to " << afterKb << " kB";
  CloseManager(pid);
  // The instance mutex went with the process: a second start comes up and ends as well.
  pid_t again = Manager();
  CloseManager(again);
}

// chattr +i for the life of a scenario: as root, chmod does not stop Wine from writing.
class Immutable {
 public:
  explicit Immutable(WineBench& bench, std::string path) : bench_(bench), path_(std::move(path)) {
    ok_ = bench_.Run({"chattr", "+i", path_}).exitCode == 0;
  }
  ~Immutable() { bench_.Run({"chattr", "-i", path_}); }
  bool Ok() const { return ok_; }

 private:
  WineBench& bench_;
  std::string path_;
  bool ok_ = false;
};

TEST_F(HostileE2E, AMediaInfoWriteThatFailsFailsTheVideoInRedAndRunsNoPlayCommand) {
  Settings("");
  pid_t pid = Manager();
  const std::string earlier = Emulator("earlier", {"--file", "C:\\Videos\\earlier.mkv", "--size", "1280x720"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 30000)) << bench.Log();
  const std::string before = MediaInfo();
  ASSERT_NE(before.find("FileName=earlier.mkv"), std::string::npos) << before;
  CloseEmulator(earlier);
  ASSERT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), "===== Ожидание появления ffdshow video") >= 2; }, 20000));

  Immutable frozen(bench, bench.SettingsRoot() + "Settings");
  ASSERT_TRUE(frozen.Ok());
  const std::string j = Emulator("next", {"--file", "C:\\Videos\\next.mkv", "--size", "1920x1080", "--rate", "25"});
  const std::string line = "T1T: Не удалось записать файл C:\\users\\";
  ASSERT_TRUE(bench.WaitLog(line, 30000)) << bench.Log();
  bench.WaitFor([] { return false; }, 3000);  // the next ticks of the waiting timer: not tried again
  const std::string log = bench.Log();
  const size_t at = log.find(line);
  const std::string failure = log.substr(at, log.find("\r\n", at) - at);
  EXPECT_NE(failure.find("\\Settings\\MediaInfo.ini: "), std::string::npos) << failure;
  EXPECT_GT(failure.size(), failure.find("MediaInfo.ini: ") + 16) << "no reason: " << failure;
  EXPECT_EQ(Count(log, line), 1u) << log;
  EXPECT_EQ(Count(log, "ZIRMgr play "), 1u) << log;  // the earlier film's only
  EXPECT_EQ(Count(log, "===== Воспроизведение"), 1u) << log;
  EXPECT_EQ(MediaInfo(), before);
  EXPECT_TRUE(WasShown(j, "color=#FF0000")) << "no red text on screen";
  CloseManager(pid);
}

TEST_F(HostileE2E, AGrabThatNeverComesIsAskedForAgainBeforeItFails) {
  Settings("");
  pid_t pid = Manager();
  const std::string j = Emulator("nograb", {"--grab-never"});
  const std::string line = "GetDimensionAndFPS_Grab: no frame grab after ";
  ASSERT_TRUE(bench.WaitLog(line, 40000)) << bench.Log();
  const std::string log = bench.Log();
  const int resends = std::atoi(log.c_str() + log.find(line) + line.size());
  // Eleven resends, one each half second, fit the 8 s the grab is given with room to spare.
  EXPECT_EQ(resends, 11) << log;
  // The decoder saw the first request and each resend before the manager gave up.
  int grabs = 0;
  for (const auto& e : Journal(j))
    if (e.kind == "remote" && e.Get("name") == "grab" && e.Get("result") == "withheld") ++grabs;
  EXPECT_GE(grabs, resends + 1);
  EXPECT_EQ(log.find("===== Воспроизведение"), std::string::npos) << log;
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
