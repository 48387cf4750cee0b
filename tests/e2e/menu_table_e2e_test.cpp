// Every entry of the shipped ZIRMgr.config on the shipped settings, picked by its caption as a user picks
// it, and checked where its effect shows: the key in the file its reader reads, MediaInfo.ini or the
// decoder's journal after the next set-up, or the window that opens. The hot keys get the same table.
// The rows run in a few manager runs (idle, then while a video plays smoothed) to keep the time down.
#include <cctype>

#include "common/text.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kClose = "0x10";  // WM_CLOSE

class MenuTableE2E : public PlaybackE2E {
 protected:
  // The settings a fresh install ships, as the first start seeds them (only the error box is silenced).
  void ShippedSettings() {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    bench.Run({"mkdir", "-p", dir});
    for (const char* f : {"settings.ini", "default.ini"})
      WineBench::WriteFile(dir + f, WineBench::ReadFile(bench.Dist() + "/Resources/Settings/" + f));
    WineBench::WriteFile(dir + "ZIRMgr.ini", ReplaceAll(WineBench::ReadFile(bench.Dist() + "/Resources/Settings/ZIRMgr.ini"),
                                                        "Silent=0", "Silent=1"));
  }
  std::string File(char which) {
    const std::string dir = bench.SettingsRoot() + "Settings/";
    return WineBench::ReadFile(dir + (which == 'M' ? "ZIRMgr.ini" : which == 'I' ? "MediaInfo.ini" : "settings.ini"));
  }
  // The value of `key` in [main] of the file's text (MediaInfo.ini has one section), or "?" when absent.
  static std::string ValueOf(const std::string& text, const std::string& key) {
    bool main = true;
    for (const std::string& raw : SplitLines(text)) {
      const std::string line = Trim(raw);
      if (!line.empty() && line[0] == '[') main = EqualsNoCase(line, "[main]") || EqualsNoCase(line, "[MediaInfo]");
      const size_t eq = line.find('=');
      if (main && eq != std::string::npos && EqualsNoCase(Trim(line.substr(0, eq)), key)) return Trim(line.substr(eq + 1));
    }
    return "?";
  }
  bool WaitValue(char file, const std::string& key, const std::string& value, int ms = 10000) {
    return bench.WaitFor([&] { return ValueOf(File(file), key) == value; }, ms);
  }
  // A window of the manager opened: waits for it, then closes it as the user would.
  bool WindowOpens(const std::vector<std::string>& which) {
    std::vector<std::string> wait = {"wait"};
    wait.insert(wait.end(), which.begin(), which.end());
    wait.insert(wait.end(), {"--visible", "--timeout", "15000"});
    if (bench.Robot(wait).exitCode != 0) return false;
    std::vector<std::string> close = {"post", kClose, "0", "0"};
    close.insert(close.end(), which.begin(), which.end());
    bench.Robot(close);
    std::vector<std::string> gone = {"wait-gone"};
    gone.insert(gone.end(), which.begin(), which.end());
    gone.insert(gone.end(), {"--visible", "--timeout", "10000"});
    bench.Robot(gone);
    return true;
  }
  std::string SmoothedVideo() {
    const std::string journal = Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
    return bench.WaitFor([&] { return WasShown(journal, "Воспроизведение"); }, 40000) ? journal : "";
  }
  std::string LastSet(const std::string& journal, const std::string& param) {
    std::string last;
    for (const auto& e : Journal(journal))
      if (e.kind == "remote" && e.Get("name") == "set" && e.Get("param") == param) last = e.Get("arg");
    return last;
  }
  // Whether a text holding `fragment` was shown after the first `since` texts.
  bool ShownSince(const std::string& journal, size_t since, const std::string& fragment) {
    const auto shown = Shown(journal);
    for (size_t i = since; i < shown.size(); ++i)
      if (shown[i].Get("text").find(fragment) != std::string::npos) return true;
    return false;
  }
};

// Where a row's effect shows.
struct KeyRow {
  std::vector<std::string> path;
  char file;  // 'S' settings.ini, 'M' ZIRMgr.ini
  const char* key;
  const char* value;
};

