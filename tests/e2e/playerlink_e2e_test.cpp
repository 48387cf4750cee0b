// The player link under Wine: the real ZIRMgr.exe, ffdshow's registry keys and decoder emulators.
//
// The player search belongs to the watcher's timer; these scenarios drive it through the manager's test
// channel (environment ZIR_TEST_HOOKS=1: WM_COPYDATA commands to the main window, sent by zirrobot's
// "emu" command with --class ZIRMgrForm1).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/text.h"
#include "emulator/model/journal.h"
#include "playback_fixture.h"
#include "wine_bench.h"

namespace zir::e2e {
namespace {

const char kDecKey[] = "HKCU\\Software\\GNU\\ffdshow\\default";
const char kBaseKey[] = "HKCU\\Software\\GNU\\ffdshow";
const char kRawKey[] = "HKCU\\Software\\GNU\\ffdshow_raw\\default";

class PlayerLinkE2E : public EmulatorE2E {
 protected:
  void SetUp() override {
    EmulatorE2E::SetUp();
    setenv("ZIR_TEST_HOOKS", "1", 1);
  }

  // ffdshow's user key as an installed ffdshow leaves it.
  void FfdshowKey() { bench.RegAdd(kDecKey, "dropOnDelay", "REG_DWORD", "1"); }
  // ZIRMgr.ini in the settings root before the first start (seeding keeps an existing file).
  void ManagerIni(const std::string& lines) {
    bench.Run({"mkdir", "-p", bench.SettingsRoot() + "Settings"});
    WineBench::WriteFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini", "[main]\r\n" + lines);
  }
  // A command to the manager's test channel; its answer.
  std::string Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), "emu");
    args.push_back("--class");
    args.push_back("ZIRMgrForm1");
    RunResult r = bench.Robot(args);
    return Trim(r.out);
  }
  // An argument file for non-ASCII text.
  std::string ArgFile(const std::string& name, const std::string& text) {
    WineBench::WriteFile(tmp + "/" + name, text + "\n");
    return "@" + WineBench::WinPath(tmp + "/" + name);
  }
  std::string CopyOfEmulator(const std::string& dir, const std::string& name) {
    bench.Run({"mkdir", "-p", tmp + "/" + dir});
    const std::string path = tmp + "/" + dir + "/" + name;
    bench.Run({"cp", bench.TestBin() + "/ffdemu.exe", path});
    return path;
  }
  // The copy-data records of one kind that carried `text` (the watcher sends texts of its own meanwhile).
  std::vector<emu::JournalEntry> CopyData(const std::string& journal, const std::string& name,
                                          const std::string& text) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "copydata" && e.Get("name") == name && e.Get("text") == text) out.push_back(e);
    return out;
  }
};

