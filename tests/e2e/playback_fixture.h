// Fixtures for scenarios with decoder emulators beside the manager.
//   EmulatorE2E: a clean bench (no ffdshow keys), a temporary folder, emulators with journals.
//   PlaybackE2E: the same with an installed ffdshow's user key and a stand-in "play" command
//                (ZIRMgr.cmd in the program folder) that writes AVS\ffdShow.avs as the real scripts would.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "emulator/model/journal.h"
#include "wine_bench.h"

namespace zir::e2e {

class EmulatorE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!WineBench::Available(&why)) GTEST_SKIP() << why;
    bench.Reset();
    bench.RegDelete("HKCU\\Software\\GNU");
    bench.RegDelete("HKLM\\Software\\GNU");
    char tmpl[] = "/tmp/zir-e2e-XXXXXX";
    tmp = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!WineBench::Available(nullptr)) return;
    bench.Reset();
    bench.RegDelete("HKCU\\Software\\GNU");
    bench.RegDelete("HKLM\\Software\\GNU");
    bench.Run({"rm", "-rf", tmp});
  }

  // Starts the manager and waits for the end of its start-up.
  pid_t Manager(const std::vector<std::string>& args = {},
                const std::string& startedText = "Start: подготовка к работе завершена") {
    // The previous run's log would answer the wait at once.
    std::remove((bench.SettingsRoot() + "Logs/Log.txt").c_str());
    pid_t pid = bench.StartManager(args);
    EXPECT_TRUE(bench.WaitLog(startedText, 30000)) << bench.Log();
    return pid;
  }
  void CloseManager(pid_t pid) {
    bench.CloseManager();
    EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
  }

  std::vector<emu::JournalEntry> Journal(const std::string& path) {
    return emu::ParseJournal(WineBench::ReadFile(path));
  }
  // Starts an emulator (an exe in testbin or a Linux path) with its own journal and waits for its remote
  // window; returns the journal's path.
  std::string Emulator(const std::string& name, std::vector<std::string> args = {},
                       const std::string& exe = "ffdemu.exe", pid_t* unixPid = nullptr) {
    const std::string journal = tmp + "/" + name + ".journal";
    args.push_back("--journal");
    args.push_back(WineBench::WinPath(journal));
    const pid_t pid = bench.StartEmulator(args, exe);
    if (unixPid) *unixPid = pid;
    EXPECT_TRUE(bench.WaitFor(
        [&] {
          for (const auto& e : Journal(journal))
            if (e.Get("what") == "remote-window" && e.Get("state", "created") == "created") return true;
          return false;
        },
        20000))
        << name << " has no remote window";
    return journal;
  }
  // The emulator's Windows process id, from its journal.
  std::string EmuPid(const std::string& journal) {
    for (const auto& e : Journal(journal))
      if (e.Get("what") == "start") return e.Get("pid");
    return "";
  }
  bool Has(const std::string& journal, const std::string& kind, const std::string& key, const std::string& value) {
    for (const auto& e : Journal(journal))
      if (e.kind == kind && e.Get(key) == value) return true;
    return false;
  }
  // The on-screen texts the decoder was given, in order.
  std::vector<emu::JournalEntry> Shown(const std::string& journal) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "copydata" && e.Get("name") == "showtext") out.push_back(e);
    return out;
  }
  // Whether the decoder was given an on-screen text holding `fragment` ("color=#FF0000": the error colour).
  bool WasShown(const std::string& journal, const std::string& fragment) {
    for (const auto& e : Shown(journal))
      if (e.Get("text").find(fragment) != std::string::npos) return true;
    return false;
  }
  static size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  }

  WineBench bench;
  std::string tmp;
};

class PlaybackE2E : public EmulatorE2E {
 protected:
  void SetUp() override {
    EmulatorE2E::SetUp();
    if (IsSkipped()) return;
    bench.RegAdd("HKCU\\Software\\GNU\\ffdshow\\default", "dropOnDelay", "REG_DWORD", "1");  // an installed ffdshow
    shippedCommand_ = WineBench::ReadFile(bench.Dist() + "/ZIRMgr.cmd");
    PlayCommand("@echo off\r\necho ffdShow_source()>\"%~2AVS\\ffdShow.avs\"\r\n");
  }
  void TearDown() override {
    if (WineBench::Available(nullptr)) {
      if (shippedCommand_.empty()) std::remove((bench.Dist() + "/ZIRMgr.cmd").c_str());
      else WineBench::WriteFile(bench.Dist() + "/ZIRMgr.cmd", shippedCommand_);
    }
    EmulatorE2E::TearDown();
  }

