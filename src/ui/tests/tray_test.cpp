/*
 * Drives a Tray through fakes of its outside services and checks what it shows, stores, registers
 * and calls. FakeIcon acts as both the icon and the menu host: Track saves the menu built for each
 * right click and answers with the id of the node whose caption equals pick. FakeRegistrar keeps
 * the registered hot keys by id, FakeBoxes and FakeOsdLink record the texts shown, and Recorder
 * logs each command the tray calls into its ports. The fixture writes a 1251-encoded menu file
 * into an in-memory file system and builds the Tray over all of these. Each test then sets pick, a
 * state or a hot key and reads back the recorded effects or the settings files.
 */
#include "ui/tray.h"
#include "ui/tray_busy_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "common/codepage.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

struct FakeIcon : TrayIcon, MenuHost {
  std::vector<std::pair<int, std::string>> shown;
  std::string pick;  // the caption the user clicks
  std::vector<MenuNode> last;
  void Show(int icon, const std::string& hint) override { shown.push_back({icon, hint}); }
  int Track(const std::vector<MenuNode>& menu) override {
    last = menu;
    const MenuNode* n = FindCaption(last, pick);
    // When no node has the picked caption, Track answers 0.
    return n ? n->id : 0;
  }
};

struct FakeRegistrar : HotKeyRegistrar {
  std::map<int, int> held;
  // Register always succeeds and replaces any key held under the same id, so held.size() counts
  // the ids currently registered.
  bool Register(int id, int, int key) override { return held[id] = key, true; }
  void Unregister(int id) override { held.erase(id); }
};

struct FakeBoxes : MessageBoxes {
  std::vector<std::string> texts;
  // Every box answers 1, whatever its flags.
  int Show(const std::string& t, unsigned) override { return texts.push_back(t), 1; }
};

// Implements all six tray ports at once on top of the Null bases. Each overridden command appends
// a tag to calls, and the plain fields (decoder, smoothing, gpus, conversion, allowedModes, cycle,
// window) let a test set what the tray is told.
struct Recorder : NullTrayCommands, NullTrayProfiles, NullTrayScripts, NullTrayPictureWindows, NullTrayPerformance,
                  NullTrayProgram {
  std::vector<std::string> calls;
  bool decoder = false;
  std::vector<std::string> profiles = {"1920x1080@23.976"};
  void Exit() override { calls.push_back("exit"); }
  void Quit() override { calls.push_back("quit"); }
  void RunHook(const std::string& k, const std::string& v) override { calls.push_back("hook " + k + "=" + v); }
  void ReapplyPlayback() override { calls.push_back("reapply"); }
  void RefreshEngineSettings() override { calls.push_back("engine"); }
  bool DecoderConnected() override { return decoder; }
  std::vector<std::string> ProfileNames() override { return profiles; }
  void ShowProfile(const std::string& n) override { calls.push_back("profile " + n); }
  void DeleteProfile() override { calls.push_back("delete"); }
  void AddProfile() override { calls.push_back("add"); }
  bool SmoothingActive() override { return smoothing; }
  void ExportScript(int mode) override { calls.push_back("export " + std::to_string(mode)); }
  void OpenVideoForExport(int mode) override { calls.push_back("open video " + std::to_string(mode)); }
  bool smoothing = false;
  void ShowCropWindow() override { calls.push_back("crop window"); }
  void ShowCustomLightWindow() override { calls.push_back("light window"); }
  void ShowLastScript() override { calls.push_back("last script"); }
  void ConfigureRizevedu() override { calls.push_back("rizevedu"); }
  std::vector<std::string> gpus;
  std::vector<std::string> GpuDevices() override { return gpus; }
  std::string conversion;
  std::string PlayingConversion() override { return conversion; }
  std::string allowedModes = "01234";
  // Mode m is allowed when its digit appears in allowedModes; "024" allows 0, 2 and 4.
  bool StereoModeAllowed(int mode) override { return allowedModes.find(char('0' + mode)) != std::string::npos; }
  std::string cycle;
  uint64_t window = 7;
  // Gives the tray the window id through the out parameter and returns cycle, the sequence of
  // modes the stereo hot key steps through.
  std::string StereoCycle(uint64_t& w) override { return w = window, cycle; }
};

struct FakeOsdLink : OsdLink {
  std::vector<std::string> texts;
  bool Alive() override { return true; }
  void SetParam(int, int) override {}
  void ShowText(int, int, int, const std::string& bytes) override { texts.push_back(bytes); }
  void ClearText() override {}
};
struct FakeOsdSource : OsdSource {
  OsdSettings Settings() override { return {}; }
  OsdPicture Picture() override { return {1920, 1080, 1.0, 0, 25, true}; }
};

// Menu rows as the tests use them: key;caption opens a choice and is followed by -value;caption
// rows, with default marking the initial one. --- is a separator, and key;caption;true or false is
// a switch.
const char kMenu[] =
    "VDelay;Задержка видео\r\n-0;Нет;default\r\n-40;40 мс\r\n---\r\n"
    "ShowOSD;Выводить OSD сообщения;true\r\nAutoCrop;Автоподрезка черных краев;false\r\n"
    "MyOwnKey;Свой ключ;false\r\nExit;Выход\r\n";

