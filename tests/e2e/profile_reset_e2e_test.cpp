// The profile-set reset under Wine: the window recognises the set start-up seeded, replaces a changed set
// with the chosen reference set on confirmation, and refuses (the user's profiles intact) when the
// program folder has no reference sets.
#include <cstdlib>
#include <map>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kWindow = "ZirResetProfiles";

class ProfileResetE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    setenv("ZIR_TEST_HOOKS", "1", 1);
  }
  void TearDown() override {
    unsetenv("ZIR_TEST_HOOKS");
    // The reference sets go back into the program folder whatever the test did.
    if (WineBench::Exists(Away())) bench.Run({"mv", Away(), References()});
    if (WineBench::Available(nullptr)) bench.RegDelete("HKCU\\Control Panel\\Desktop", "LogPixels");
    PlaybackE2E::TearDown();
  }
  std::string References() { return bench.Dist() + "/Resources/Profiles"; }
  std::string Away() { return bench.Dist() + "/Resources/Profiles.away"; }
  std::string UserProfiles() { return bench.SettingsRoot() + "Profiles/"; }

  // Opens the window and waits for its quick test; returns the texts it shows.
  std::string OpenAndTest() {
    EXPECT_EQ(Trim(bench.Robot({"emu", "resetwindow", "--class", "ZIRMgrForm1"}).out), "ok 1");
    EXPECT_EQ(bench.Robot({"wait", "--class", kWindow, "--visible", "--timeout", "10000"}).exitCode, 0);
    std::string texts;
    bench.WaitFor(
        [&] {
          texts = ReplaceAll(bench.Robot({"msgbox-text", "--class", kWindow}).out, "\r", "");
          return texts.find("\n: ") != std::string::npos;  // the benchmark's mark is shown
        },
        60000, 300);
    return texts;
  }
  // "3g": a class digit and the acceleration's letter.
  static bool IsSetLabel(const std::string& s) {
    return s.size() == 2 && s[0] >= '1' && s[0] <= '5' && (s[1] == 'c' || s[1] == 'g');
  }
  // "2c 2g ": one or more labels, each followed by a blank.
  static bool IsSetList(const std::string& s) {
    const std::vector<std::string> labels = Split(Trim(s), ' ');
    for (const std::string& l : labels)
      if (!IsSetLabel(l)) return false;
    return !labels.empty();
  }
  // The line after `caption` in the window's texts.
  static std::string After(const std::string& texts, const std::string& caption) {
    const size_t at = texts.find(caption + "\n");
    if (at == std::string::npos) return "";
    const size_t from = at + caption.size() + 1;
    return Trim(texts.substr(from, texts.find('\n', from) - from));
  }
  // Presses OK and answers the question; returns the question's texts.
  std::string ConfirmReset() {
    EXPECT_EQ(bench.Robot({"command", "1", "--class", kWindow}).exitCode, 0);
    const std::string question = bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "10000"}).out;
    EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "6", "--class", "#32770", "--caption", "ZIR Manager"}).exitCode, 0) << question;
    return question;
  }
  std::map<std::string, std::string> Folder(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : Split(Trim(bench.Run({"ls", "-1", dir}).out), '\n'))
      if (!name.empty()) files[name] = WineBench::ReadFile(dir + "/" + name);
    return files;
  }
};

TEST_F(ProfileResetE2E, RecognisesTheSeededSetAndReplacesAChangedOneOnConfirmation) {
  Settings("");
  const pid_t pid = Manager();
  std::string texts = OpenAndTest();
  // Start-up seeded one of the reference sets: the window names it.
  const std::string seeded = After(texts, "Текущий набор профилей:");
  EXPECT_TRUE(IsSetList(seeded)) << texts;
  const std::string shot = std::string(ZIR_SOURCE_DIR) + "/docs/screenshots/reset-profiles.png";
  bench.Run({"mkdir", "-p", std::string(ZIR_SOURCE_DIR) + "/docs/screenshots"});
  EXPECT_EQ(bench.Run({"import", "-window", "root", "-crop", "900x440+510+320", "+repage", shot}, 30000).exitCode, 0);
  EXPECT_EQ(bench.Robot({"command", "2", "--class", kWindow}).exitCode, 0);  // "Отмена" hides it
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", kWindow, "--visible", "--timeout", "5000"}).exitCode, 0);

  // The user changes a profile and adds one of their own: the set is custom now.
  const auto before = Folder(UserProfiles());
  ASSERT_FALSE(before.empty());
  const std::string first = before.begin()->first;
  WineBench::WriteFile(UserProfiles() + first, ReplaceAll(before.begin()->second, "ExBlockSize=", "ExBlockSize=4"));
  WineBench::WriteFile(UserProfiles() + "my own", "[main]\r\nExMulti=2\r\n");
  texts = OpenAndTest();
  EXPECT_EQ(After(texts, "Текущий набор профилей:"), "пользовательский") << texts;
  const std::string chosen = After(texts, "Выбран набор профилей:");
  ASSERT_TRUE(IsSetLabel(chosen)) << texts;

  const std::string question = ConfirmReset();
  EXPECT_NE(question.find("Вместо него будет установлен набор профилей " + chosen + "."), std::string::npos) << question;
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", kWindow, "--visible", "--timeout", "10000"}).exitCode, 0);
  ASSERT_TRUE(bench.WaitLog("Установлен набор профилей " + chosen, 10000)) << bench.Log();
  const std::string reference =
      References() + "/Ref " + chosen.substr(0, 1) + "/" + (chosen[1] == 'g' ? "gpu" : "cpu");
  EXPECT_EQ(Folder(UserProfiles()), Folder(reference));
  // Nothing of the swap is left behind.
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot() + "temp/ProfileSet.new"));
  EXPECT_FALSE(WineBench::Exists(bench.SettingsRoot() + "temp/ProfileSet.old"));
  texts = OpenAndTest();
  EXPECT_NE(After(texts, "Текущий набор профилей:").find(chosen), std::string::npos) << texts;
  CloseManager(pid);
}

