// A fixture for scenarios with a playing video: the manager beside decoder emulators, a stand-in "play"
// command (ZIRMgr.cmd in the program folder) that writes AVS\ffdShow.avs as the real command scripts would,
// and readers of the emulators' journals.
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

class PlaybackE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!WineBench::Available(&why)) GTEST_SKIP() << why;
    bench.Reset();
    bench.RegDelete("HKCU\\Software\\GNU");
    bench.RegDelete("HKLM\\Software\\GNU");
    bench.RegAdd("HKCU\\Software\\GNU\\ffdshow\\default", "dropOnDelay", "REG_DWORD", "1");  // an installed ffdshow
    char tmpl[] = "/tmp/zir-play-e2e-XXXXXX";
    tmp = mkdtemp(tmpl);
    shippedCommand_ = WineBench::ReadFile(bench.Dist() + "/ZIRMgr.cmd");
    PlayCommand("@echo off\r\necho ffdShow_source()>\"%~2AVS\\ffdShow.avs\"\r\n");
  }
  void TearDown() override {
    if (!WineBench::Available(nullptr)) return;
    bench.Reset();
    bench.RegDelete("HKCU\\Software\\GNU");
    bench.RegDelete("HKLM\\Software\\GNU");
    if (shippedCommand_.empty()) std::remove((bench.Dist() + "/ZIRMgr.cmd").c_str());
    else WineBench::WriteFile(bench.Dist() + "/ZIRMgr.cmd", shippedCommand_);
    bench.Run({"rm", "-rf", tmp});
  }

  void PlayCommand(const std::string& text) { WineBench::WriteFile(bench.Dist() + "/ZIRMgr.cmd", text); }
  // settings.ini and ZIRMgr.ini of the settings root before the first start (seeding keeps them).
  void Settings(const std::string& settingsLines, const std::string& managerLines = "") {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    bench.Run({"mkdir", "-p", dir});
    WineBench::WriteFile(dir + "settings.ini", "[main]\r\nAutoCrop=0\r\n" + settingsLines);
    std::string mgr = WineBench::ReadFile(bench.Dist() + "/Resources/Settings/ZIRMgr.ini");
    WineBench::WriteFile(dir + "ZIRMgr.ini", ReplaceAll(mgr, "Silent=0", "Silent=1") + managerLines);
  }
  pid_t Manager(const std::string& startedText = "Start: подготовка к работе завершена") {
    std::remove((bench.SettingsRoot() + "Logs/Log.txt").c_str());
    pid_t pid = bench.StartManager();
    EXPECT_TRUE(bench.WaitLog(startedText, 30000)) << bench.Log();
    return pid;
  }
  std::vector<emu::JournalEntry> Journal(const std::string& path) {
    return emu::ParseJournal(WineBench::ReadFile(path));
  }
  // Starts an emulator and waits for its remote window; returns its journal's path.
  std::string Emulator(const std::string& name, std::vector<std::string> args = {}) {
    const std::string journal = tmp + "/" + name + ".journal";
    args.push_back("--journal");
    args.push_back(WineBench::WinPath(journal));
    bench.StartEmulator(args);
    EXPECT_TRUE(bench.WaitFor([&] { return Has(journal, "event", "what", "remote-window"); }, 20000)) << name;
    return journal;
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

  WineBench bench;
  std::string tmp;

 private:
  std::string shippedCommand_;  // the program folder's own command script, put back afterwards
};

}  // namespace zir::e2e