class TrayTest : public ::testing::Test {
 protected:
  // Creates the program folder C:\P and the settings root C:\R, writes the menu as 1251 bytes, and
  // opens the settings files before any test builds the menu.
  void SetUp() override {
    SetAnsiCodePage(1251);
    fs.CreateDir("C:\\P");
    fs.CreateDir("C:\\P\\Language");
    fs.CreateDir("C:\\R");
    fs.CreateDir("C:\\R\\Settings");
    fs.AddFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi(kMenu, 1251));
    folders.program = "C:\\P\\";
    folders.settingsRoot = "C:\\R\\";
    settings.Open("C:\\R\\Settings\\settings.ini", "C:\\R\\Settings\\", "ZIRMgr");
    log.SetPath("C:\\R\\Log.txt");
  }
  // Reads a key from the main section of settings.ini; "?" means the key was never written, which
  // several tests check for.
  std::string Stored(const std::string& key) { return settings.Settings().ReadString("main", key, "?"); }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  SettingsFiles settings{fs};
  Language language{fs, "C:\\P\\Language\\"};
  Folders folders;
  FakeIcon icon;
  FakeRegistrar reg;
  FakeBoxes boxes;
  FakeOsdLink osdLink;
  FakeOsdSource osdSource;
  Osd osd{osdLink, osdSource, language};
  Recorder rec;
  // Every port points at the one Recorder, so a single calls list shows the order of all commands.
  TrayPorts Ports() {
    TrayPorts p;
    p.commands = &rec;
    p.profiles = &rec;
    p.scripts = &rec;
    p.picture = &rec;
    p.performance = &rec;
    p.program = &rec;
    return p;
  }
  // tray is declared last, so every part and port it receives is already constructed; icon is
  // passed twice, once as the icon and once as the menu host.
  Tray tray{TrayParts{icon, icon, reg, fs, settings, language, osd, log, boxes, folders, "C:\\P\\ZIRMgr.config"},
            Ports()};
};

TEST_F(TrayTest, TheIconFollowsTheStateAndASecondSameStateDoesNothing) {
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  // The two identical calls produce one Show; the hint is the program name, a CR, and the state
  // text.
  ASSERT_EQ(icon.shown.size(), 1u);
  EXPECT_EQ(icon.shown[0].first, 1);
  EXPECT_EQ(icon.shown[0].second, "ZIR Manager\rОжидание появления ffdshow video");
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(icon.shown.back().first, 0);
}

TEST_F(TrayTest, PlaybackHotKeysAreRegisteredOnlyWhileSmoothing) {
  tray.Register();
  // 13 keys while playing and 3 otherwise: the 10 playback keys follow the state.
  EXPECT_EQ(reg.held.size(), 13u);
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  EXPECT_EQ(reg.held.size(), 3u);
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(reg.held.size(), 13u);
  // The crop detection animates the icon under the playback text: the keys stay.
  tray.TrayState(tray::kConfiguring + 1, "Воспроизведение");
  EXPECT_EQ(reg.held.size(), 13u);
  tray.TrayState(tray::kPaused, "Пауза");
  EXPECT_EQ(reg.held.size(), 3u);
  // Configuring counts as not smoothing, so only the 3 other keys remain.
  tray.TrayState(tray::kConfiguring, "Настройка плавного воспроизведения");
  EXPECT_EQ(reg.held.size(), 3u);
}

TEST_F(TrayTest, PickingItemsStoresTheSettingRunsTheHookAndMirrorsTheMenu) {
  // HandCrop is written before Build and is not in kMenu; it must survive the menu's sync.
  settings.Settings().WriteString("main", "HandCrop", "8");
  tray.Build();
  // SyncSwitches writes each menu key's initial value into settings.ini: VDelay gets its default
  // row 0, and AutoCrop its false as 0.
  tray.SyncSwitches();
  EXPECT_EQ(Stored("VDelay"), "0");
  EXPECT_EQ(Stored("AutoCrop"), "0");
  struct Case {
    const char* caption;
    const char* key;
    const char* value;
    const char* last;  // what follows the hook
  };
  const Case cases[] = {
      {"40 мс", "VDelay", "40", "engine"},  // the engine reads the video delay itself
      {"Свой ключ", "MyOwnKey", "1", "reapply"},
      {"Свой ключ", "MyOwnKey", "0", "reapply"},
  };
  // Each pick opens the menu and clicks one item. The hook runs first with key=value, then comes
  // either a reapply or an engine refresh. Picking the switch twice toggles it to 1 and then back
  // to 0.
  for (const Case& c : cases) {
    rec.calls.clear();
    icon.pick = c.caption;
    tray.OnRightClick();
    EXPECT_EQ(Stored(c.key), c.value) << c.caption;
    ASSERT_GE(rec.calls.size(), 2u) << c.caption;
    EXPECT_EQ(rec.calls[0], std::string("hook ") + c.key + "=" + c.value);
    EXPECT_EQ(rec.calls[1], c.last);
  }
  EXPECT_EQ(Stored("HandCrop"), "8");  // not in the menu, and kept
  // Exit produces only the exit command: no hook and no stored value.
  icon.pick = "Выход";
  rec.calls.clear();
  tray.OnRightClick();
  EXPECT_EQ(rec.calls, std::vector<std::string>{"exit"});
}

