// Changes the user asks for that the settings files cannot keep, under Wine: a read-only file, and a
// settings folder that takes no new file (what a full disk does to the atomic replace of a settings file). The user is told in
// a message box, the hot-key window stays open, and the files stay as they were.
#include <sys/stat.h>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kHotKeys = "ZIRMgrHotKeys";
constexpr const char* kHotKeyLine = "[main]\r\n1008=1|CTRL+SHIFT+O // Вкл/выкл OSD\r\n";

class SavesE2E : public PlaybackE2E {
 protected:
  void TearDown() override {
    Writable(true);
    PlaybackE2E::TearDown();
  }
  std::string Dir() { return bench.SettingsRoot() + "Settings"; }
  std::string File(const char* name) { return WineBench::ReadFile(Dir() + "/" + name); }
  // Makes the files read-only (Wine shows a file without write permission so), or the folder immutable
  // (as root, chmod does not stop Wine from writing a folder; chattr +i does); `on` undoes it.
  void Writable(bool on) {
    if (refused_.empty()) return;
    for (const std::string& path : refused_) {
      if (path == Dir()) bench.Run({"chattr", on ? "-i" : "+i", path});
      else chmod(path.c_str(), on ? 0644 : 0444);
    }
    if (on) refused_.clear();
  }
  void Refuse(bool folder) {
    refused_ = folder ? std::vector<std::string>{Dir()}
                      : std::vector<std::string>{Dir() + "/settings.ini", Dir() + "/ZIRMgr.ini", Dir() + "/hotkey.ini"};
    Writable(false);
  }
  // The scenario: the hot-key window and a menu value, with the settings refused after the start.
  void Scenario(bool folder) {
    Settings("VDelay=0\r\n", "\r\nDefInterface=2\r\n");
    WineBench::WriteFile(Dir() + "/hotkey.ini", kHotKeyLine);
    pid_t pid = Manager();
    const std::string settingsBefore = File("settings.ini"), managerBefore = File("ZIRMgr.ini");
    Refuse(folder);

    // The hot-key window: the OSD key given X, then "Сохранить".
    Pick({"Изменить горячие клавиши"});
    ASSERT_EQ(bench.Robot({"wait", "--class", kHotKeys, "--visible", "--timeout", "10000"}).exitCode, 0) << bench.Log();
    EXPECT_EQ(bench.Robot({"settext", "1055", "X", "--class", kHotKeys}).exitCode, 0);
    EXPECT_EQ(bench.Robot({"msgbox-press", "Сохранить", "--class", kHotKeys}).exitCode, 0);
    const std::string told = BoxText();
    EXPECT_NE(told.find("Горячие клавиши не сохранены: не удалось записать файл"), std::string::npos)
        << told << bench.Log();
    EXPECT_NE(told.find("hotkey.ini"), std::string::npos) << told;
    EXPECT_EQ(bench.Robot({"wait", "--class", kHotKeys, "--visible"}).exitCode, 0);  // still open
    EXPECT_EQ(File("hotkey.ini"), kHotKeyLine);
    EXPECT_NE(bench.Log().find("was not stored in C:\\users\\"), std::string::npos) << bench.Log();
    EXPECT_EQ(bench.Robot({"msgbox-press", "Отмена", "--class", kHotKeys}).exitCode, 0);
    EXPECT_EQ(bench.Robot({"wait-gone", "--class", kHotKeys, "--visible", "--timeout", "10000"}).exitCode, 0);

    // A value of the menu.
    Pick({"Задержка видео", "80 мс"});
    const std::string menuTold = BoxText();
    EXPECT_NE(menuTold.find("Изменение не сохранено: не удалось записать файл"), std::string::npos)
        << menuTold << bench.Log();
    EXPECT_NE(menuTold.find("settings.ini"), std::string::npos) << menuTold;
    EXPECT_EQ(File("settings.ini"), settingsBefore);
    EXPECT_EQ(File("ZIRMgr.ini"), managerBefore);

    Writable(true);
    CloseManager(pid);
  }

  std::vector<std::string> refused_;
};

TEST_F(SavesE2E, ReadOnlyFilesRefuseTheChangeAndTheUserIsTold) { Scenario(false); }

TEST_F(SavesE2E, AFolderThatTakesNoNewFileRefusesTheChangeAndTheUserIsTold) { Scenario(true); }

}  // namespace
}  // namespace zir::e2e
