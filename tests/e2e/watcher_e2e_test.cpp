// The playback watcher under Wine: the real ZIRMgr.exe beside decoder emulators, with the stand-in "play"
// command of the playback fixture.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <regex>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

const char kMachineKey[] = "HKLM\\Software\\GNU\\ffdshow";
const char kWaiting[] = "===== Ожидание появления ffdshow video\r\n";

class WatcherE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    bench.RegAdd("HKCU\\Software\\Wine\\X11 Driver", "Managed", "REG_SZ", "N");
  }
  void Emu(const std::string& journal, const std::string& command) {
    bench.Robot({"emu", command, "--pid", EmuPid(journal)});
  }
  // The texts the manager put into the AviSynth script parameter, in order.
  std::vector<emu::JournalEntry> Scripts(const std::string& journal) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "copydata" && e.Get("name") == "puttext" && e.Get("param") == "1254") out.push_back(e);
    return out;
  }
  std::vector<emu::JournalEntry> MainWrappers(const std::string& journal) {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Scripts(journal))
      if (e.Get("text").find("AVS\\ffdshow.avs") != std::string::npos) out.push_back(e);
    return out;
  }
  bool WaitMainWrappers(const std::string& journal, size_t n, int ms = 30000) {
    return bench.WaitFor([&] { return MainWrappers(journal).size() >= n; }, ms);
  }
  // The journal entries of parameter writes `param` = `value`.
  std::vector<emu::JournalEntry> Sets(const std::string& journal, int param, const std::string& value = "") {
    std::vector<emu::JournalEntry> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == std::to_string(param) &&
          (value.empty() || e.Get("arg") == value))
        out.push_back(e);
    return out;
  }
  std::string SettingsIni() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/settings.ini"); }
  std::string ShownTexts(const std::string& journal) {
    std::string out = "\non screen:";
    for (const auto& e : Journal(journal))
      if (e.Get("name") == "showtext") out += "\n  " + e.Get("text") + " [" + e.Get("raw") + "]";
    return out;
  }
};

