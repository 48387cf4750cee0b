// The tray under Wine: the menu opens through the icon's callback, settings.ini mirrors the menu, and a
// hot key acts while a video is smoothed.
#include "playback_fixture.h"

namespace zir::e2e {
namespace {


class TrayE2E : public PlaybackE2E {
 protected:
  std::string SettingsIni() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/settings.ini"); }
  std::string ManagerIni() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini"); }
  // Interface level 2: every item shown (level 0 hides the priority and hot-key items).
  static constexpr const char* kFullInterface = "\r\nDefInterface=2\r\n";
  // A 720p video played beside the manager, once the manager smooths it; its journal, or "" when it does not.
  std::string SmoothedVideo() {
    const std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
    return bench.WaitFor([&] { return WasShown(journal, "Воспроизведение"); }, 40000) ? journal : "";
  }
  // The value the decoder's parameter was last set to through the remote window, or "".
  std::string LastSet(const std::string& journal, const std::string& param) {
    std::string last;
    for (const auto& e : Journal(journal))
      if (e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == param) last = e.Get("arg");
    return last;
  }
};

TEST_F(TrayE2E, SettingsIniMirrorsTheMenuAndTheMenuOpensFromTheIcon) {
  Settings("HandCrop=8\r\nStereoMode=1\r\nVDelay=40\r\n");
  pid_t pid = Manager();
  const std::string ini = SettingsIni();
  // The menu's settings, the value in force kept, and the keys the menu does not list left alone.
  for (const char* line : {"VDelay=40", "DeInterlace=0", "ShowOSD=1", "HandCrop=8", "StereoMode=1",
                           "noiseStrength=None", "MonNum=0"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  EXPECT_EQ(ini.find("Exit="), std::string::npos) << ini;

  // The icon's callback opens the popup; the screenshot shows it.
  OpenMenu();
  sleep(1);
  const std::string shot = std::string(ZIR_SOURCE_DIR) + "/docs/screenshots/tray-menu.png";
  bench.Run({"mkdir", "-p", std::string(ZIR_SOURCE_DIR) + "/docs/screenshots"});
  EXPECT_EQ(bench.Run({"import", "-window", "root", shot}, 30000).exitCode, 0);
  // Escape closes it without a command.
  CloseMenu();
  CloseManager(pid);
}

TEST_F(TrayE2E, TheOsdHotKeyWhileSmoothingSwitchesTheMessagesOff) {
  Settings("");
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  EXPECT_EQ(bench.Robot({"hotkey", "1008", "--class", "ZIRMgrForm1"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(journal, "OSD Выкл."); }, 10000)) << bench.Log();
  EXPECT_NE(ManagerIni().find("ShowOSD=0"), std::string::npos);
  CloseManager(pid);
}

TEST_F(TrayE2E, ItemsPickedByCaptionAreWrittenToSettingsIni) {
  Settings("HandCrop=8\r\n");
  pid_t pid = Manager();
  // The items as the popup shows them, read in the manager's process.
  OpenMenu();
  const RunResult items = bench.Robot({"menu-items", "--class", "#32768"});
  EXPECT_EQ(items.exitCode, 0) << items.out;
  for (const char* line : {"0\tp\t-1\tЗадержка видео", "1\ti\t", "\t80 мс", "0\ts\t", "\tВыход"})
    EXPECT_NE(items.out.find(line), std::string::npos) << line << "\n" << items.out;
  CloseMenu();

  // A value row in a submenu, then a switch: each written at once, the other keys kept.
  Pick({"Задержка видео", "80 мс"});
  EXPECT_TRUE(bench.WaitFor([&] { return SettingsIni().find("VDelay=80") != std::string::npos; }, 10000))
      << SettingsIni() << bench.Log();
  Pick({"Пропустить каждый второй кадр"});
  // A fixed switch goes to the program's own settings file.
  EXPECT_TRUE(bench.WaitFor([&] { return ManagerIni().find("DropEven=1") != std::string::npos; }, 10000))
      << ManagerIni();
  const std::string ini = SettingsIni();
  EXPECT_NE(ini.find("HandCrop=8"), std::string::npos) << ini;
  EXPECT_NE(ini.find("VDelay=80"), std::string::npos) << ini;
  // A caption the menu does not have picks nothing and says so.
  OpenMenu();
  const RunResult none = bench.Robot({"menu-pick", "Задержка видео", "90 мс", "--class", "#32768"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("no item"), std::string::npos) << none.out;
  CloseMenu();
  CloseManager(pid);
}

TEST_F(TrayE2E, WhilePlayingTheMenuSetsTheVideoUpAgainRefreshesTheEngineAndRaisesThePlayer) {
  Settings("", kFullInterface);
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  const size_t shownBefore = Shown(journal).size();
  const std::string before = MediaInfo();
  Pick({"Фильтровать профили по частоте"});
  // A switch of the profile choice, read from either settings file.
  EXPECT_TRUE(bench.WaitFor([&] { return (SettingsIni() + ManagerIni()).find("FPSPriority=1") != std::string::npos; },
                            10000))
      << SettingsIni() << ManagerIni();
  // The playing video is set up again: the decoder shows the playback message once more.
  EXPECT_TRUE(bench.WaitFor(
      [&] {
        const auto shown = Shown(journal);
        for (size_t i = shownBefore; i < shown.size(); ++i)
          if (shown[i].Get("text").find("Воспроизведение") != std::string::npos) return true;
        return false;
      },
      40000))
      << bench.Log();
  EXPECT_NE(MediaInfo().find("OptProfile="), std::string::npos) << before << "\n" << MediaInfo();

  // An engine setting reaches the decoder's filter at once (1801: the video delay).
  Pick({"Задержка видео", "120 мс"});
  EXPECT_TRUE(bench.WaitFor([&] { return LastSet(journal, "1801") == "120"; }, 10000)) << WineBench::ReadFile(journal);
  // Dropping every second frame sets the video up again, and its status on screen says so.
  Pick({"Пропустить каждый второй кадр"});
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(journal, "Пропустить каждый второй кадр"); }, 40000)) << bench.Log();
  // The player's priority is applied to its process.
  Pick({"Приоритет плеера", "Высокий"});
  EXPECT_TRUE(bench.WaitLog("SetPriorityPlayer: 3", 10000)) << bench.Log();
  CloseManager(pid);
}

TEST_F(TrayE2E, ExitAsksWhileSmoothingAndEndsTheOrderlyWay) {
  Settings("");
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  Pick({"Выход"});
  const RunResult question =
      bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "10000"});
  EXPECT_NE(question.out.find("Идет воспроизведение видео файла"), std::string::npos) << question.out;
  EXPECT_NE(question.out.find("плавности воспроизведения видео?"), std::string::npos) << question.out;
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "6", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);  // Yes
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0) << bench.Log();
  // The orderly end put the decoder back: its AviSynth filter is off.
  EXPECT_EQ(LastSet(journal, "1251"), "0") << WineBench::ReadFile(journal);
}

