// The profile windows under Wine: the add dialog's checks and the new profile it creates, the setup window
// that cancels without touching the file, the delete dialog that keeps at least one profile, and the
// parameter editor whose change reaches the engine's pipe while a video is smoothed.
#include <cstdlib>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kAdd = "Добавление нового профиля";
constexpr const char* kDelete = "Удаление профиля";
constexpr const char* kBoxCaption = "ZIR Manager";

class ProfilesE2E : public WindowsE2E {
 protected:
  std::string Profiles() const { return bench.SettingsRoot() + "Profiles/"; }
  // The profile folder holds only these shipped profiles (a folder with a file is not seeded).
  void OnlyProfiles(const std::vector<std::string>& names) {
    bench.Run({"mkdir", "-p", Profiles()});
    for (const auto& n : names)
      WineBench::WriteFile(Profiles() + n, WineBench::ReadFile(bench.Dist() + "/Resources/Profiles/" + n));
  }
  int Dialog(const std::string& caption) {
    return bench.Robot({"wait", "--class", "#32770", "--caption", caption, "--visible", "--timeout", "15000"}).exitCode;
  }
  int DialogGone(const std::string& caption) {
    return bench.Robot({"wait-gone", "--class", "#32770", "--caption", caption, "--visible", "--timeout", "15000"})
        .exitCode;
  }
  void Type(const std::string& caption, int id, const std::string& text) {
    EXPECT_EQ(bench.Robot({"dlg-settext", std::to_string(id), text, "--caption", caption}).exitCode, 0);
  }
  void Press(const std::string& caption, const std::string& button) {
    EXPECT_EQ(bench.Robot({"msgbox-press", button, "--caption", caption}).exitCode, 0) << caption << " " << button;
  }
  // The text of the message box the manager shows, after which it is closed with OK.
  std::string BoxText() {
    const std::string text = bench.Robot({"msgbox-text", "--caption", kBoxCaption, "--timeout", "15000"}).out;
    // Wine's message box names its button in the system's language: pressed by its id.
    EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--caption", kBoxCaption}).exitCode, 0);
    EXPECT_EQ(DialogGone(kBoxCaption), 0);
    return text;
  }
};

TEST_F(ProfilesE2E, AddingChecksTheEntryCreatesTheProfileAndDeletingKeepsTheLast) {
  Settings("", "F2Left=200\r\nF2Top=100\r\n");
  OnlyProfiles({"1920x1080@25"});
  const pid_t pid = Manager();

  // A rate of 4.9 fps is refused and nothing is created.
  EXPECT_EQ(ManagerCommand("profiles add"), "ok 1");
  ASSERT_EQ(Dialog(kAdd), 0) << bench.Log();
  Type(kAdd, 11, "1280");
  Type(kAdd, 12, "720");
  Type(kAdd, 13, "4.9");
  Press(kAdd, "Сохранить");
  EXPECT_NE(BoxText().find("Частота кадров видео находится вне разумного значения!"), std::string::npos);
  EXPECT_FALSE(WineBench::Exists(Profiles() + "1280x720@4.9"));
  // The profile that exists already is refused too.
  Type(kAdd, 11, "1920");
  Type(kAdd, 12, "1080");
  Type(kAdd, 13, "25");
  Press(kAdd, "Сохранить");
  EXPECT_NE(BoxText().find("Такой профиль уже существует!"), std::string::npos);

  // 1280 / 720 / 23.976 creates the profile as a copy and opens it in the setup window.
  Type(kAdd, 11, "1280");
  Type(kAdd, 12, "720");
  Type(kAdd, 13, "23.976");
  Press(kAdd, "Сохранить");
  ASSERT_EQ(Dialog("Настройка профиля"), 0) << bench.Log();
  const std::string created = WineBench::ReadFile(Profiles() + "1280x720@23.976");
  EXPECT_NE(created.find("ExMethod="), std::string::npos) << created;
  EXPECT_EQ(DialogGone(kAdd), 0);

  sleep(1);
  const char* shots = std::getenv("ZIR_SCREENSHOT_DIR");
  const std::string shot = std::string(shots ? shots : tmp.c_str()) + "/profiles.png";
  EXPECT_EQ(bench.Run({"import", "-window", "root", "-crop", "580x400+180+80", "+repage", shot}, 30000).exitCode, 0);

  // A choice made and then cancelled leaves the stored file byte for byte as it was.
  EXPECT_EQ(bench.Robot({"dlg-select", "2001", "1", "--caption", "Настройка профиля"}).exitCode, 0);
  Press("Настройка профиля", "Отмена");
  EXPECT_EQ(DialogGone("Настройка профиля"), 0);
  EXPECT_EQ(WineBench::ReadFile(Profiles() + "1280x720@23.976"), created);

  // Selecting every profile deletes nothing.
  EXPECT_EQ(ManagerCommand("profiles delete"), "ok 1");
  ASSERT_EQ(Dialog(kDelete), 0);
  EXPECT_EQ(bench.Robot({"dlg-select", "21", "0", "1", "--caption", kDelete}).exitCode, 0);
  Press(kDelete, "Удалить");
  EXPECT_NE(BoxText().find("Нельзя удалить все профили!"), std::string::npos);
  EXPECT_TRUE(WineBench::Exists(Profiles() + "1280x720@23.976"));
  EXPECT_TRUE(WineBench::Exists(Profiles() + "1920x1080@25"));
  // One of the two goes; the last one left cannot be deleted.
  EXPECT_EQ(bench.Robot({"dlg-select", "21", "0", "--caption", kDelete}).exitCode, 0);
  Press(kDelete, "Удалить");
  EXPECT_NE(BoxText().find("<1280x720@23.976>"), std::string::npos);
  EXPECT_FALSE(WineBench::Exists(Profiles() + "1280x720@23.976"));
  EXPECT_EQ(ManagerCommand("profiles delete"), "ok 1");
  ASSERT_EQ(Dialog(kDelete), 0);
  EXPECT_EQ(bench.Robot({"dlg-select", "21", "0", "--caption", kDelete}).exitCode, 0);
  Press(kDelete, "Удалить");
  EXPECT_NE(BoxText().find("Нельзя удалить все профили!"), std::string::npos);
  EXPECT_TRUE(WineBench::Exists(Profiles() + "1920x1080@25"));
  Press(kDelete, "Отмена");

  CloseManager(pid);
  const std::string ini = WineBench::ReadFile(bench.SettingsRoot() + "Settings/ZIRMgr.ini");
  EXPECT_NE(ini.find("F2DistanceFromLeftMargin="), std::string::npos) << ini;
}