TEST_F(WatcherE2E, AVideoIsFoundAfterTheDelayMeasuredByGrabAndSetUp) {
  Settings("DelayOnPlayStart=1500\r\nVDelay=40\r\nExThreads=3\r\nExBuffAheadAdd=2\r\nzir_libflowgpu=0\r\n");
  pid_t pid = Manager();
  const std::string j = Emulator("grab", {"--file", "C:\\Videos\\Holiday 2026\\clip.mkv", "--size", "1280x720",
                                          "--rate", "23.976"});
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение\r\n23.976 * (", 10000)) << bench.Log();
  std::string log = bench.Log();
  EXPECT_NE(log.find("GetDimensionAndFPS_Grab result: 1280x720 23.976"), std::string::npos) << log;

  // The start delay: from the search that found the decoder to the start of its set-up (1801 = 0).
  const auto found = Sets(j, 1251, "0");
  const auto start = Sets(j, 1801, "0");
  ASSERT_FALSE(found.empty());
  ASSERT_FALSE(start.empty());
  EXPECT_GE(start[0].ms - found[0].ms, 1400) << "set-up began too early";

  // The media parameter file: 26 lines in their order, CR LF between them and none after the last.
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  EXPECT_NE(ini.back(), '\n');
  std::vector<std::string> lines;
  for (std::string rest = ini;;) {
    const size_t at = rest.find("\r\n");
    lines.push_back(rest.substr(0, at));
    if (at == std::string::npos) break;
    rest.erase(0, at + 2);
  }
  const char* keys[] = {"[main]", "FileName=", "FilePath=", "Xish=", "Yish=", "AutoCrop=", "CropParams=",
                        "CBHWidth=", "CBHHeight=", "ResWidth=", "ResHeight=", "WithZuvadavovadWidth=",
                        "WithZuvadavovadHeight=", "FPS=", "num=", "den=", "frameorder=", "Fres=", "ExAspect=",
                        "NewAspect=", "MonWidth=", "MonHeight=", "MonFreq=", "MonFreqD3D=", "OptProfile=",
                        "LightsZoom="};
  // The lighter MVTools2 work chosen for a slow machine comes as optional keys just before LightsZoom; the
  // choice depends on the quick test's mark on the machine that runs this, so they are taken out here.
  for (size_t i = 0; i < lines.size();) {
    const bool lighter = StartsWith(lines[i], "MvBlockSize=") || StartsWith(lines[i], "MvPel=") ||
                         StartsWith(lines[i], "MvByBlock=");
    if (lighter) {
      ASSERT_GT(i, 0u);
      EXPECT_TRUE(StartsWith(lines[i - 1], "OptProfile=") || StartsWith(lines[i - 1], "Mv")) << ini;
      lines.erase(lines.begin() + i);
    } else {
      ++i;
    }
  }
  ASSERT_EQ(lines.size(), 26u) << ini;
  for (size_t i = 0; i < 26; ++i) EXPECT_TRUE(StartsWith(lines[i], keys[i])) << i << ": " << lines[i];
  EXPECT_EQ(lines[1], "FileName=clip.mkv");
  EXPECT_EQ(lines[2], "FilePath=C:\\Videos\\Holiday 2026");
  EXPECT_EQ(lines[3], "Xish=1280");
  EXPECT_EQ(lines[4], "Yish=720");
  EXPECT_EQ(lines[13], "FPS=23.976");
  EXPECT_EQ(ini.find('\n') , ini.find("\r\n") + 1);
  EXPECT_EQ(Count(ini, "\n"), 25u);

  // The prepare wrapper (empty first line), then the main one (two blanks), both with the aspect record.
  const auto scripts = Scripts(j);
  std::vector<std::string> wrappers;
  for (const auto& e : scripts)
    if (e.Get("text").find("global zirpath=") != std::string::npos) wrappers.push_back(e.Get("text"));
  ASSERT_EQ(wrappers.size(), 2u);
  EXPECT_TRUE(StartsWith(wrappers[0], "\r\nglobal zirpath=\"C:\\users\\")) << wrappers[0];
  EXPECT_NE(wrappers[0].find(" import(zirpath+\"AVS\\prepare.avs\")\r\n"), std::string::npos);
  EXPECT_TRUE(StartsWith(wrappers[1], "  \r\nglobal zirpath=\"")) << wrappers[1];
  EXPECT_EQ(Count(wrappers[1], "\r\n"), 10u);
  EXPECT_NE(wrappers[1].find("Logs\\SAR.txt"), std::string::npos);
  // The filter goes on after the main wrapper, with the video delay.
  const auto mains = MainWrappers(j);
  const auto on = Sets(j, 1251, "1");
  ASSERT_FALSE(on.empty());
  EXPECT_GE(on.back().ms, mains[0].ms);
  EXPECT_FALSE(Sets(j, 1801, "40").empty());
  EXPECT_TRUE(Has(j, "event", "result", "ok"));  // the emulated filter imported the script
  // Engine parameters: processors and the buffer ahead (ExThreads 3 + ExBuffAheadAdd 2).
  EXPECT_FALSE(Sets(j, 3322, std::to_string(sysconf(_SC_NPROCESSORS_ONLN))).empty());
  EXPECT_FALSE(Sets(j, 1263, "5").empty());

  // From the end of the delay to the main wrapper, less the "play" command's own time.
  const size_t at = log.find("ZIRMgr play ");
  ASSERT_NE(at, std::string::npos) << log;
  const size_t colon = log.find(": ", log.find("x86", at));
  const long playMs = std::atol(log.c_str() + colon + 2);
  const long total = static_cast<long>(mains[0].ms - start[0].ms);
  // The first video's monitor has its refresh measured once, within the measurement's own limit: that
  // time is the measurement's (logged with it), not the set-up's.
  long refreshMs = 0;
  std::smatch m;
  if (std::regex_search(log, m, std::regex(R"(Direct3D (\d+) ms, \d+ x VBlank (\d+) ms)")))
    refreshMs = std::stol(m[1]) + std::stol(m[2]);
  else if (std::regex_search(log, m, std::regex(R"(\((\d+) ms\), \d+ Hz)")))
    refreshMs = std::stol(m[1]);
  std::cout << "[ watcher ] end of delay to main wrapper: " << total << " ms, play command " << playMs
            << " ms, refresh measurement " << refreshMs << " ms, manager's own " << total - playMs - refreshMs
            << " ms\n";
  RecordProperty("setup_ms", static_cast<int>(total - playMs - refreshMs));
  // What this proves is that the set-up adds no wait of its own (the shortest, the file deletion's, is 3 s);
  // its wall-clock time (about half a second idle) grows past 1 s on a loaded machine.
  EXPECT_LT(total - playMs - refreshMs, 2500);

  // Closing the player: back to waiting with the separator line.
  Emu(j, "close");
  ASSERT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), kWaiting) >= 2; }, 10000)) << bench.Log();
  log = bench.Log();
  EXPECT_GT(log.rfind("RefreshZIR"), log.find("GetDimensionAndFPS_Grab result")) << log;
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
}