TEST_F(PlayerLinkE2E, StartUpWritesTheManagersValuesAndExitRestoresTheUsers) {
  bench.RegAdd(kDecKey, "dropOnDelay", "REG_DWORD", "1");
  bench.RegAdd(kDecKey, "isAvisynth", "REG_DWORD", "1");
  bench.RegAdd(kDecKey, "grabPath", "REG_SZ", "D:\\grabs\\");
  // A wrapper left behind by a manager that did not end in order.
  // Quotes do not survive Wine's command line: the script comes from a registry file.
  WineBench::WriteFile(tmp + "/script.reg",
                       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\GNU\\ffdshow\\default]\r\n"
                       "\"AvisynthScript\"=\"global zirpath=\\\"C:\\\\ZIR\\\\\\\" import(zirpath+\\\"AVS\\\\ffdshow.avs\\\")\"\r\n");
  bench.Wine({"reg", "import", WineBench::WinPath(tmp + "/script.reg")});
  ASSERT_NE(bench.RegQuery(kDecKey, "AvisynthScript").find("zirpath+\"AVS\\ffdshow.avs\""), std::string::npos);
  bench.RegAdd(kDecKey, "avisynthScriptMULTI_SZ", "REG_MULTI_SZ", "import\\0x");
  bench.RegAdd(kRawKey, "dropOnDelay", "REG_DWORD", "1");
  bench.RegAdd(kRawKey, "grabPath", "REG_SZ", "E:\\raw\\");
  pid_t pid = Manager();
  EXPECT_EQ(bench.RegQuery(kBaseKey, "isRemote"), "0x1");
  EXPECT_EQ(bench.RegQuery(kBaseKey, "rawv"), "0x1");
  EXPECT_EQ(bench.RegQueryType(kBaseKey, "remoteMessageMode"), "");  // taken from ffdshow, not written
  EXPECT_EQ(bench.RegQuery(kDecKey, "dropOnDelay"), "0x0");
  EXPECT_EQ(bench.RegQuery(kRawKey, "dropOnDelay"), "0x0");
  const std::string grab = bench.RegQuery(kDecKey, "grabPath");
  EXPECT_TRUE(StartsWith(grab, "C:\\users\\") && EndsWith(grab, "\\AppData\\Roaming\\ZIR 3.1\\temp\\")) << grab;
  EXPECT_EQ(bench.RegQuery(kRawKey, "grabPath"), grab);

  CloseManager(pid);
  EXPECT_EQ(bench.RegQuery(kDecKey, "dropOnDelay"), "0x1");
  EXPECT_EQ(bench.RegQuery(kDecKey, "grabPath"), "D:\\grabs\\");
  EXPECT_EQ(bench.RegQuery(kRawKey, "dropOnDelay"), "0x1");
  EXPECT_EQ(bench.RegQuery(kRawKey, "grabPath"), "E:\\raw\\");
  // The manager's own wrapper is not the user's script: it is gone, and AviSynth is off.
  EXPECT_EQ(bench.RegQueryType(kDecKey, "AvisynthScript"), "REG_SZ");
  EXPECT_EQ(bench.RegQuery(kDecKey, "AvisynthScript"), "");
  EXPECT_EQ(bench.RegQuery(kDecKey, "isAvisynth"), "0x0");
  EXPECT_EQ(bench.RegQueryType(kDecKey, "avisynthScriptMULTI_SZ"), "REG_MULTI_SZ");
}