TEST_F(TrayTest, TheCustomFrameCropOpensTheCropWindowInsteadOfSettingTheVideoUpAgain) {
  fs.WriteFile("C:\\P\\ZIRMgr.config",
               Utf8ToAnsi("HandCrop;Подрезка краев кадра\r\n-None;Без подрезки;default\r\n"
                          "-CustomCrop;Задать вручную...\r\n-p8:8:8:8;8 точек\r\n",
                          1251));
  tray.Build();
  icon.pick = "Задать вручную...";
  tray.OnRightClick();
  // CustomCrop runs the hook and then opens the crop window instead of a reapply.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hook HandCrop=CustomCrop", "crop window"}));
  rec.calls.clear();
  icon.pick = "8 точек";
  tray.OnRightClick();
  // An ordinary crop row runs the hook and reapplies.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hook HandCrop=p8:8:8:8", "reapply"}));
  EXPECT_EQ(Stored("HandCrop"), "p8:8:8:8");  // where the crop reads it
}

// The menu's rows reach the keys their readers read, in the readers' files, and the radio mark of a key kept
// in ZIRMgr.ini follows the choice.
const char kReaderMenu[] =
    "MonNum;Монитор\r\n-0;Монитор с плеером;default\r\n-1;Заданный монитор\r\n"
    "-2;Заданный монитор с заданной частотой\r\n"
    "Zuvadavovad;Подсветка краев\r\n-None;Выключено;default\r\n-MON;До формы экрана\r\n-Zoom;Увеличение кадра\r\n"
    "ZuvadavovadType;Тип подсветки\r\n-Soft;Мягкая;default\r\n-CustomLight;Своя...\r\n"
    "StereoMode;Стерео режим (3D)\r\n-0;Обычный 2D;default\r\n-1;Стереопара слева направо\r\n"
    "-2;Стереопара сверху вниз\r\n-3;Половинная стереопара слева направо\r\n"
    "-4;Половинная стереопара сверху вниз\r\n"
    "StereoMode_AutoDetect;Определять стереопару по форме кадра;false\r\n"
    "noiseStrength;BETA: Сила шума\r\n-None;Выключено;default\r\n-1;Слабая\r\n";

TEST_F(TrayTest, EachRowReachesItsReaderAndTheMarkFollowsTheReadersFile) {
  fs.WriteFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi(kReaderMenu, 1251));
  tray.Build();
  struct Case {
    const char* caption;
    const char* key;
    bool inManagerIni;
    const char* value;
  } cases[] = {
      {"Заданный монитор", "MonNum", true, "1"},
      {"Заданный монитор с заданной частотой", "MonNum", true, "2"},
      {"До формы экрана", "Zuvadavovad", false, "MON"},
      {"Увеличение кадра", "Zuvadavovad", false, "Zoom"},
      {"Своя...", "ZuvadavovadType", false, "CustomLight"},
      {"Половинная стереопара сверху вниз", "StereoMode", false, "4"},
      {"Определять стереопару по форме кадра", "StereoMode_AutoDetect", true, "1"},
      {"Слабая", "noiseStrength", false, "1"},
  };
  // Each pick stores the value in the file that inManagerIni names. A following pick of "" just
  // opens the menu, so icon.last shows whether the chosen row is checked.
  for (const Case& c : cases) {
    icon.pick = c.caption;
    tray.OnRightClick();
    IniFile& home = c.inManagerIni ? settings.Manager() : settings.Settings();
    EXPECT_EQ(home.ReadString("main", c.key, ""), c.value) << c.caption;
    icon.pick = "";
    tray.OnRightClick();
    const MenuNode* shown = FindCaption(icon.last, c.caption);
    ASSERT_NE(shown, nullptr) << c.caption;
    EXPECT_TRUE(shown->checked) << c.caption;
  }
  // The light chosen last is the one the light hot key switches on; the type is remembered and announced.
  EXPECT_EQ(settings.Manager().ReadString("main", "DefaultZuvadavovad", ""), "Zoom");
  EXPECT_EQ(settings.Manager().ReadString("main", "DefaultZuvadavovadType", ""), "CustomLight");
  EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(), "light window"), rec.calls.end());
  // The log holds 1251 bytes and is converted, so the search runs in UTF-8.
  EXPECT_NE(AnsiToUtf8(fs.Content("C:\\R\\Log.txt")).find("Смена подсветки: CustomLight"), std::string::npos);
  ASSERT_FALSE(osdLink.texts.empty());
  EXPECT_NE(AnsiToUtf8(osdLink.texts.back()).find("Подсветка зафиксирована в скипте"), std::string::npos);
}