  void PlayCommand(const std::string& text) { WineBench::WriteFile(bench.Dist() + "/ZIRMgr.cmd", text); }
  // The decoder's builds of a chain that imported the generated script, in order.
  std::vector<emu::JournalEntry> ScriptImports(const std::string& journal) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.Get("what") == "avs-chain" && ToLowerAscii(e.Get("import")).find("avs\\ffdshow.avs") != std::string::npos)
        out.push_back(e);
    return out;
  }
  emu::JournalEntry LastImport(const std::string& journal) {
    const std::vector<emu::JournalEntry> all = ScriptImports(journal);
    return all.empty() ? emu::JournalEntry{} : all.back();
  }
  // The published MediaInfo.ini, whole.
  std::string MediaInfo() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini"); }
  // One value of the published MediaInfo.ini; empty when the key is not there.
  std::string MediaInfo(const std::string& key) {
    const std::string ini = MediaInfo();
    const size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return Trim(ini.substr(from, ini.find_first_of("\r\n", from) - from));
  }
  // The output rates the decoder measured since its last build of the generated script.
  std::vector<emu::JournalEntry> RatesSinceLastImport(const std::string& journal) {
    std::vector<emu::JournalEntry> rates;
    for (const auto& e : Journal(journal)) {
      if (e.Get("what") == "avs-chain") rates.clear();
      if (e.Get("what") == "avs-rate") rates.push_back(e);
    }
    return rates;
  }
  // The tray's menu, opened by a right click on the icon as a user would.
  void OpenMenu() {
    // 0x8001 is the icon's notification message, 0x205 a right button let go.
    ASSERT_EQ(bench.Robot({"post", "0x8001", "0", "0x205", "--class", "ZIRMgrForm1"}).exitCode, 0);
    ASSERT_EQ(bench.Robot({"wait", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0) << bench.Log();
  }
  void CloseMenu() {
    bench.Robot({"post", "0x100", "0x1B", "0", "--class", "#32768", "--visible"});  // Escape
    EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0);
  }
  // The menu's items as the robot lists them.
  std::string Items() {
    OpenMenu();
    const std::string out = bench.Robot({"menu-items", "--class", "#32768"}).out;
    CloseMenu();
    return out;
  }
  // Picks the item reached through `path`, by caption; false when the menu has no such item.
  bool Pick(const std::vector<std::string>& path) {
    OpenMenu();
    std::vector<std::string> args = {"menu-pick"};
    args.insert(args.end(), path.begin(), path.end());
    args.insert(args.end(), {"--class", "#32768"});
    const RunResult r = bench.Robot(args);
    if (r.exitCode != 0) {
      ADD_FAILURE() << Joined(path) << ": " << r.out << bench.Robot({"menu-items", "--class", "#32768"}).out;
      CloseMenu();
      return false;
    }
    EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0);
    return true;
  }
  // The text of the manager's message box, pressed away with OK; "" when none came within `timeoutMs`.
  std::string BoxText(int timeoutMs = 15000) {
    const RunResult text = bench.Robot(
        {"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", std::to_string(timeoutMs)});
    if (text.exitCode != 0) return "";
    EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);
    EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32770", "--caption", "ZIR Manager", "--visible", "--timeout", "10000"})
                  .exitCode, 0);
    return text.out;
  }
  static std::string Joined(const std::vector<std::string>& path) {
    std::string s;
    for (const std::string& p : path) s += (s.empty() ? "" : " > ") + p;
    return s;
  }
  // The program folder's own command script, which runs the script generator.
  void UseShippedCommand() { PlayCommand(shippedCommand_); }
  // settings.ini and ZIRMgr.ini of the settings root before the first start (seeding keeps them).
  void Settings(const std::string& settingsLines, const std::string& managerLines = "") {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    bench.Run({"mkdir", "-p", dir});
    WineBench::WriteFile(dir + "settings.ini", "[main]\r\nAutoCrop=0\r\n" + settingsLines);
    std::string mgr = WineBench::ReadFile(bench.Dist() + "/Resources/Settings/ZIRMgr.ini");
    WineBench::WriteFile(dir + "ZIRMgr.ini", ReplaceAll(mgr, "Silent=0", "Silent=1") + managerLines);
  }

 private:
  std::string shippedCommand_;  // the program folder's own command script, put back afterwards
};

// Playback with the manager's test channel open and its windows unmanaged by the X window manager (so
// their places are the manager's own): for the windows the tests open and look at.
class WindowsE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    bench.RegAdd("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N");
    setenv("ZIR_TEST_HOOKS", "1", 1);
  }
  void TearDown() override {
    unsetenv("ZIR_TEST_HOOKS");
    PlaybackE2E::TearDown();
  }
  // A test command to the running manager; its answer.
  std::string ManagerCommand(const std::string& command) {
    return Trim(bench.Robot({"emu", command, "--class", "ZIRMgrForm1"}).out);
  }
};

// Playback with the real engine in the decoder (ffdemu --avs-engine: AviSynth+ and MVTools2 in the test
// equipment), the player's windows unmanaged so that it paints without waiting on a window manager.
class RealEngineE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    if (!WineBench::Exists(bench.Dist() + "/../testbin/AviSynth.dll") ||
        !WineBench::Exists(bench.Dist() + "/../testbin/avsplugins/MvTools2.dll"))
      GTEST_SKIP() << "the engine is not in the test equipment (testbin/AviSynth.dll, avsplugins/MvTools2.dll)";
    bench.RegAdd("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N");
  }
};

}  // namespace zir::e2e