TEST_F(MenuTableE2E, EverySettingOfTheShippedMenuReachesItsReadersFile) {
  ShippedSettings();
  pid_t pid = Manager();
  // The shipped level: the simple menu, with the way to the others.
  const std::string simple = Items();
  EXPECT_NE(simple.find("\tИнтерфейс"), std::string::npos) << simple;
  EXPECT_NE(simple.find("\tПростой"), std::string::npos) << simple;
  EXPECT_EQ(simple.find("\tМонитор"), std::string::npos) << simple;
  EXPECT_EQ(simple.find("\tСкрытые настройки"), std::string::npos) << simple;
  EXPECT_EQ(simple.find("\tПодсветка RIZevedu"), std::string::npos) << simple;  // no rizevedu.exe

  const KeyRow rows[] = {
      {{"Интерфейс", "Эксперт"}, 'M', "DefInterface", "2"},
      {{"Проверять обновления"}, 'M', "CheckForUpdates", "0"},
      {{"ffdShow деинтерлейс"}, 'M', "DeInterlace", "1"},
      {{"Пропустить каждый второй кадр"}, 'M', "DropEven", "1"},
      {{"Аварийное удвоение"}, 'M', "EFrameDoubling", "1"},
      {{"Автоподрезка черных краев"}, 'S', "AutoCrop", "1"},
      {{"Подрезка краев кадра", "По кадру 16:9"}, 'S', "HandCrop", "16:9"},
      {{"Подрезка краев кадра", "16 точек"}, 'S', "HandCrop", "p16:16:16:16"},
      {{"Подсветка краев", "До формы экрана с увеличением"}, 'S', "Zuvadavovad", "Full"},
      {{"Подсветка краев", "Выключено"}, 'M', "DefaultZuvadavovad", "Full"},  // the light hot key's choice
      {{"Тип подсветки", "Яркая"}, 'S', "ZuvadavovadType", "Bright"},
      {{"Тип подсветки", "Яркая"}, 'M', "DefaultZuvadavovadType", "Bright"},
      {{"Стерео режим (3D)", "Половинная стереопара сверху вниз"}, 'S', "StereoMode", "4"},
      {{"Стерео режим (3D)", "Обычный 2D"}, 'S', "StereoMode", "0"},
      {{"Определять стереопару по форме кадра"}, 'M', "StereoMode_AutoDetect", "1"},
      {{"Задержка видео", "40 мс"}, 'S', "VDelay", "40"},
      {{"Размер прямого буфера кадров", "Большой"}, 'S', "ExBuffAheadAdd", "4"},
      {{"BETA: Сила шума", "Средняя"}, 'S', "noiseStrength", "2"},
      {{"BETA: Сила шума", "Выключено"}, 'S', "noiseStrength", "None"},
      {{"Плавность на перемотке", "Сохранять"}, 'S', "StopSmoothDelayOnRewind", "0"},
      {{"Монитор", "Заданный монитор с заданной частотой"}, 'M', "MonNum", "2"},
      {{"Фильтровать профили по частоте"}, 'S', "FPSPriority", "1"},
      {{"Ближайший больший по величине потока"}, 'S', "UPFindMethodProf", "1"},
      {{"Облегчать настройку при нехватке производительности"}, 'M', "AutoLighten", "1"},
      {{"Выводить OSD сообщения"}, 'M', "ShowOSD", "0"},
      {{"Время показа OSD сообщений", "8 секунд"}, 'S', "OSDDelaySec", "8"},
      {{"Приоритет плеера", "Выше среднего"}, 'S', "PriorityPlayer", "2"},
      {{"Language (Язык)", "English"}, 'S', "LNGFile", "English"},
      // In English the submenu's Russian half is a blank; the files are listed by their own names.
      {{"Language  ", "Русский"}, 'S', "LNGFile", "Russian"},
  };
  for (const KeyRow& r : rows) {
    if (!Pick(r.path)) continue;
    EXPECT_TRUE(WaitValue(r.file, r.key, r.value))
        << Joined(r.path) << ": " << r.key << " is " << ValueOf(File(r.file), r.key) << "\n" << File(r.file);
  }
  // The autostart entry follows its switch (the shipped start-up brought it in line with "true").
  const std::string run = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const bool wasOn = !bench.RegQuery(run, "ZIRMgr").empty();
  if (Pick({"Загружать вместе с Windows"}))
    EXPECT_TRUE(bench.WaitFor([&] { return bench.RegQuery(run, "ZIRMgr").empty() == wasOn; }, 10000));
  if (Pick({"Загружать вместе с Windows"}))
    EXPECT_TRUE(bench.WaitFor([&] { return bench.RegQuery(run, "ZIRMgr").empty() != wasOn; }, 10000));
  bench.RegDelete(run, "ZIRMgr");
  // The expert level shows the monitor's rows (their radio mark, read from ZIRMgr.ini, is a unit test's).
  const std::string expert = Items();
  EXPECT_NE(expert.find("\tЗаданный монитор с заданной частотой"), std::string::npos) << expert;
  // A light-type change is logged.
  EXPECT_TRUE(bench.WaitLog("Смена подсветки: Bright", 5000)) << bench.Log();

  CloseManager(pid);
}