TEST_F(TrayTest, TheLightHotKeySwitchesBetweenTheDefaultLightAndNone) {
  fs.WriteFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi(kReaderMenu, 1251));
  tray.Build();
  // Nothing chosen yet: the light of the screen's shape.
  tray.OnHotKey(hotkey::kLight);
  EXPECT_EQ(Stored("Zuvadavovad"), "MON");
  tray.OnHotKey(hotkey::kLight);
  EXPECT_EQ(Stored("Zuvadavovad"), "None");
  // Choosing the zoom light and then the light's off row makes the zoom light the default, so the
  // next press brings it back rather than MON.
  icon.pick = "Увеличение кадра";
  tray.OnRightClick();
  icon.pick = "Выключено";
  tray.OnRightClick();  // the light's own "off"
  EXPECT_EQ(Stored("Zuvadavovad"), "None");
  tray.OnHotKey(hotkey::kLight);
  EXPECT_EQ(Stored("Zuvadavovad"), "Zoom");
  EXPECT_EQ(rec.calls.back(), "reapply");
}

TEST_F(TrayTest, StereoItemsAreEnabledWhereTheFrameAllowsAndTheHotKeyCyclesThoseModes) {
  fs.WriteFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi(kReaderMenu, 1251));
  tray.Build();
  tray.SyncSwitches();
  rec.allowedModes = "024";  // a frame whose width does not divide by 4
  icon.pick = "";
  tray.OnRightClick();
  const MenuNode* stereo = FindCaption(icon.last, "Стерео режим (3D)");
  ASSERT_NE(stereo, nullptr);
  std::string enabled;
  // One character per stereo row, + for enabled and - for disabled; with allowedModes "024", rows
  // 1 and 3 are greyed.
  for (const MenuNode& n : stereo->children) enabled += n.disabled ? '-' : '+';
  EXPECT_EQ(enabled, "+-+-+");
  // Not connected: the key does nothing.
  rec.cycle = "340";
  tray.OnHotKey(hotkey::kStereo);
  EXPECT_EQ(Stored("StereoMode"), "0");
  rec.decoder = true;
  std::string modes;
  // With the decoder connected, cycle "340" without the disallowed 3 steps through 4, 0, 4, 0, and
  // the last OSD text names mode 0.
  for (int i = 0; i < 4; ++i) {
    tray.OnHotKey(hotkey::kStereo);
    modes += Stored("StereoMode");
  }
  EXPECT_EQ(modes, "4040");  // 3 is not allowed on this frame
  EXPECT_NE(AnsiToUtf8(osdLink.texts.back()).find("Обычный 2D"), std::string::npos);
  // Another decoder window: its own order, from its start.
  rec.window = 8;
  rec.allowedModes = "01234";
  rec.cycle = "10";
  // Under window 8, the cycle "10" starts over from its beginning and gives 1; the autodetect key
  // is never written into ZIRMgr.ini.
  tray.OnHotKey(hotkey::kStereo);
  EXPECT_EQ(Stored("StereoMode"), "1");
  EXPECT_EQ(settings.Manager().ReadString("main", "StereoMode_AutoDetect", "absent"), "absent");
}

TEST_F(TrayTest, TheHintShowsTheConversionWhileSmoothingAndDropsACutFps) {
  rec.conversion = "23.976 * (5 : 2) = 59.94 fps";
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(icon.shown.back().second, "ZIR Manager\rВоспроизведение\r23.976 * (5 : 2) = 59.94 fps");
  // The rate changed under the same state: the hint follows.
  rec.conversion = "25 * (12 : 5) = 60 fps";
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(icon.shown.back().second, "ZIR Manager\rВоспроизведение\r25 * (12 : 5) = 60 fps");
  // A long rate line: 64 characters ending in " fps" lose the unit.
  rec.conversion = "23.976 * (100000 : 40000) = 59.94 fps";
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(icon.shown.back().second, "ZIR Manager\rВоспроизведение\r23.976 * (100000 : 40000) = 59.94");
  // Leaving playback drops the rate line and shows exactly one new hint.
  const size_t before = icon.shown.size();
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  EXPECT_EQ(icon.shown.back().second, "ZIR Manager\rОжидание появления ffdshow video");
  EXPECT_EQ(icon.shown.size(), before + 1);
}

TEST_F(TrayTest, TheOsdHotKeyTogglesAndConfirmsEvenWhenSwitchingOff) {
  tray.OnHotKey(hotkey::kOsd);
  EXPECT_EQ(settings.Manager().ReadString("main", "ShowOSD", ""), "0");
  ASSERT_EQ(osdLink.texts.size(), 1u);
  // The link receives 1251 bytes, so the expected text is converted before the search.
  EXPECT_NE(osdLink.texts[0].find(Utf8ToAnsi("OSD Выкл.", 1251)), std::string::npos);
  tray.OnHotKey(hotkey::kOsd);
  EXPECT_EQ(settings.Manager().ReadString("main", "ShowOSD", ""), "1");
}