TEST_F(TrayE2E, TheHotKeyWindowWarnsOfADuplicateAndSavesAChangedKey) {
  Settings("", kFullInterface);
  pid_t pid = Manager();
  const std::string hotkeyIni = bench.SettingsRoot() + "Settings/hotkey.ini";
  Pick({"Изменить горячие клавиши"});
  ASSERT_EQ(bench.Robot({"wait", "--class", "ZIRMgrHotKeys", "--visible", "--timeout", "10000"}).exitCode, 0)
      << bench.Log();
  EXPECT_EQ(bench.Run({"import", "-window", "root", tmp + "/hotkeys.png"}, 30000).exitCode, 0);
  // Row 5 (the OSD key, Ctrl+Shift+O) given P, the manager switch's key: the warning names both.
  EXPECT_EQ(bench.Robot({"settext", "1055", "P", "--class", "ZIRMgrHotKeys"}).exitCode, 0);
  const RunResult warning = bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager"});
  EXPECT_NE(warning.out.find("Запрещено задавать разным горячим клавишам одинаковые комбинации."), std::string::npos)
      << warning.out;
  EXPECT_NE(warning.out.find(" - Вкл/выкл ZIR"), std::string::npos) << warning.out;
  EXPECT_NE(warning.out.find(" - Вкл/выкл OSD"), std::string::npos) << warning.out;
  EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0);
  // Then X, and "Сохранить": hotkey.ini holds the new line and the window closes.
  EXPECT_EQ(bench.Robot({"settext", "1055", "x", "--class", "ZIRMgrHotKeys"}).exitCode, 0);
  EXPECT_EQ(bench.Robot({"msgbox-press", "Сохранить", "--class", "ZIRMgrHotKeys"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor(
      [&] { return WineBench::ReadFile(hotkeyIni).find("1008=1|CTRL+SHIFT+X") != std::string::npos; }, 10000))
      << WineBench::ReadFile(hotkeyIni);
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", "ZIRMgrHotKeys", "--visible", "--timeout", "10000"}).exitCode, 0);
  CloseManager(pid);
}

// A pick that comes while the video is being set up (here during the "play" command, which waits for the
// test's word) sets the video up again once that set-up ends: a second "play" for the same video, and the
// watcher still guards it.
TEST_F(TrayE2E, AMenuPickWhileTheVideoIsSetUpTakesEffect) {
  PlayCommand("@echo off\r\n:wait\r\nif not exist \"%~2go.txt\" goto wait\r\n"
              "echo ffdShow_source()>\"%~2AVS\\ffdShow.avs\"\r\n");
  Settings("", kFullInterface);
  pid_t pid = Manager();
  const std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
  ASSERT_TRUE(bench.WaitLog("T1T: WriteAllMediaParamsToIni", 40000)) << bench.Log();
  Pick({"Фильтровать профили по частоте"});
  EXPECT_TRUE(bench.WaitFor([&] { return (SettingsIni() + ManagerIni()).find("FPSPriority=1") != std::string::npos; },
                            10000));
  WineBench::WriteFile(bench.SettingsRoot() + "go.txt", "go");
  const std::string played = "T1T: WriteAllMediaParamsToIni";
  EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), played) >= 2; }, 40000)) << bench.Log();
  EXPECT_TRUE(bench.WaitFor([&] { return Count(bench.Log(), "===== Воспроизведение") >= 2; }, 20000)) << bench.Log();
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
