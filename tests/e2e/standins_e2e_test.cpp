// The menu's commands that start something outside the menu: the script of the last playback and the setup
// window's "AVS" button in the editor, the RIZevedu settings program with its arguments, the custom light
// window, the jitter test reaching the decoder's script, the GPU switch without an OpenCL device, a ".ws"
// hook without its runner, and the crop's AlterCrop script beside the settings files. The editor and
// rizevedu.exe are stand-ins that note how they were started.
#include <unistd.h>

#include <sstream>

#include "common/text.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

class StandInsE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    editor_ = tmp + "/editor.exe";
    bench.Run({"cp", bench.TestBin() + "/zirargrec.exe", editor_});
  }
  void TearDown() override {
    if (WineBench::Available(nullptr)) {
      for (const char* f : {"/rizevedu.exe", "/rizevedu.exe.args.txt", "/ExtCmd/VDelay.ws"})
        std::remove((bench.Dist() + f).c_str());
    }
    PlaybackE2E::TearDown();
  }
  // The expert level, the recording editor, and any further lines of ZIRMgr.ini / settings.ini.
  void ExpertSettings(const std::string& settingsLines = "", const std::string& managerLines = "") {
    Settings(settingsLines, "\r\nDefInterface=2\r\nEditorPath=" + WineBench::WinPath(editor_) + "\r\n" + managerLines);
  }
  // The command lines a stand-in was started with, one a line.
  static std::string StartedWith(const std::string& standIn) { return WineBench::ReadFile(standIn + ".args.txt"); }
  std::string EditorStarts() { return StartedWith(editor_); }

  // The kind letter menu-items gives the item captioned `caption` ('i', 'g' greyed, 'p' submenu), or 0.
  static char KindOf(const std::string& items, const std::string& caption) {
    std::istringstream in(items);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t t1 = line.find('\t'), t3 = line.find('\t', line.find('\t', t1 + 1) + 1);
      if (t1 != std::string::npos && t3 != std::string::npos && line.substr(t3 + 1) == caption) return line[t1 + 1];
    }
    return 0;
  }
  std::string File(const std::string& name) { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/" + name); }
  std::string SmoothedVideo() {
    const std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
    return bench.WaitFor([&] { return WasShown(journal, "Воспроизведение"); }, 40000) ? journal : "";
  }
  // Whether a set-up after the first `since` script imports built a chain whose calls hold `call`.
  bool ImportedSince(const std::string& journal, size_t since, const std::string& call, bool present) {
    return bench.WaitFor(
        [&] {
          const auto imports = ScriptImports(journal);
          return imports.size() > since && (imports.back().Get("calls").find(call) != std::string::npos) == present;
        },
        40000);
  }

  std::string editor_;
};