TEST_F(TrayTest, ProfilesOpenTheirWindowAndTheLastOneIsNotDeleted) {
  tray.Build();
  // Profile items carry " ..." after the profile's name.
  icon.pick = "1920x1080@23.976 ...";
  tray.OnRightClick();
  EXPECT_EQ(rec.calls.back(), "profile 1920x1080@23.976");
  icon.pick = "Удалить ...";
  tray.OnRightClick();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Нельзя удалить последний оставшийся профиль!");
  // With one profile left, deleting shows a box and DeleteProfile is not called.
  EXPECT_NE(rec.calls.back(), "delete");
}

// A code-built item acts by the command it was made with, whatever its caption shares with another.
TEST_F(TrayTest, AProfileNamedLikeACommandOpensItsOwnWindow) {
  // These profiles share captions with the menu's add and exit items; each pick must still open
  // its own profile.
  rec.profiles = {"Добавить", "Выход"};
  tray.Build();
  for (const char* pick : {"Добавить ...", "Выход ..."}) {
    icon.pick = pick;
    tray.OnRightClick();
  }
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"profile Добавить", "profile Выход"}));
}

TEST_F(TrayTest, AnInterfaceLevelIsStoredByItsLineAndRefreshesTheEngine) {
  // Interface levels come from the interfaces section of ZIRMgr.ini, as name and number; picking
  // one stores its number as DefInterface.
  settings.Manager().WriteString("interfaces", "Простой", "0");
  settings.Manager().WriteString("interfaces", "Эксперт", "2");
  tray.Build();
  icon.pick = "Эксперт";
  tray.OnRightClick();
  EXPECT_EQ(settings.Manager().ReadString("main", "DefInterface", ""), "2");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"hook DefInterface=2", "engine"}));
  icon.pick = "";
  tray.OnRightClick();
  EXPECT_TRUE(FindCaption(icon.last, "Эксперт")->checked);
  EXPECT_FALSE(FindCaption(icon.last, "Простой")->checked);
}

// Each fixed switch stays in the file its readers look in; the menu's mirror in settings.ini follows.
TEST_F(TrayTest, FixedSwitchesLandInTheirFileAndTheMirrorFollows) {
  fs.WriteFile("C:\\P\\ZIRMgr.config",
               Utf8ToAnsi("DropEven;Пропустить каждый второй кадр;false\r\n"
                          "FPSPriority;Фильтровать профили по частоте;false\r\n"
                          "EFrameDoubling;Аварийное удвоение;false\r\n",
                          1251));
  tray.Build();
  struct Case {
    const char* caption;
    const char* key;
    bool inManagerIni;  // else settings.ini
    bool reapplies;
  } cases[] = {
      {"Пропустить каждый второй кадр", "DropEven", true, true},
      {"Фильтровать профили по частоте", "FPSPriority", false, true},
      {"Аварийное удвоение", "EFrameDoubling", true, false},
  };
  // Each switch lands in its own file; the ones that reapply are also mirrored into settings.ini,
  // and EFrameDoubling calls nothing.
  for (const Case& c : cases) {
    rec.calls.clear();
    icon.pick = c.caption;
    tray.OnRightClick();
    IniFile& home = c.inManagerIni ? settings.Manager() : settings.Settings();
    EXPECT_EQ(home.ReadString("main", c.key, ""), "1") << c.key;
    EXPECT_EQ(rec.calls, c.reapplies ? std::vector<std::string>{"reapply"} : std::vector<std::string>{}) << c.key;
    if (c.reapplies) EXPECT_EQ(Stored(c.key), "1") << c.key;  // the mirror
  }
}

TEST_F(TrayTest, TheExportItemsExportWhileSmoothingAndOpenAVideoWhenNothingPlays) {
  fs.WriteFile("C:\\P\\ZIRMgr.config",
               Utf8ToAnsi("ExportAVS;AVS-скрипт для видео\r\nExportXviD;AVS-фильтр для XviD4PSP5\r\n", 1251));
  tray.Build();
  // A video without smoothing: nothing to export from, and no second player.
  rec.decoder = true;
  icon.pick = "AVS-скрипт для видео";
  tray.OnRightClick();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Сформировать AVS-скрипт можно только во время воспроизведения видео с эффектом плавности.");
  EXPECT_TRUE(rec.calls.empty());
  rec.smoothing = true;
  tray.OnRightClick();
  icon.pick = "AVS-фильтр для XviD4PSP5";
  tray.OnRightClick();
  rec.smoothing = rec.decoder = false;
  tray.OnRightClick();
  icon.pick = "AVS-скрипт для видео";
  tray.OnRightClick();
  // Trace: with no smoothing, the first pick shows a box and makes no call. Smoothing gives export
  // 1 and export 2. With neither smoothing nor a decoder, the still-picked second item gives open
  // video 2, then the first gives open video 1.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"export 1", "export 2", "open video 2", "open video 1"}));
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// The commands that used to do nothing: each reaches its service.
TEST_F(TrayTest, TheLastScriptAndTheRizeveduSettingsReachTheirServices) {
  fs.WriteFile("C:\\P\\ZIRMgr.config",
               Utf8ToAnsi("LastAVS;AVS-скрипт последнего запуска\r\n"
                          "HWZuvadavovadSettings;Настроить подсветку RIZevedu...\r\n",
                          1251));
  // An executable file named rizevedu.exe is added to the program folder before Build.
  fs.AddFile("C:\\P\\rizevedu.exe", "MZ");
  tray.Build();
  tray.SyncSwitches();
  for (const char* caption : {"AVS-скрипт последнего запуска", "Настроить подсветку RIZevedu..."}) {
    icon.pick = caption;
    tray.OnRightClick();
  }
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"last script", "rizevedu"}));
  // The settings program's item is a command: nothing of it lands in settings.ini.
  EXPECT_EQ(Stored("HWZuvadavovadSettings"), "?");
}

