// The launcher and hardware detection from end to end under Wine: a setting's hook in ExtCmd, a "play"
// command that outlives ExWaitSec, and the first start's reference profile set chosen by the benchmark.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_type == DT_REG) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The time of the log line holding `text` ("H:MM:SS.mmm; text"), in milliseconds of the day; -1 when absent.
long StampMs(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  int h = 0, m = 0, sec = 0, ms = 0;
  if (std::sscanf(log.c_str() + start, "%d:%d:%d.%d;", &h, &m, &sec, &ms) != 4) return -1;
  return ((h * 60L + m) * 60L + sec) * 1000L + ms;
}

class CommandsE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    setenv("ZIR_TEST_HOOKS", "1", 1);
    PlaybackE2E::SetUp();
  }
  void TearDown() override {
    if (WineBench::Available(nullptr))
      for (const char* name : {"ZirHookE2E.cmd", "ZirWsfOnlyE2E.wsf"}) std::remove((Hooks() + name).c_str());
    unsetenv("ZIR_TEST_HOOKS");
    PlaybackE2E::TearDown();
  }
  std::string Hooks() { return bench.Dist() + "/ExtCmd/"; }
  // A command to the manager's test channel; its answer.
  std::string Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), "emu");
    for (const char* a : {"--class", "ZIRMgrForm1", "--timeout", "30000"}) args.push_back(a);
    return Trim(bench.Robot(args, 60000).out);
  }
};

TEST_F(CommandsE2E, ASettingsHookRunsHiddenFromExtCmdWithTheNewValue) {
  const std::string out = tmp + "/hook.txt";
  // The hook writes its argument and its working folder where the test reads them.
  WineBench::WriteFile(Hooks() + "ZirHookE2E.cmd",
                       "@echo off\r\necho %1^|%CD%>\"" + WineBench::WinPath(out) + "\"\r\n");
  WineBench::WriteFile(Hooks() + "ZirWsfOnlyE2E.wsf", "<job><script language=\"JScript\"></script></job>\r\n");
  Settings("");
  const pid_t pid = Manager();
  EXPECT_EQ(Cmd({"hook", "ZirHookE2E", "1"}), "ok ran");
  // The manager waits for the hook: its output is there when the answer comes.
  const std::string written = WineBench::ReadFile(out);
  EXPECT_EQ(written.substr(0, 2), "1|") << written;
  EXPECT_NE(ToLowerAscii(written).find("extcmd"), std::string::npos) << written;
  // A .wsf alone is no hook: nothing starts, no message.
  EXPECT_EQ(Cmd({"hook", "ZirWsfOnlyE2E", "0"}), "ok ran");
  EXPECT_EQ(bench.Log().find("cscript"), std::string::npos) << bench.Log();
  CloseManager(pid);
}

TEST_F(CommandsE2E, APlayCommandOutlivingExWaitSecStopsSmoothingWithTheTimeOutMessage) {
  // The command waits far longer than ExWaitSec without using the processor.
  PlayCommand("@echo off\r\n\"%~dp0..\\testbin\\zirrobot.exe\" wait --class ZirNoSuchWindow --timeout 60000\r\n");
  Settings("ExWaitSec=2\r\n");
  const std::string ini = bench.SettingsRoot() + "Settings/ZIRMgr.ini";
  WineBench::WriteFile(ini, ReplaceAll(WineBench::ReadFile(ini), "Silent=1", "Silent=0"));
  const pid_t pid = Manager();
  Emulator("slow", {"--size", "1280x720", "--rate", "23.976"});
  ASSERT_TRUE(bench.WaitLog("Ошибка превышения времени ожидания при вызове: ", 60000)) << bench.Log();
  const std::string log = bench.Log();
  EXPECT_NE(log.find("ZIRMgr: play "), std::string::npos) << log;
  const size_t at = log.find("Ошибка превышения времени ожидания при вызове: ");
  EXPECT_NE(log.find("\\ZIRMgr play ", at), std::string::npos) << log;
  const RunResult box =
      bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "30000"});
  EXPECT_NE(box.out.find("Превышено время ожидания открытия видео!"), std::string::npos) << box.out;
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);
  // Smoothing stays stopped: the video never reaches playback.
  EXPECT_EQ(bench.Log().find("===== Воспроизведение"), std::string::npos) << bench.Log();
  CloseManager(pid);
}

TEST_F(CommandsE2E, AFirstStartSeedsTheReferenceSetOfTheBenchmarksClass) {
  unsetenv("ZIR_TEST_CPU_MARK");  // the quick test itself gives the mark here
  const pid_t pid = Manager();
  const std::string log = bench.Log();
  std::smatch m;
  const std::regex chosen("Start: определен набор профилей: ([1-5])([cg]) \\(([0-9]+)\\)");
  ASSERT_TRUE(std::regex_search(log, m, chosen)) << log;
  const int mark = std::atoi(m[3].str().c_str());
  const int cls = 1 + (mark > 550) + (mark > 1000) + (mark > 1300) + (mark > 1800);
  EXPECT_EQ(std::to_string(cls), m[1].str());
  EXPECT_GT(mark, 0);
  EXPECT_NE(log.find("Start: оценка уровня производительности системы"), std::string::npos);
  EXPECT_NE(log.find("CPU: "), std::string::npos);
  // No OpenCL on this machine: the cpu set, and no adapter.
  EXPECT_EQ(m[2].str(), "c");
  EXPECT_NE(log.find("OpenCL-видеоадаптеров не обнаружено"), std::string::npos) << log;
  const std::string reference = bench.Dist() + "/Resources/Profiles/Ref " + m[1].str() + "/cpu/";
  const std::vector<std::string> seeded = FilesIn(bench.SettingsRoot() + "Profiles/");
  ASSERT_FALSE(seeded.empty());
  EXPECT_EQ(seeded, FilesIn(reference));
  for (const std::string& name : seeded)
    EXPECT_EQ(WineBench::ReadFile(bench.SettingsRoot() + "Profiles/" + name), WineBench::ReadFile(reference + name))
        << name;
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini");
  EXPECT_NE(ini.find("CPU_mark=" + m[3].str()), std::string::npos) << ini;
  std::cout << "[ hardware ] processor " << StampMs(log, "Start: подготовка папок") - StampMs(log, "Start: определение процессора")
            << " ms, benchmark and set choice "
            << StampMs(log, "Start: копирование файлов профилей") - StampMs(log, "Start: оценка уровня производительности")
            << " ms (mark " << mark << "), adapters "
            << StampMs(log, "OpenCL-видеоадаптеров") - StampMs(log, "Start: определение числа и параметров видеоадаптеров")
            << " ms\n";
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