TEST_F(StandInsE2E, TheMenusProgramsAndWindowsOpenWithTheirArguments) {
  ExpertSettings();
  bench.Run({"cp", bench.TestBin() + "/zirargrec.exe", bench.Dist() + "/rizevedu.exe"});
  WineBench::WriteFile(bench.Dist() + "/ExtCmd/VDelay.ws", "' a hook for the program's own script runner\r\n");
  pid_t pid = Manager();

  // The script of the last playback, in the user's editor.
  ASSERT_TRUE(Pick({"AVS-скрипт последнего запуска"}));
  EXPECT_TRUE(bench.WaitFor(
      [&] { return EditorStarts().find("ZIR 3.1\\AVS\\ffdshow.avs\"") != std::string::npos; }, 10000))
      << EditorStarts() << bench.Log();

  // The same from the profile setup window's "AVS" button.
  const size_t before = Count(EditorStarts(), "ffdshow.avs");
  ASSERT_TRUE(Pick({"Профили настроек алгоритмов", "1280x720@23.976 ..."}));
  ASSERT_EQ(bench.Robot({"wait", "--class", "#32770", "--caption", "Настройка профиля", "--visible", "--timeout",
                         "15000"})
                .exitCode,
            0)
      << bench.Log();
  bench.Robot({"command", "5", "--class", "#32770", "--caption", "Настройка профиля"});
  EXPECT_TRUE(bench.WaitFor([&] { return Count(EditorStarts(), "ffdshow.avs") > before; }, 10000)) << EditorStarts();
  bench.Robot({"close", "--class", "#32770", "--caption", "Настройка профиля"});

  // The RIZevedu settings program, told the user and the language.
  ASSERT_TRUE(Pick({"Настроить подсветку RIZevedu..."}));
  const std::string rizevedu = bench.Dist() + "/rizevedu.exe";
  EXPECT_TRUE(bench.WaitFor([&] { return !StartedWith(rizevedu).empty(); }, 10000)) << bench.Log();
  const std::string userId = bench.RegQuery("HKCU\\Software\\ZIR-Team\\ZIR", "UserID");
  ASSERT_FALSE(userId.empty());
  EXPECT_NE(StartedWith(rizevedu).find("/play /uid=" + userId + " /language=Russian"), std::string::npos)
      << StartedWith(rizevedu);
  // It is a command, not a setting.
  EXPECT_EQ(File("settings.ini").find("HWZuvadavovadSettings"), std::string::npos) << File("settings.ini");

  // The custom light window: the four numbers are stored where the light reads them.
  ASSERT_TRUE(Pick({"Тип подсветки", "Своя..."}));
  ASSERT_EQ(bench.Robot({"wait", "--class", "#32770", "--caption", "Своя подсветка", "--visible", "--timeout",
                         "15000"})
                .exitCode,
            0)
      << bench.Log();
  bench.Robot({"dlg-settext", "11", "16:4:250:0", "--class", "#32770", "--caption", "Своя подсветка"});
  bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "Своя подсветка"});
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32770", "--caption", "Своя подсветка", "--visible", "--timeout",
                         "10000"})
                .exitCode,
            0);
  EXPECT_TRUE(bench.WaitFor(
      [&] { return File("ZIRMgr.ini").find("CustomZuvadavovadType=16:4:250:0") != std::string::npos; }, 10000))
      << File("ZIRMgr.ini");

  // Without an OpenCL device (the bench has no OpenCL.dll) the GPU switch is there, greyed.
  EXPECT_EQ(KindOf(Items(), "GPU-ускорение (OpenCL)"), 'g');
  EXPECT_NE(bench.Log().find("OpenCL-видеоадаптеров не обнаружено"), std::string::npos);

  // A ".ws" hook needs the program's script runner, which is not shipped: it is refused, by name.
  ASSERT_TRUE(Pick({"Задержка видео", "40 мс"}));
  EXPECT_TRUE(bench.WaitLog("Сценарий не выполнен: не найдена программа его запуска", 10000)) << bench.Log();
  EXPECT_NE(bench.Log().find("Utilities\\ws.exe"), std::string::npos);
  CloseManager(pid);
}

TEST_F(StandInsE2E, TheJitterTestReachesTheDecodersScriptAndTheAlterCropScriptRuns) {
  // AlterCrop beside the settings files: it notes its arguments, one run a line, and answers "no crop".
  ExpertSettings("ExCrop=AlterCrop.cmd\r\n");
  const std::string record = bench.SettingsRoot() + "Settings/altercrop-args.txt";
  WineBench::WriteFile(bench.SettingsRoot() + "Settings/AlterCrop.cmd",
                       "@echo off\r\necho %1 %2 %3 %4 >> \"%~dp0altercrop-args.txt\"\r\necho -1 > %5\r\n");
  auto runs = [&] { return Count(WineBench::ReadFile(record), "\n"); };
  UseShippedCommand();
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  // The measuring, the settings and the sample aspect each ask it. The menu is used once the last has
  // answered: a pick inside the script's wait is another matter.
  EXPECT_TRUE(bench.WaitFor([&] { return runs() >= 3; }, 20000)) << WineBench::ReadFile(record) << bench.Log();
  EXPECT_NE(WineBench::ReadFile(record).find(" 1280 720"), std::string::npos) << WineBench::ReadFile(record);
  EXPECT_EQ(bench.Log().find("Запускаемый файл не найден"), std::string::npos) << bench.Log();
  EXPECT_EQ(LastImport(journal).Get("calls").find("ScriptClip"), std::string::npos);
  usleep(1500 * 1000);

  // The menu item: the video is set up again and its script draws the bar.
  size_t imports = ScriptImports(journal).size();
  ASSERT_TRUE(Pick({"Тест дрожания"}));
  EXPECT_TRUE(ImportedSince(journal, imports, "ScriptClip", true)) << bench.Log();
  EXPECT_EQ(LastImport(journal).Get("check"), "ok");
  EXPECT_TRUE(WasShown(journal, "Тест дрожания Вкл."));
  const std::string script = WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs");
  EXPECT_NE(script.find("current_frame * 8"), std::string::npos) << script;

  // Its hot key switches it off again, once the new set-up's scripts have answered (the same decoder's
  // aspect is not read again).
  EXPECT_TRUE(bench.WaitFor([&] { return runs() >= 5; }, 20000)) << WineBench::ReadFile(record);
  usleep(1500 * 1000);
  imports = ScriptImports(journal).size();
  EXPECT_EQ(bench.Robot({"hotkey", "1007", "--class", "ZIRMgrForm1"}).exitCode, 0);
  EXPECT_TRUE(ImportedSince(journal, imports, "ScriptClip", false)) << bench.Log();
  EXPECT_TRUE(WasShown(journal, "Тест дрожания Выкл."));
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