// The GPU switch: greyed and refused without an OpenCL device; with one device a switch; with more, a
// choice of "off" and each named device by its number.
TEST_F(TrayTest, TheGpuRowsComeFromTheDetectedDevices) {
  fs.WriteFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi("zir_libflowgpu;GPU-ускорение (OpenCL);false\r\n", 1251));
  tray.Build();
  const std::string gpu = "GPU-ускорение (OpenCL)";
  icon.pick = "";
  tray.OnRightClick();
  ASSERT_NE(FindCaption(icon.last, gpu), nullptr);
  // With no device, the item is disabled, a click stores nothing, and the hot key only shows an
  // OSD text.
  EXPECT_TRUE(FindCaption(icon.last, gpu)->disabled);
  icon.pick = gpu;
  tray.OnRightClick();
  EXPECT_EQ(Stored("zir_libflowgpu"), "?");
  tray.OnHotKey(hotkey::kGpu);
  EXPECT_EQ(Stored("zir_libflowgpu"), "?");
  ASSERT_FALSE(osdLink.texts.empty());
  EXPECT_NE(AnsiToUtf8(osdLink.texts.back()).find("OpenCL-видеоадаптеров не обнаружено"), std::string::npos);

  rec.gpus = {"Fake GPU A"};
  // Build runs again after gpus changes so that the rows follow the new device list.
  tray.Build();
  icon.pick = gpu;
  tray.OnRightClick();
  EXPECT_FALSE(FindCaption(icon.last, gpu)->disabled);
  EXPECT_EQ(Stored("zir_libflowgpu"), "1");

  // The unnamed second device gets no row but keeps its number in the count.
  rec.gpus = {"Fake GPU A", "", "Fake GPU C"};
  tray.Build();
  icon.pick = "Fake GPU C";
  tray.OnRightClick();
  const MenuNode* choice = FindCaption(icon.last, gpu);
  ASSERT_NE(choice, nullptr);
  std::vector<std::string> rows;
  for (const MenuNode& n : choice->children) rows.push_back(n.caption);
  EXPECT_EQ(rows, (std::vector<std::string>{"Выключено", "Fake GPU A", "Fake GPU C"}));
  EXPECT_EQ(Stored("zir_libflowgpu"), "3");  // the device's number, the unnamed second one counted
}

// The jitter test: the menu item and its hot key switch it, the mark shows it, and settings.ini's mirror
// tells the "play" command, run again for the playing video. Every start begins with it off.
TEST_F(TrayTest, TheJitterTestIsSwitchedByItsItemAndItsHotKey) {
  fs.WriteFile("C:\\P\\ZIRMgr.config", Utf8ToAnsi("JitterTest;Тест дрожания\r\n", 1251));
  settings.Settings().WriteString("main", "JitterTest", "1");  // left by a run that ended with it on
  tray.Build();
  tray.SyncSwitches();
  // SyncSwitches writes 0 even though settings.ini held 1.
  EXPECT_EQ(Stored("JitterTest"), "0");
  icon.pick = "Тест дрожания";
  tray.OnRightClick();
  EXPECT_EQ(Stored("JitterTest"), "1");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"reapply"});
  icon.pick = "";
  tray.OnRightClick();
  ASSERT_NE(FindCaption(icon.last, "Тест дрожания"), nullptr);
  EXPECT_TRUE(FindCaption(icon.last, "Тест дрожания")->checked);
  EXPECT_NE(AnsiToUtf8(osdLink.texts.back()).find("Тест дрожания Вкл."), std::string::npos);
  // The hot key toggles back and announces the off state; each change reapplies.
  tray.OnHotKey(hotkey::kJitterTest);
  EXPECT_EQ(Stored("JitterTest"), "0");
  EXPECT_NE(AnsiToUtf8(osdLink.texts.back()).find("Тест дрожания Выкл."), std::string::npos);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"reapply", "reapply"}));
}