TEST_F(WatcherE2E, TheDisplayDumpMeasuresWithTheAspectAndAShorterWrapper) {
  // A decoder whose version sorts after 1.0.7.3101 (any file with a version resource stands in for it).
  bench.Run({"mkdir", "-p", tmp + "/ffdshow"});
  bench.Run({"cp", bench.Dist() + "/ZIRMgr.exe", tmp + "/ffdshow/ffdshow.ax"});
  bench.RegAdd(kMachineKey, "pth", "REG_SZ", WineBench::WinPath(tmp + "/ffdshow"));
  Settings("VarChkDimAndFps=2\r\n");
  Manager();
  const std::string j = Emulator("osd", {"--sar", "64/45"});
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  std::string log = bench.Log();
  EXPECT_NE(log.find("GetDimensionAndFPS_fromOSD result: 1280x720 23.976 64/45"), std::string::npos) << log;
  EXPECT_EQ(Count(MainWrappers(j)[0].Get("text"), "\r\n"), 8u);  // 9 lines: no aspect record
  EXPECT_TRUE(Has(j, "event", "what", "osd-dump"));
  EXPECT_FALSE(Sets(j, 1501, "0").empty());
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini");
  EXPECT_NE(ini.find("\r\nXish=1280\r\nYish=720\r\n"), std::string::npos) << ini;
  // The aspect the dump measured shapes the screen in the video's pixels: 1920 / (64/45) on the 1920x1080
  // display, in steps of 8; the video report says so.
  EXPECT_NE(ini.find("\r\nMonWidth=1352\r\nMonHeight=1080\r\n"), std::string::npos) << ini;
  auto report = [&] { return WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "Logs/debuginfo.txt")); };
  EXPECT_TRUE(bench.WaitFor(
      [&] {
        return report().find("После корректировки соотношений сторон: 1352x1080 pixels (SAR=1.4222)\r\n") !=
               std::string::npos;
      },
      5000))
      << report();
}

TEST_F(WatcherE2E, APausedPlayerIsLoggedAndSetUpOnceItPlays) {
  Settings("");
  Manager();
  const std::string j = Emulator("paused", {"--paused"});
  ASSERT_TRUE(bench.WaitLog("===== Плеер находится на паузе", 20000)) << bench.Log();
  EXPECT_TRUE(MainWrappers(j).empty());
  Emu(j, "resume");
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
}

TEST_F(WatcherE2E, ASecondPlayingPlayerTakesOverFromAPausedOne) {
  Settings("");
  Manager();
  const std::string a = Emulator("first", {"--paused", "--file", "C:\\Videos\\first.mkv"});
  ASSERT_TRUE(bench.WaitLog("===== Плеер находится на паузе", 20000)) << bench.Log();
  const std::string b = Emulator("second", {"--file", "C:\\Videos\\second.mkv"});
  ASSERT_TRUE(WaitMainWrappers(b, 1)) << bench.Log();
  EXPECT_TRUE(MainWrappers(a).empty());
  bool plainSource = false;
  for (const auto& e : Scripts(a)) plainSource |= e.Get("text") == "ffdShow_source()";
  EXPECT_TRUE(plainSource) << "the paused decoder did not get its plain source back";
  EXPECT_NE(WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini").find("FileName=second.mkv"),
            std::string::npos);
}

TEST_F(WatcherE2E, ScriptErrorsFailTheVideoButAFrameSizeNoteIsOnlyLogged) {
  Settings("");
  Manager();
  const std::string j = Emulator("errors");
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  const std::string errorFile = bench.SettingsRoot() + "Logs/AVSError.txt";
  WineBench::WriteFile(errorFile, "Frame size 1280x720 is rounded\r\n");
  ASSERT_TRUE(bench.WaitFor([&] { return !WineBench::Exists(errorFile); }, 5000));
  ASSERT_TRUE(bench.WaitLog("Frame size 1280x720 is rounded", 5000));
  auto shown = [&](const std::string& what) {
    for (const auto& e : Journal(j))
      if (e.Get("name") == "showtext" && e.Get("text").find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(shown("Ошибка скрипта"));
  WineBench::WriteFile(errorFile, "Script error: there is no function named \"Foo\"\r\n");
  EXPECT_TRUE(bench.WaitFor([&] { return shown("Ошибка скрипта"); }, 5000)) << bench.Log() << ShownTexts(j);
}

TEST_F(WatcherE2E, AScriptThatTheCommandDidNotWriteFailsInTheDecoder) {
  PlayCommand("@echo off\r\necho the command script failed 1>&2\r\n");
  Settings("");
  Manager();
  const std::string j = Emulator("missing");
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return Has(j, "event", "result", "error"); }, 5000));
  // The command's error output is reported (silently: logged) and the status goes on screen in the error
  // colour; the decoder's own error then adds nothing, the video has already failed.
  EXPECT_TRUE(bench.WaitLog("the command script failed", 5000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(j, "color=#FF0000"); }, 5000)) << ShownTexts(j);
}