TEST_F(MenuTableE2E, EveryCommandOfTheShippedMenuOpensItsWindowOrActs) {
  ShippedSettings();
  pid_t pid = Manager();
  ASSERT_TRUE(Pick({"Интерфейс", "Эксперт"}));
  ASSERT_TRUE(WaitValue('M', "DefInterface", "2"));
  // The items that open a window. "Тест дрожания", "AVS-скрипт последнего запуска", the RIZevedu items
  // (hidden without rizevedu.exe) and the GPU switch (greyed without an OpenCL device) have their own
  // scenarios in standins_e2e_test.cpp; "Дополнительную информацию" opens the report of a processed
  // video, which an idle manager does not have.
  struct WindowRow {
    std::vector<std::string> path;
    std::vector<std::string> window;
  } windows[] = {
      {{"Изменить горячие клавиши"}, {"--class", "ZIRMgrHotKeys"}},
      {{"Графики производительности"}, {"--class", "ZirPerformanceWindow"}},
      {{"Сбросить профили"}, {"--class", "ZirResetProfiles"}},
      {{"О программе ..."}, {"--class", "ZIRMgrForm1"}},
      {{"Профили настроек алгоритмов", "Добавить ..."}, {"--class", "#32770", "--caption", "Добавление нового профиля"}},
      {{"Профили настроек алгоритмов", "Удалить ..."}, {"--class", "#32770", "--caption", "Удаление профиля"}},
      {{"Профили настроек алгоритмов", "1280x720@23.976 ..."}, {"--class", "#32770", "--caption", "Настройка профиля"}},
      {{"Журнал последнего запуска"}, {"--class", "Notepad"}},
      {{"Скрытые настройки"}, {"--class", "Notepad"}},
  };
  for (const WindowRow& w : windows) {
    if (!Pick(w.path)) continue;
    EXPECT_TRUE(WindowOpens(w.window)) << Joined(w.path) << "\n" << bench.Log();
  }
  // The export without a video asks for one to play with the shipped player, or says it is missing.
  for (const char* item : {"AVS-скрипт для видео", "AVS-фильтр для XviD4PSP5"}) {
    if (!Pick({item})) continue;
    const RunResult box = bench.Robot({"msgbox-text", "--class", "#32770", "--timeout", "10000"});
    const bool asked = box.out.find("Media Player Classic") != std::string::npos;
    EXPECT_TRUE(asked || WindowOpens({"--class", "#32770", "--caption", "Открыть видео файл"})) << item << box.out;
    if (asked) bench.Robot({"msgbox-press", "--id", "1", "--class", "#32770", "--caption", "ZIR Manager"});
  }
  // Stopping and resuming (its effect on a playing video is in the hot-key table: the same command).
  ASSERT_TRUE(Pick({"Остановить работу ZIR"}));
  ASSERT_TRUE(Pick({"Остановить работу ZIR"}));
  // Exit ends the program.
  ASSERT_TRUE(Pick({"Выход"}));
  EXPECT_EQ(bench.WaitExit(pid, 20000), 0) << bench.Log();
}

TEST_F(MenuTableE2E, WhileAVideoPlaysEachPickTakesEffectAtTheNextSetUp) {
  ShippedSettings();
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  EXPECT_EQ(ValueOf(File('I'), "CBHWidth"), "1280") << File('I');
  struct SetUpRow {
    std::vector<std::string> path;
    const char* mediaKey;  // MediaInfo.ini's key, or a decoder parameter's number
    const char* value;
  } rows[] = {
      // Full-width side by side: each view is half the frame.
      {{"Стерео режим (3D)", "Стереопара слева направо"}, "CBHWidth", "640"},
      {{"Стерео режим (3D)", "Обычный 2D"}, "CBHWidth", "1280"},
      // A 4:3 crop of a 16:9 frame takes 160 pixels off each side.
      {{"Подрезка краев кадра", "По кадру 4:3"}, "CropParams", "160:0:160:0"},
      {{"Подрезка краев кадра", "8 точек"}, "CropParams", "8:8:8:8"},
      {{"Подрезка краев кадра", "Без подрезки"}, "CropParams", "0:0:0:0"},
      // The engine's settings reach the decoder's filter.
      {{"Задержка видео", "80 мс"}, "1801", "80"},
      {{"BETA: Сила шума", "Слабая"}, "503", "1"},
      {{"BETA: Сила шума", "Выключено"}, "501", "0"},
  };
  for (const SetUpRow& r : rows) {
    const size_t before = Shown(journal).size();
    if (!Pick(r.path)) continue;
    const bool param = std::isdigit(static_cast<unsigned char>(r.mediaKey[0])) != 0;
    EXPECT_TRUE(bench.WaitFor(
        [&] { return param ? LastSet(journal, r.mediaKey) == r.value : ValueOf(File('I'), r.mediaKey) == r.value; },
        40000))
        << Joined(r.path) << "\n" << File('I') << bench.Log();
    // The next pick comes once this set-up has ended (the playback text is shown again), as a user's would.
    if (!param) EXPECT_TRUE(bench.WaitFor([&] { return ShownSince(journal, before, "Воспроизведение"); }, 40000));
  }
  // The edge light to the screen's shape lights the margins of a picture narrower than the screen: a 4:3
  // crop of the 16:9 frame (960 x 720) on the 16:9 screen is enlarged to 1280 x 720.
  for (const std::vector<std::string>& path : {std::vector<std::string>{"Подрезка краев кадра", "По кадру 4:3"},
                                               std::vector<std::string>{"Подсветка краев", "До формы экрана"}}) {
    const size_t before = Shown(journal).size();
    ASSERT_TRUE(Pick(path));
    EXPECT_TRUE(bench.WaitFor([&] { return ShownSince(journal, before, "Воспроизведение"); }, 40000)) << Joined(path);
  }
  EXPECT_TRUE(bench.WaitFor(
      [&] {
        const std::string m = File('I');
        return ValueOf(m, "ResWidth") == "960" && ValueOf(m, "WithZuvadavovadWidth") == "1280" &&
               ValueOf(m, "WithZuvadavovadHeight") == "720";
      },
      40000))
      << File('I') << bench.Log();
  // The switches whose effect the status on screen names.
  struct ShownRow {
    std::vector<std::string> path;
    const char* text;
  } shown[] = {
      {{"ffdShow деинтерлейс"}, "Деинтерлейс Вкл."},
      {{"Пропустить каждый второй кадр"}, "Пропустить каждый второй кадр"},
      {{"Автоподрезка черных краев"}, "Автоподрезка Вкл."},
  };
  for (const ShownRow& r : shown) {
    const size_t before = Shown(journal).size();
    if (!Pick(r.path)) continue;
    EXPECT_TRUE(bench.WaitFor([&] { return ShownSince(journal, before, r.text); }, 40000)) << Joined(r.path);
    bench.WaitFor([&] { return ShownSince(journal, before, "Воспроизведение"); }, 40000);
  }
  CloseManager(pid);
}