TEST_F(PlayerLinkE2E, MessageModeAndRawFlagFollowTheManagersSettings) {
  FfdshowKey();
  ManagerIni("FFDMsgFromReg=0\r\nffdRemoteMsg=0\r\nforceRAWinDecoder=0\r\n");
  pid_t pid = Manager();
  EXPECT_EQ(bench.RegQuery(kBaseKey, "remoteMessageMode"), "0x0");
  EXPECT_EQ(bench.RegQueryType(kBaseKey, "rawv"), "");
  const std::string registered = Cmd({"message"});
  CloseManager(pid);

  ManagerIni("FFDMsgFromReg=0\r\nffdRemoteMsg=32786\r\n");
  pid = Manager();
  EXPECT_EQ(bench.RegQuery(kBaseKey, "remoteMessageMode"), "0x1");
  EXPECT_EQ(bench.RegQuery(kBaseKey, "rawv"), "0x1");
  EXPECT_EQ(Cmd({"message"}), "ok 32786");
  EXPECT_NE(registered, "ok 32786");
  // ffdshow builds its window on the same number, and the manager reaches it.
  const std::string j = Emulator("user-msg", {}, "ffdemu.exe");
  bool userMode = false;
  for (const auto& e : Journal(j))
    if (e.Get("what") == "remote-window" && e.Get("msg") == "32786" && e.Get("mode") == "user") userMode = true;
  EXPECT_TRUE(userMode);
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok found ")) << bench.Log();
  EXPECT_EQ(Cmd({"get", "7"}), "ok 513");
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, SearchTakesALoneWindowAndPrefersThePlayingDecoder) {
  FfdshowKey();
  pid_t pid = Manager();
  const std::string lone = Emulator("lone", {"--paused", "--kind", "0"}, "ffdemu.exe");
  const std::string lonePid = EmuPid(lone);
  std::string answer = Cmd({"search"});
  EXPECT_TRUE(StartsWith(answer, "ok found ") && EndsWith(answer, " " + lonePid + " ffdemu.exe")) << answer;
  EXPECT_NE(bench.Log().find("===== Обнаружено воспроизведение через ffdShow. AppName: ffdemu.exe, PID: " + lonePid +
                             ", поддерживает 4GB RAM"),
            std::string::npos)
      << bench.Log();

  const std::string paused = Emulator("paused", {"--paused"}, "ffdemu.exe");
  const std::string playing = Emulator("playing", {"--playing"}, "ffdemu2gb.exe");
  const std::string playingPid = EmuPid(playing);
  answer = Cmd({"search"});
  EXPECT_TRUE(StartsWith(answer, "ok found ") && EndsWith(answer, " " + playingPid + " ffdemu2gb.exe")) << answer;
  EXPECT_NE(bench.Log().find("===== Обнаружено воспроизведение через ffdShow. AppName: ffdemu2gb.exe, PID: " +
                             playingPid + ", поддерживает 2GB RAM ONLY. Примените к приложению плеера \"4GB Patch\""),
            std::string::npos)
      << bench.Log();
  // Every decoder had its AviSynth filter switched off during the search.
  for (const auto& j : {lone, paused, playing}) {
    bool off = false;
    for (const auto& e : Journal(j))
      if (e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == "1251" && e.Get("arg") == "0") off = true;
    EXPECT_TRUE(off) << j;
  }
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, BlackListedPlayerIsRefusedAndLoggedOnceButNotInOtherLetterCase) {
  FfdshowKey();
  ManagerIni("BlackListApps=BadPlayer.exe;Other.exe\r\n");
  const std::string bad = CopyOfEmulator("a", "BadPlayer.exe");
  const std::string lower = CopyOfEmulator("b", "badplayer.exe");
  pid_t pid = Manager();
  const std::string j = Emulator("bad", {}, bad);
  const std::string badPid = EmuPid(j);
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok none ")) << bench.Log();
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok none "));
  EXPECT_EQ(Count(bench.Log(), "===== Приложение из черного списка. AppName: BadPlayer.exe PID: " + badPid), 1u)
      << bench.Log();
  bench.Robot({"emu", "close", "--pid", badPid});

  const std::string j2 = Emulator("lower", {}, lower);
  const std::string answer = Cmd({"search"});
  EXPECT_TRUE(StartsWith(answer, "ok found ") && EndsWith(answer, " " + EmuPid(j2) + " badplayer.exe")) << answer;
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, SixtyFourBitPlayerIsRefusedUnlessX64Mode) {
  FfdshowKey();
  const std::string player = CopyOfEmulator("p64", "player64.exe");
  pid_t pid = Manager();
  const std::string j = Emulator("p64", {"--mark-x64"}, player);
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok refused64 ")) << bench.Log();
  EXPECT_NE(bench.Log().find("x64 applications is not supported"), std::string::npos);
  CloseManager(pid);

  pid = Manager({"/x64"});
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok found ")) << bench.Log();
  EXPECT_EQ(bench.Log().find("x64 applications is not supported"), std::string::npos);
  EXPECT_NE(bench.Log().find("AppName: player64.exe, PID: " + EmuPid(j)), std::string::npos) << bench.Log();
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, CyrillicTextReachesTheDecoderAsUtf16OrAsEightBitBytes) {
  FfdshowKey();
  // The watcher would set the emulator up by itself meanwhile, and its encoding probe sets the text
  // encoding flag and puts texts of its own between these commands: on a slow machine its set-up overlaps
  // them. A start delay of a day keeps it out.
  ManagerIni("Silent=1\r\nDelayOnPlayStart=86400000\r\n");
  pid_t pid = Manager();
  const std::string text = ArgFile("text.txt", "Тест");
  // A text parameter of its own, so that the watcher's script texts do not mix in.
  const std::string wide = Emulator("utf16", {}, "ffdemu.exe");
  ASSERT_TRUE(StartsWith(Cmd({"search"}), "ok found "));
  EXPECT_EQ(Cmd({"puttext", "4000", text}), "ok 1");
  EXPECT_EQ(Cmd({"showtext", "10", "20", "50", text}), "ok 1");
  const auto put = CopyData(wide, "puttext", "Тест");
  const auto shown = CopyData(wide, "showtext", "Тест");
  ASSERT_EQ(put.size(), 1u);
  ASSERT_EQ(shown.size(), 1u);
  // Т is U+0422: 0x22 0x04; the text ends in a two-byte zero.
  EXPECT_EQ(put[0].Get("raw"), "22043504410442040000");
  EXPECT_EQ(shown[0].Get("raw"), "22043504410442040000");
  EXPECT_EQ(shown[0].Get("x") + " " + shown[0].Get("y") + " " + shown[0].Get("frames"), "10 20 50");
  // The answer comes back by WM_COPYDATA while the request waits.
  EXPECT_EQ(Cmd({"gettext", "4000"}), "ok Тест");
  bench.Robot({"emu", "close", "--pid", EmuPid(wide)});

  const std::string narrow = Emulator("ansi", {"--text", "ansi"}, "ffdemu.exe");
  ASSERT_TRUE(StartsWith(Cmd({"search"}), "ok found "));
  EXPECT_EQ(Cmd({"text8bit", "1"}), "ok 1");
  EXPECT_EQ(Cmd({"puttext", "4000", text}), "ok 1");
  const auto put8 = CopyData(narrow, "puttext", "Тест");
  ASSERT_EQ(put8.size(), 1u);
  EXPECT_EQ(put8[0].Get("raw"), "D2E5F1F200");
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, HungPlayerCostsOneTimeOutAndIsDropped) {
  FfdshowKey();
  pid_t pid = Manager();
  pid_t player = 0;
  Emulator("hung", {}, "ffdemu.exe", &player);
  ASSERT_TRUE(StartsWith(Cmd({"search"}), "ok found "));
  kill(player, SIGSTOP);  // the player's GUI thread stands still
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(Cmd({"get", "7"}), "ok 0");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 4900);  // the robot itself gives up after 5 s
  EXPECT_NE(bench.Log().find("Окно ffdshow не отвечает"), std::string::npos) << bench.Log();
  // The window counts as dead: nothing more is sent to it, and the next search passes it by.
  EXPECT_EQ(Cmd({"get", "7"}), "ok 0");
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok none ")) << bench.Log();
  EXPECT_EQ(Count(bench.Log(), "Окно ffdshow не отвечает"), 1u) << bench.Log();
  kill(player, SIGCONT);
  // It answers again, but a window that failed is passed by for its pause (30 s) before it is tried again.
  EXPECT_TRUE(StartsWith(Cmd({"search"}), "ok none ")) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return StartsWith(Cmd({"search"}), "ok found "); }, 45000, 2000)) << bench.Log();
  EXPECT_EQ(Count(bench.Log(), "Окно ffdshow не отвечает"), 1u) << bench.Log();
  CloseManager(pid);
}