TEST_F(WatcherE2E, AChangedSampleAspectSetsTheVideoUpAgain) {
  Settings("");
  Manager();
  const std::string j = Emulator("sar", {"--sar", "64/45"});
  ASSERT_TRUE(WaitMainWrappers(j, 2)) << bench.Log();
  const auto mains = MainWrappers(j);
  EXPECT_TRUE(StartsWith(mains[0].Get("text"), "  \r\n"));
  EXPECT_TRUE(StartsWith(mains[1].Get("text"), "   \r\n"));  // the alternating first line
  EXPECT_NE(bench.Log().find("RefreshZIR"), std::string::npos);
  // Once taken for this decoder, the aspect does not set it up a third time.
  bench.WaitFor([] { return false; }, 2000);
  EXPECT_EQ(MainWrappers(j).size(), 2u);
}

TEST_F(WatcherE2E, TheGpuFallbackSwitchesTheLibraryOffUntilTheVideoEnds) {
  Settings("zir_libflowgpu=1\r\nExBuffAheadAdd=0\r\n");
  Manager();
  const std::string j = Emulator("gpu");
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  EXPECT_FALSE(Sets(j, 1263, std::to_string(RoundHalfEven(cpus * 1.823))).empty());
  WineBench::WriteFile(bench.SettingsRoot() + "Logs/AVSError.txt",
                       "ZRSmoothFps: unable to init FlowLib [code 0x3FFFA]\r\n");
  ASSERT_TRUE(bench.WaitFor([&] { return SettingsIni().find("zir_libflowgpu=0") != std::string::npos; }, 5000))
      << SettingsIni();
  // Set up again without the GPU library: processors + 1 threads.
  ASSERT_TRUE(WaitMainWrappers(j, 2)) << bench.Log();
  EXPECT_FALSE(Sets(j, 1263, std::to_string(cpus + 1)).empty());
  EXPECT_TRUE(bench.WaitLog("GPU-ускорение отключено", 1000));
  Emu(j, "close");
  EXPECT_TRUE(bench.WaitFor([&] { return SettingsIni().find("zir_libflowgpu=1") != std::string::npos; }, 10000))
      << SettingsIni();
}

TEST_F(WatcherE2E, ClosingTheManagerGivesThePlayingDecoderItsPlainSourceFilterOffAndNoText) {
  pid_t pid = Manager();
  const std::string j = Emulator("exit", {"--file", "C:\\Videos\\exit.mkv", "--size", "1280x720", "--rate", "25"});
  ASSERT_TRUE(WaitMainWrappers(j, 1)) << bench.Log();
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 10000)) << bench.Log();
  const size_t before = Journal(j).size();
  CloseManager(pid);
  // After the manager's last main wrapper: the plain source with its re-open seeks, the filter off, the
  // on-screen text removed, in that order.
  std::vector<std::string> steps;
  const auto journal = Journal(j);
  for (size_t n = before; n < journal.size(); ++n) {
    const auto& e = journal[n];
    if (e.kind == "copydata" && e.Get("name") == "puttext" && e.Get("param") == "1254")
      steps.push_back("script " + e.Get("text"));
    else if (e.kind == "remote" && e.Get("name") == "seek")
      steps.push_back("seek");
    else if (e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == "1251")
      steps.push_back("1251=" + e.Get("arg"));
    else if (e.kind == "remote" && e.Get("name") == "osd-clear")
      steps.push_back("osd-clear");
  }
  const std::vector<std::string> want = {"script ffdShow_source()", "seek", "seek", "1251=0", "osd-clear"};
  EXPECT_EQ(steps, want) << bench.Log();
}

}  // namespace
}  // namespace zir::e2e
