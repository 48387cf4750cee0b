// The tray under Wine: the menu opens through the icon's callback, settings.ini mirrors the menu, and a
// hot key acts while a video is smoothed.
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kTrayCallback = "0x8001";  // the icon's notification message
constexpr const char* kRightButtonUp = "0x205";

class TrayE2E : public PlaybackE2E {
 protected:
  std::string SettingsIni() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/settings.ini"); }
  std::string ManagerIni() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini"); }
};

TEST_F(TrayE2E, SettingsIniMirrorsTheMenuAndTheMenuOpensFromTheIcon) {
  Settings("HandCrop=8\r\nStereoMode=1\r\nVDelay=40\r\n");
  pid_t pid = Manager();
  const std::string ini = SettingsIni();
  // The menu's settings, the value in force kept, and the keys the menu does not list left alone.
  for (const char* line : {"VDelay=40", "DeInterlace=0", "ShowOSD=1", "HandCrop=8", "StereoMode=1",
                           "noiseStrength=0", "MonNum=0"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  EXPECT_EQ(ini.find("Exit="), std::string::npos) << ini;

  // The icon's callback opens the popup; the screenshot shows it.
  EXPECT_EQ(bench.Robot({"post", kTrayCallback, "0", kRightButtonUp, "--class", "ZIRMgrForm1"}).exitCode, 0);
  EXPECT_EQ(bench.Robot({"wait", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0) << bench.Log();
  sleep(1);
  const std::string shot = std::string(ZIR_SOURCE_DIR) + "/docs/screenshots/tray-menu.png";
  bench.Run({"mkdir", "-p", std::string(ZIR_SOURCE_DIR) + "/docs/screenshots"});
  EXPECT_EQ(bench.Run({"import", "-window", "root", shot}, 30000).exitCode, 0);
  // Escape closes it without a command.
  bench.Robot({"post", "0x100", "0x1B", "0", "--class", "#32768", "--visible"});
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0);
  CloseManager(pid);
}

TEST_F(TrayE2E, TheOsdHotKeyWhileSmoothingSwitchesTheMessagesOff) {
  Settings("");
  pid_t pid = Manager();
  std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
  ASSERT_TRUE(bench.WaitFor([&] { return WasShown(journal, "Воспроизведение"); }, 40000)) << bench.Log();
  EXPECT_EQ(bench.Robot({"hotkey", "1008", "--class", "ZIRMgrForm1"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor([&] { return WasShown(journal, "OSD Выкл."); }, 10000)) << bench.Log();
  EXPECT_NE(ManagerIni().find("ShowOSD=0"), std::string::npos);
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
