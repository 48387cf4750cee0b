// The encode export under Wine: the tray's export items run the shipped "encode" command (the script
// generator), then the script is saved through the real save dialog or installed as an XviD4PSP preset.
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kTrayCallback = "0x8001";  // the icon's notification message
constexpr const char* kRightButtonUp = "0x205";
// XviD4PSP's uninstall entry, under both nodes: the environment check reads the 32-bit programs' node of a
// 64-bit system when the system reports version 6.1 to 6.3, as Wine does to programs without a manifest.
const char* const kUninstallKeys[] = {
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\XviD4PSP 5",
    "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\XviD4PSP 5"};
constexpr const char* kXviDKey = "HKCU\\Software\\Winnydows\\XviD4PSP5";

class ExportE2E : public PlaybackE2E {
 protected:
  void SetUp() override {
    PlaybackE2E::SetUp();
    if (IsSkipped()) return;
    UseShippedCommand();
  }
  void TearDown() override {
    if (WineBench::Available(nullptr)) {
      for (const char* key : kUninstallKeys) bench.RegDelete(key);
      bench.RegDelete("HKCU\\Software\\Winnydows");
      bench.Run({"rm", "-rf", bench.DriveC() + "/XviD4PSP 5"});
      bench.Run({"rm", "-rf", bench.Dist() + "/MPC-HC"});
    }
    PlaybackE2E::TearDown();
  }
  std::string Root(const std::string& rel) { return WineBench::ReadFile(bench.SettingsRoot() + rel); }
  // A video that plays smoothed.
  void PlayVideo() {
    Settings("");
    Manager();
    Emulator("video", {"--size", "1280x720", "--rate", "23.976", "--playing"});
    ASSERT_TRUE(bench.WaitLog("===== Воспроизведение", 40000)) << bench.Log();
  }
  // Opens the tray menu and takes the item `upsFromTheEnd` places above its end with the keyboard, as a
  // user would (the export items stand 6 and 5 places above "Выход" counted with it).
  void PickFromTheEnd(int upsFromTheEnd) {
    ASSERT_EQ(bench.Robot({"post", kTrayCallback, "0", kRightButtonUp, "--class", "ZIRMgrForm1"}).exitCode, 0);
    ASSERT_EQ(bench.Robot({"wait", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0);
    for (int i = 0; i < upsFromTheEnd; ++i)
      bench.Robot({"post", "0x100", "0x26", "0", "--class", "#32768", "--visible"});  // WM_KEYDOWN VK_UP
    bench.Robot({"post", "0x102", "0x0D", "0", "--class", "#32768", "--visible"});   // WM_CHAR Enter
    EXPECT_EQ(bench.Robot({"wait-gone", "--class", "#32768", "--visible", "--timeout", "10000"}).exitCode, 0);
  }
  // Waits for the file dialog titled `title`, types `path` as its file name and confirms it.
  void AnswerFileDialog(const std::string& title, const std::string& path, int timeoutMs = 30000) {
    ASSERT_EQ(bench.Robot({"wait", "--class", "#32770", "--caption", title, "--visible", "--timeout",
                           std::to_string(timeoutMs)})
                  .exitCode,
              0)
        << bench.Log();
    EXPECT_EQ(bench.Robot({"msgbox-settext", WineBench::WinPath(path), "--caption", title}).exitCode, 0);
    EXPECT_EQ(bench.Robot({"msgbox-press", "--id", "1", "--caption", title}).exitCode, 0);
  }
  // The texts of the manager's message box, which is then confirmed.
  std::string ConfirmMessage() {
    const auto text = bench.Robot({"msgbox-text", "--caption", "ZIR Manager", "--timeout", "30000"});
    bench.Robot({"msgbox-press", "--id", "1", "--caption", "ZIR Manager"});
    return text.out;
  }
  std::string OptProfile() {
    const std::string ini = WineBench::FromCp1251(Root("Settings/MediaInfo.ini"));
    const size_t at = ini.find("OptProfile=");
    return at == std::string::npos ? "" : ini.substr(at + 11, ini.find('\r', at) - at - 11);
  }
};

TEST_F(ExportE2E, TheScriptIsSavedWhereTheSaveDialogSays) {
  PlayVideo();
  if (HasFailure()) return;
  PickFromTheEnd(6);
  const std::string target = tmp + "/film.avs";
  AnswerFileDialog("Сохранить скрипт в файл", target);
  if (HasFatalFailure()) return;
  const std::string message = ConfirmMessage();
  EXPECT_NE(message.find("Скрипт \"" + WineBench::WinPath(target) + "\" успешно создан."), std::string::npos)
      << message;
  EXPECT_NE(message.find("данного скрипта ZIRMgr должен быть выключен."), std::string::npos) << message;
  const std::string script = Root("AVS/encode.avs");
  EXPECT_NE(script.find("DirectShowSource("), std::string::npos) << script;
  EXPECT_EQ(WineBench::ReadFile(target), script);
  EXPECT_NE(Root("Settings/MediaInfo.ini").find("\r\nAVSsrc=DirectShowSource"), std::string::npos);
  EXPECT_NE(bench.Log().find("ZIRMgr: encode \""), std::string::npos) << bench.Log();
}

TEST_F(ExportE2E, TheScriptBecomesXviD4PSPsSelectedPreset) {
  const std::string folder = bench.DriveC() + "/XviD4PSP 5";
  bench.Run({"mkdir", "-p", folder + "/presets/filtering"});
  for (const char* key : kUninstallKeys)
    bench.RegAdd(key, "UninstallString", "REG_SZ", "\"C:\\XviD4PSP 5\\uninstall.exe\"");
  bench.RegAdd(kXviDKey, "Filtering", "REG_SZ", "Resize");
  PlayVideo();
  if (HasFailure()) return;
  PickFromTheEnd(5);
  const std::string message = ConfirmMessage();
  const std::string preset = "ZIR-" + OptProfile();
  EXPECT_NE(message.find("Фильтр \"" + preset + "\" успешно создан."), std::string::npos) << message << bench.Log();
  const std::string script = Root("AVS/encode.avs");
  EXPECT_FALSE(script.empty());
  EXPECT_EQ(script.find("DirectShowSource("), std::string::npos) << script;
  EXPECT_EQ(WineBench::ReadFile(folder + "/presets/filtering/" + preset + ".avs"), script);
  EXPECT_EQ(bench.RegQuery(kXviDKey, "Filtering"), preset);
}

TEST_F(ExportE2E, WithoutXviD4PSPTheFailureIsLoggedAndNoPresetIsSelected) {
  bench.RegAdd(kXviDKey, "Filtering", "REG_SZ", "Resize");
  PlayVideo();
  if (HasFailure()) return;
  PickFromTheEnd(5);
  // The tests run silent: the report is the log line.
  EXPECT_TRUE(bench.WaitLog("Не найдена папка установки XviD4PSP5. Фильтр не создан.", 30000)) << bench.Log();
  EXPECT_EQ(bench.RegQuery(kXviDKey, "Filtering"), "Resize");
}

// Nothing plays: the manager asks for a video, plays it with the player of its own folder (here a copy of
// the decoder emulator, which understands the player's command line), exports once it plays smoothed and
// closes that player.
TEST_F(ExportE2E, WithNothingPlayingTheChosenVideoIsOpenedExportedAndItsPlayerClosed) {
  bench.Run({"mkdir", "-p", bench.Dist() + "/MPC-HC"});
  bench.Run({"cp", bench.TestBin() + "/ffdemu.exe", bench.Dist() + "/MPC-HC/mpc-hc.exe"});
  const std::string video = tmp + "/clip.mkv";
  WineBench::WriteFile(video, "not really a video");
  Settings("");
  Manager();
  PickFromTheEnd(6);
  AnswerFileDialog("Открыть видео файл", video);
  if (HasFatalFailure()) return;
  // The export runs once the opened video plays smoothed, after its player is closed.
  const std::string target = tmp + "/opened.avs";
  AnswerFileDialog("Сохранить скрипт в файл", target, 60000);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(bench.WaitLog("===== Воспроизведение", 1000)) << bench.Log();
  EXPECT_EQ(bench.Robot({"wait-gone", "--caption", "ffdemu - clip.mkv", "--timeout", "10000"}).exitCode, 0);
  const std::string message = ConfirmMessage();
  EXPECT_NE(message.find("Скрипт \"" + WineBench::WinPath(target) + "\" успешно создан."), std::string::npos)
      << message;
  const std::string script = Root("AVS/encode.avs");
  EXPECT_NE(script.find("DirectShowSource("), std::string::npos) << script;
  EXPECT_NE(script.find("clip.mkv"), std::string::npos) << script;
  EXPECT_EQ(WineBench::ReadFile(target), script);
}

TEST_F(ExportE2E, WithNothingPlayingAndNoPlayerTheUserIsTold) {
  Settings("");
  Manager();
  PickFromTheEnd(5);
  const std::string message = ConfirmMessage();
  EXPECT_NE(message.find("В составе ZIR отсутствует Media Player Classic!"), std::string::npos) << message;
}

}  // namespace
}  // namespace zir::e2e