TEST_F(TrayTest, TheLighteningSwitchLivesInTheManagerFileAndSetsTheVideoUpAgain) {
  fs.AddFile("C:\\P\\ZIRMgr.config",
             Utf8ToAnsi("AutoLighten;Облегчать настройку при нехватке производительности;false\r\nExit;Выход\r\n", 1251));
  tray.Build();
  const std::string caption = "Облегчать настройку при нехватке производительности";
  icon.pick = "";
  tray.OnRightClick();
  const MenuNode* item = FindCaption(icon.last, caption);
  ASSERT_NE(item, nullptr);
  // A check row in ZIRMgr.ini rather than settings.ini.
  EXPECT_EQ(item->kind, MenuNode::Check);
  EXPECT_FALSE(item->checked);  // off unless the user asks for it
  icon.pick = caption;
  tray.OnRightClick();
  EXPECT_EQ(settings.Manager().ReadString("main", "AutoLighten", ""), "1");
  EXPECT_EQ(rec.calls.back(), "reapply");
  icon.pick = "";
  tray.OnRightClick();
  EXPECT_TRUE(FindCaption(icon.last, caption)->checked);
}

TEST_F(TrayTest, AMissingMenuFileIsReportedAndEndsTheProgram) {
  fs.DeleteFile("C:\\P\\ZIRMgr.config");
  tray.Build();
  ASSERT_EQ(boxes.texts.size(), 1u);
  // Without the menu file, Build shows one box and calls quit, not exit.
  EXPECT_EQ(boxes.texts[0], "Файл конфигурации меню (ZIRMgr.config) не найден.\nТребуется переустановить ZIR.");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"quit"});
}

TEST_F(TrayTest, TheHotKeyWindowSavesUsableRowsAndKeepsPlaybackKeysToSmoothing) {
  tray.Register();
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  std::vector<HotKeyFormRow> rows = tray.FormRows();
  ASSERT_EQ(rows.size(), kHotKeyCount);
  rows[0].key = "z";                       // Ctrl+Alt+Z for the manager switch
  rows[0].modifiers = hotkey::kCtrl | hotkey::kAlt;
  rows[1].key = "F5";                      // not one key: the row is skipped
  rows[5].enabled = false;                 // the OSD key off
  // SaveForm writes hotkey.ini and returns the rows as saved: the key is upper-cased, and the row
  // with an unusable key is left out of the file and keeps its previous key.
  const HotKeySave saved = tray.SaveForm(rows);
  EXPECT_EQ(saved.failure, "");
  rows = saved.rows;
  const std::string ini = AnsiToUtf8(fs.Content("C:\\R\\Settings\\hotkey.ini"));
  EXPECT_NE(ini.find("1004=1|ALT+CTRL+Z // Вкл/выкл ZIR"), std::string::npos) << ini;
  EXPECT_NE(ini.find("1008=0|CTRL+SHIFT+O // Вкл/выкл OSD"), std::string::npos) << ini;
  EXPECT_NE(ini.find("1003=1|CTRL+SHIFT+G"), std::string::npos) << ini;  // unchanged rows are written too
  EXPECT_EQ(ini.find("1002="), std::string::npos) << ini;                 // the skipped row is not
  EXPECT_EQ(rows[0].key, "Z");
  EXPECT_EQ(rows[1].key, "A");
  // The new key is registered at once. 3 keys are held while waiting; on playing there are 12
  // rather than 13 because the OSD key is disabled.
  EXPECT_EQ(reg.held[hotkey::kToggleManager], 'Z');
  EXPECT_EQ(reg.held.size(), 3u);  // no playback key while nothing is smoothed
  tray.TrayState(tray::kPlaying, "Воспроизведение");
  EXPECT_EQ(reg.held.size(), 12u);  // the disabled OSD key stays off
  EXPECT_EQ(reg.held.count(hotkey::kOsd), 0u);
}

// The pump notes the icon shown when it lets the pending messages through.
struct IconPump : MessagePump {
  explicit IconPump(FakeIcon& i) : icon(i) {}
  FakeIcon& icon;
  std::vector<int> iconsWhenPumped;
  void Sleep(int) override {}
  // Records the icon last shown at each pump, or -1 if none has been shown.
  void ProcessMessages() override { iconsWhenPumped.push_back(icon.shown.empty() ? -1 : icon.shown.back().first); }
  void PumpedWait(int) override {}
};

TEST_F(TrayTest, TheBusyAnimationCyclesIconsThreeToFiveThenShowsTheStateAgain) {
  tray.TrayState(tray::kWaiting, "Ожидание появления ffdshow video");
  IconPump pump(icon);
  TrayBusyAnimation busy(tray, pump);
  busy.End();  // nothing shown yet: nothing to put back
  ASSERT_EQ(icon.shown.size(), 1u);
  for (int i = 0; i < 4; ++i) busy.Step();
  busy.End();
  std::vector<int> icons;
  for (const auto& s : icon.shown) icons.push_back(s.first);
  // Four steps show 3, 4, 5 and then wrap back to 3; End then restores the state's icon 1.
  EXPECT_EQ(icons, (std::vector<int>{1, 3, 4, 5, 3, 1}));
  // Each step lets the waiting messages through once its picture is shown.
  EXPECT_EQ(pump.iconsWhenPumped, (std::vector<int>{3, 4, 5, 3}));
}