TEST_F(ProfilesE2E, AnEditorChangeWhileSmoothingReachesTheEnginePipe) {
  Settings("");
  const pid_t pid = Manager();
  const std::string j = Emulator("editor", {"--file", "C:\\Videos\\film.mkv", "--size", "1280x720", "--rate",
                                            "23.976", "--engine-pipe"});
  ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 40000)) << bench.Log();
  auto connected = [&] {
    for (const auto& e : Journal(j))
      if (e.Get("what") == "engine-pipe" && e.Get("state") == "connected") return true;
    return false;
  };
  ASSERT_TRUE(bench.WaitFor(connected, 30000)) << bench.Log();
  sleep(1);  // the manager's poll sees the pipe open

  // A delay changed since the set-up: the editor's refresh gives the decoder the delay in force, then its
  // filter on.
  const std::string settingsIni = bench.SettingsRoot() + "Settings/settings.ini";
  std::string ini = WineBench::ReadFile(settingsIni);
  ini = ini.find("VDelay=0\r\n") != std::string::npos ? ReplaceAll(ini, "VDelay=0\r\n", "VDelay=120\r\n")
                                                      : ini + "VDelay=120\r\n";
  WineBench::WriteFile(settingsIni, ini);
  EXPECT_EQ(ManagerCommand("profiles editor"), "ok 1");
  ASSERT_EQ(Dialog("Параметры профиля"), 0) << bench.Log();
  auto refreshed = [&] {
    bool delay = false;
    for (const auto& e : Journal(j)) {
      if (e.kind != "remote" || e.Get("name") != "set") continue;
      if (e.Get("param") == "1801") delay = e.Get("arg") == "120";
      if (delay && e.Get("param") == "1251" && e.Get("arg") == "1") return true;
    }
    return false;
  };
  EXPECT_TRUE(bench.WaitFor(refreshed, 10000)) << WineBench::ReadFile(j);
  // Ex1m "2 - 2m": command 21, the shader left as it is.
  EXPECT_EQ(bench.Robot({"dlg-select", "302", "0", "--caption", "Параметры профиля"}).exitCode, 0);
  auto received = [&] {
    for (const auto& e : Journal(j))
      if (e.kind == "pipe" && e.Get("name") == "received" && e.Get("cmd") == "21") return e.Get("args");
    return std::string();
  };
  ASSERT_TRUE(bench.WaitFor([&] { return !received().empty(); }, 15000)) << bench.Log();
  EXPECT_EQ(received(), "-1000,2");
  Press("Параметры профиля", "Сохранить и закрыть");
  EXPECT_EQ(DialogGone("Параметры профиля"), 0);
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
