// Translations under Wine: the chosen language reaches the log and the on-screen messages.
#include "playback_fixture.h"
#include "ui/osd.h"

namespace zir::e2e {
namespace {

class LanguageE2E : public PlaybackE2E {
 protected:
  // Plays a 1280x720 23.976 fps video until the manager has set it up; returns the emulator's journal.
  std::string PlayUntilConfigured(const std::string& runningText) {
    std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
    EXPECT_TRUE(bench.WaitFor(
        [&] {
          for (const auto& e : Shown(journal))
            if (e.Get("text").find(runningText) != std::string::npos) return true;
          return false;
        },
        40000))
        << bench.Log();
    return journal;
  }
  // The status message of a configured video: green, at the automatic position near the bottom.
  void ExpectGreenStatusAtTheBottom(const std::string& journal, const std::string& runningText) {
    OsdFont font = ComputeOsdFont(1280, 1.0, 1.0, 0);
    bool found = false;
    for (const auto& e : Shown(journal)) {
      if (e.Get("text").find(runningText) == std::string::npos) continue;
      found = true;
      EXPECT_NE(e.Get("text").find("<font color=#00FF00>"), std::string::npos) << e.Get("text");
      EXPECT_EQ(e.Get("y"), std::to_string(OsdTop(0, 720, font.size))) << e.Get("text");
      EXPECT_EQ(e.Get("x"), "10");
      EXPECT_EQ(e.Get("enc"), "utf16");
    }
    EXPECT_TRUE(found);
  }
};

TEST_F(LanguageE2E, EnglishReachesTheLogAndTheScreen) {
  Settings("LNGFile=English\r\n");
  pid_t pid = Manager({}, "Start: ready to work");
  std::string log = bench.Log();
  EXPECT_NE(log.find("Start: load language file - English"), std::string::npos) << log;
  EXPECT_NE(log.find("Start: cleaning the Logs folder"), std::string::npos) << log;
  EXPECT_EQ(log.find("Start: очистка папки Logs"), std::string::npos) << log;
  EXPECT_NE(log.find(". Duration: "), std::string::npos) << log;

  std::string journal = PlayUntilConfigured("Playback");
  ExpectGreenStatusAtTheBottom(journal, "Playback");
  for (const auto& e : Shown(journal)) {
    std::string text = e.Get("text");
    for (unsigned char c : text) EXPECT_TRUE(c != 0xD0 && c != 0xD1) << "Cyrillic on screen: " << text;
  }
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
}

TEST_F(LanguageE2E, RussianStaysRussian) {
  Settings("LNGFile=Russian\r\n");
  pid_t pid = Manager();
  EXPECT_NE(bench.Log().find("Start: очистка папки Logs"), std::string::npos);
  std::string journal = PlayUntilConfigured("Воспроизведение");
  ExpectGreenStatusAtTheBottom(journal, "Воспроизведение");
  // The video report of the configured video, in the code page.
  std::string report = WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "Logs/debuginfo.txt"));
  EXPECT_EQ(report.rfind("Параметры последнего обработанного файла видео:\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("Размер кадра и частота: 1280x720 pixels, 23.976 fps\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Текущий определившийся профиль: 1280x720@23.976\r\n[main]\r\n"), std::string::npos) << report;
  bench.CloseManager();
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0);
}

}  // namespace
}  // namespace zir::e2e