TEST_F(MenuTableE2E, EveryHotKeyWhileSmoothingDoesWhatItsItemDoes) {
  ShippedSettings();
  pid_t pid = Manager();
  const std::string journal = SmoothedVideo();
  ASSERT_FALSE(journal.empty()) << bench.Log();
  auto press = [&](int id) {
    EXPECT_EQ(bench.Robot({"hotkey", std::to_string(id), "--class", "ZIRMgrForm1"}).exitCode, 0) << id;
  };
  struct Row {
    int id;
    const char* shown;  // a text the decoder shows, or nullptr
    char file;          // a key written, or 0
    const char* key;
    const char* value;
  } rows[] = {
      {1005, "Деинтерлейс Вкл.", 'M', "DeInterlace", "1"},
      {1011, "Субтитры Вкл.", 0, nullptr, nullptr},
      {1010, "<font color=#FF9900><b>", 0, nullptr, nullptr},
      {1012, nullptr, 'S', "Zuvadavovad", "MON"},
      {1014, nullptr, 'S', "EnableHWZuvadavovad", "1"},
      // A 16:9 frame steps through half side by side, half over-under and 2D.
      {1013, "Половинная стереопара слева направо", 'S', "StereoMode", "3"},
      // The bench has no OpenCL device: the GPU key says so and switches nothing on.
      {1015, "OpenCL-видеоадаптеров не обнаружено", 0, nullptr, nullptr},
      {1016, "Автоподрезка Вкл.", 'S', "AutoCrop", "1"},
      {1004, "Работа ZIR временно остановлена", 0, nullptr, nullptr},
      {1004, "Воспроизведение", 0, nullptr, nullptr},
      {1008, "OSD Выкл.", 'M', "ShowOSD", "0"},
  };
  for (const Row& r : rows) {
    const size_t before = Shown(journal).size();
    press(r.id);
    if (r.shown) EXPECT_TRUE(bench.WaitFor([&] { return ShownSince(journal, before, r.shown); }, 40000)) << r.id;
    if (r.file) EXPECT_TRUE(WaitValue(r.file, r.key, r.value)) << r.id << ": " << r.key << "\n" << File(r.file);
  }
  // The window keys open their window and close it again.
  press(1003);
  EXPECT_EQ(bench.Robot({"wait", "--class", "ZirPerformanceWindow", "--visible", "--timeout", "10000"}).exitCode, 0);
  press(1003);
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", "ZirPerformanceWindow", "--visible", "--timeout", "10000"}).exitCode, 0);
  press(1002);
  EXPECT_EQ(bench.Robot({"wait", "--class", "#32770", "--caption", "Настройка активного профиля", "--visible",
                         "--timeout", "15000"})
                .exitCode,
            0)
      << bench.Log();
  press(1002);
  EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32770", "--caption", "Настройка активного профиля", "--visible",
                         "--timeout", "15000"})
                .exitCode,
            0);
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