TEST_F(PlayerLinkE2E, LogOffRestoresTheUsersValues) {
  FfdshowKey();
  pid_t pid = Manager();
  EXPECT_EQ(bench.RegQuery(kDecKey, "dropOnDelay"), "0x0");
  // WM_ENDSESSION (0x16) with wParam 1: the session ends.
  EXPECT_EQ(bench.Robot({"send", "0x16", "1", "0", "--class", "ZIRMgrApplet"}).exitCode, 0);
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
  EXPECT_EQ(bench.RegQuery(kDecKey, "dropOnDelay"), "0x1");
  EXPECT_EQ(bench.RegQueryType(kDecKey, "grabPath"), "");  // the user had none
}

TEST_F(PlayerLinkE2E, FfdshowVersionComesFromTheInstalledFilter) {
  FfdshowKey();
  pid_t pid = Manager();
  EXPECT_EQ(Cmd({"ffdversion"}), "ok");  // not installed: an empty text
  bench.Run({"mkdir", "-p", tmp + "/ffdshow"});
  // Any file with a version resource stands in for ffdshow.ax: the manager's own image is 3.1.0.1.
  bench.Run({"cp", bench.Dist() + "/ZIRMgr.exe", tmp + "/ffdshow/ffdshow.ax"});
  bench.RegAdd("HKLM\\SOFTWARE\\GNU\\ffdshow", "pth", "REG_SZ", WineBench::WinPath(tmp + "/ffdshow"));
  EXPECT_EQ(Cmd({"ffdversion"}), "ok 3.1.0.1");
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