// Every change the user asks for through the tray (an item of the menu, a hot key) that the settings file
// refuses, read-only or on a full disk (here a folder that takes no new file), is told in an error box
// naming the file, besides the log; the file stays as it was.
TEST_F(TrayTest, AChangeTheSettingsFileRefusesIsToldToTheUser) {
  rec.gpus = {"Fake GPU A"};  // the GPU switch is offered only with a device
  tray.Register();
  tray.Build();
  struct Writer {
    const char* name;
    std::function<void()> act;
  } writers[] = {
      {"value row", [&] { icon.pick = "40 мс"; tray.OnRightClick(); }},
      {"menu-file switch", [&] { icon.pick = "Свой ключ"; tray.OnRightClick(); }},
      {"fixed switch", [&] { icon.pick = "Выводить OSD сообщения"; tray.OnRightClick(); }},
      {"auto-crop item", [&] { icon.pick = "Автоподрезка черных краев"; tray.OnRightClick(); }},
      {"OSD hot key", [&] { tray.OnHotKey(hotkey::kOsd); }},
      {"auto-crop hot key", [&] { tray.OnHotKey(hotkey::kAutoCrop); }},
      {"GPU hot key", [&] { tray.OnHotKey(hotkey::kGpu); }},
  };
  const std::string dir = "C:\\R\\Settings";
  // Each writer runs twice: first with both ini files read-only, then with the settings folder
  // read-only so that no new file can be made there.
  for (bool fullDisk : {false, true}) {
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(w.name) + (fullDisk ? ", full disk" : ", read-only"));
      // Both files are joined into one snapshot, so a single comparison shows neither changed.
      const std::string before = fs.Content(dir + "\\settings.ini") + "|" + fs.Content(dir + "\\ZIRMgr.ini");
      for (const char* f : {"\\settings.ini", "\\ZIRMgr.ini"}) fs.SetReadOnly(fullDisk ? dir : dir + f);
      boxes.texts.clear();
      w.act();
      // Write access is restored right after the action, so the next writer and round start
      // writable.
      for (const char* f : {"\\settings.ini", "\\ZIRMgr.ini"}) fs.SetReadOnly(fullDisk ? dir : dir + f, false);
      EXPECT_EQ(fs.Content(dir + "\\settings.ini") + "|" + fs.Content(dir + "\\ZIRMgr.ini"), before);
      ASSERT_EQ(boxes.texts.size(), 1u);
      // rfind at 0 checks that the box text begins with the message followed by the settings
      // folder.
      EXPECT_EQ(boxes.texts[0].rfind("Изменение не сохранено: не удалось записать файл\r\nC:\\R\\Settings\\", 0), 0u)
          << boxes.texts[0];
      EXPECT_NE(boxes.texts[0].find("Проверьте, что файл не защищен от записи и на диске есть место."),
                std::string::npos);
      EXPECT_NE(AnsiToUtf8(fs.Content("C:\\R\\Log.txt")).find("Изменение не сохранено: не удалось записать файл C:\\R\\Settings\\"),
                std::string::npos);
    }
  }
  // A writable file keeps the change and tells nothing.
  boxes.texts.clear();
  icon.pick = "40 мс";
  tray.OnRightClick();
  EXPECT_EQ(Stored("VDelay"), "40");
  EXPECT_TRUE(boxes.texts.empty());
}

// The hot-key window's save into a hotkey.ini that refuses it: the failure comes back for the window to
// show (it stays open), the file is unchanged, and the new key is not registered in memory only, where it
// would hold until the next start and then silently revert.
TEST_F(TrayTest, AHotKeySaveTheFileRefusesKeepsTheOldKeyInForce) {
  const std::string path = "C:\\R\\Settings\\hotkey.ini";
  for (bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "full disk" : "read-only");
    // Each round rewrites the file with key P and registers it, so every round starts from a known
    // key.
    fs.WriteFile(path, "[main]\r\n1004=1|CTRL+SHIFT+P // Вкл/выкл ZIR\r\n");
    tray.Register();
    ASSERT_EQ(reg.held[hotkey::kToggleManager], 'P');
    fs.SetReadOnly(fullDisk ? "C:\\R\\Settings" : path);
    std::vector<HotKeyFormRow> rows = tray.FormRows();
    rows[0].key = "Z";
    const HotKeySave saved = tray.SaveForm(rows);
    fs.SetReadOnly(fullDisk ? "C:\\R\\Settings" : path, false);
    EXPECT_EQ(saved.failure, "Горячие клавиши не сохранены: не удалось записать файл\r\n" + path +
                                 "\r\nПроверьте, что файл не защищен от записи и на диске есть место.");
    EXPECT_EQ(fs.Content(path), "[main]\r\n1004=1|CTRL+SHIFT+P // Вкл/выкл ZIR\r\n");
    // After the refused save, P still holds in the registration, the table and the returned rows;
    // only the log records the line that could not be written.
    EXPECT_EQ(reg.held[hotkey::kToggleManager], 'P');
    EXPECT_EQ(tray.HotKeyTable().Table()[0].key, 'P');
    EXPECT_EQ(saved.rows[0].key, "P");
    EXPECT_NE(AnsiToUtf8(fs.Content("C:\\R\\Log.txt")).find("hotkey.ini: 1004=1|CTRL+SHIFT+Z"), std::string::npos);
  }
}

}  // namespace
}  // namespace zir