TEST_F(ProfileResetE2E, WithoutReferenceSetsItRefusesAndKeepsTheUsersProfiles) {
  Settings("");
  const pid_t pid = Manager();
  const auto before = Folder(UserProfiles());
  ASSERT_FALSE(before.empty());
  bench.Run({"mv", References(), Away()});
  const std::string texts = OpenAndTest();
  EXPECT_EQ(After(texts, "Текущий набор профилей:"), "пользовательский") << texts;

  ConfirmReset();
  // The refusal names the missing folder; the window stays open for another choice.
  std::string refusal;
  bench.WaitFor(
      [&] {
        refusal = bench.Robot({"msgbox-text", "--class", "#32770", "--caption", "ZIR Manager", "--timeout", "500"}).out;
        return refusal.find("Набор профилей не найден или пуст:") != std::string::npos;
      },
      10000, 300);
  EXPECT_NE(refusal.find("Текущие профили не изменены."), std::string::npos) << refusal << bench.Log();
  bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"});
  EXPECT_EQ(Folder(UserProfiles()), before);
  EXPECT_NE(bench.Log().find("Набор профилей не найден или пуст:"), std::string::npos) << bench.Log();
  EXPECT_EQ(bench.Robot({"wait", "--class", kWindow, "--visible"}).exitCode, 0);
  CloseManager(pid);
}

// Both of the performance windows at 125 % and 150 % scaling: the prefix's LogPixels is what a new
// process takes as the screen's scaling.
TEST_F(ProfileResetE2E, ScreenshotsAtLargerScaling) {
  Settings("", "F5Left=40\r\nF5Top=40\r\nF5Alfa=0\r\n");
  const std::string shots = std::string(ZIR_SOURCE_DIR) + "/docs/screenshots/";
  bench.Run({"mkdir", "-p", shots});
  for (const int percent : {125, 150}) {
    bench.RegAdd("HKCU\\Control Panel\\Desktop", "LogPixels", "REG_DWORD", std::to_string(96 * percent / 100));
    // A fresh server reads the scaling anew for every program of the prefix.
    bench.Run({"wineserver", "-k"}, 20000);
    bench.Run({"wineserver", "-w"}, 20000);
    const pid_t pid = Manager();
    const std::string texts = OpenAndTest();
    EXPECT_NE(texts.find("Текущий набор профилей:"), std::string::npos) << texts;
    const std::string tag = std::to_string(percent);
    EXPECT_EQ(bench.Run({"import", "-window", "root", "-crop", "1100x600+410+240", "+repage",
                         shots + "reset-profiles-" + tag + ".png"}, 30000).exitCode, 0);
    bench.Robot({"command", "2", "--class", kWindow});
    EXPECT_EQ(Trim(bench.Robot({"emu", "perfwindow", "--class", "ZIRMgrForm1"}).out), "ok 1");
    EXPECT_EQ(bench.Robot({"wait", "--class", "ZirPerformanceWindow", "--visible", "--timeout", "10000"}).exitCode, 0);
    sleep(1);
    EXPECT_EQ(bench.Run({"import", "-window", "root", "-crop", "1000x1000+20+10", "+repage",
                         shots + "performance-" + tag + ".png"}, 30000).exitCode, 0);
    CloseManager(pid);
  }
  bench.RegDelete("HKCU\\Control Panel\\Desktop", "LogPixels");
}

}  // namespace
}  // namespace zir::e2e
