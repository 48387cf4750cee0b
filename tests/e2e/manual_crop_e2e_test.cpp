// Crops the user sets and the crops the engine finds, as far as the script the decoder runs: the manual
// crop window with its live mode, CropByHand.txt read back on the next play of the same file, and the
// accepted automatic crop, each in the AviSynth script the shipped "play" command generates.
#include <sys/stat.h>

#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kCropWindowClass = "ZIRManualCrop";

class ManualCropE2E : public WindowsE2E {
 protected:
  void SetUp() override {
    WindowsE2E::SetUp();
    if (IsSkipped()) return;
    UseShippedCommand();
  }
  // The shipped profile of the emulator's 1280x720 at 23.976, doubling the rate whatever the monitor.
  void Profile() {
    const std::string dir = bench.SettingsRoot() + "Profiles/";
    bench.Run({"mkdir", "-p", dir});
    WineBench::WriteFile(dir + "1280x720@23.976",
                         ReplaceAll(WineBench::ReadFile(bench.Dist() + "/Resources/Profiles/1280x720@23.976"),
                                    "ExMulti=MON", "ExMulti=2:1"));
  }
  std::string Script() { return WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs"); }
  std::string CropList() { return WineBench::ReadFile(bench.SettingsRoot() + "Settings/CropByHand.txt"); }
  // The records the engine received with this command, their arguments in order.
  std::vector<std::string> Received(const std::string& journal, const std::string& cmd) {
    std::vector<std::string> out;
    for (const auto& e : Journal(journal))
      if (e.kind == "pipe" && e.Get("name") == "received" && e.Get("cmd") == cmd) out.push_back(e.Get("args"));
    return out;
  }
  size_t Imports(const std::string& journal) { return ScriptImports(journal).size(); }
  std::string Dump() { return "\nscript:\n" + Script() + "\nMediaInfo.ini:\n" + MediaInfo() + "\nlog:\n" + bench.Log(); }
};

TEST_F(ManualCropE2E, AManualCropIsStoredForTheFileReadBackOnItsNextPlayAndCropsTheScript) {
  Settings("");
  Profile();
  const pid_t pid = Manager();
  std::string j = Emulator("first", {"--file", "C:\\Videos\\film.mkv", "--size", "1280x720", "--rate", "23.976",
                                     "--engine-pipe"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
  EXPECT_EQ(Script().find("Crop("), std::string::npos) << Script();
  const size_t importsBefore = Imports(j);

  // The window opens on the playing video; the live mode shows each change in the player at once.
  ASSERT_EQ(ManagerCommand("cropwindow live"), "ok 1") << bench.Log();
  ASSERT_EQ(bench.Robot({"wait", "--class", kCropWindowClass, "--visible", "--timeout", "10000"}).exitCode, 0);
  EXPECT_NE(MediaInfo().find("CropParams=0:0:0:0"), std::string::npos);  // the window shows the whole picture
  ASSERT_EQ(ManagerCommand("cropwindow 8:41:8:40"), "ok 1");  // an odd side goes up to even
  ASSERT_TRUE(bench.WaitFor([&] { return !Received(j, "1").empty() && Received(j, "1").back() == std::to_string(8 | (8 << 16)) + "," + std::to_string(42 | (40 << 16)); }, 10000))
      << (Received(j, "1").empty() ? "no preview" : Received(j, "1").back());
  sleep(1);
  const std::string shot = std::string(ZIR_SOURCE_DIR) + "/docs/screenshots/crop.png";
  bench.Run({"mkdir", "-p", std::string(ZIR_SOURCE_DIR) + "/docs/screenshots"});
  EXPECT_EQ(bench.Run({"import", "-window", "root", shot}, 30000).exitCode, 0);

  // OK (Enter): the live mode ends, the crop is stored for this file and the video set up again with it.
  EXPECT_EQ(bench.Robot({"command", "1", "--class", kCropWindowClass, "--visible"}).exitCode, 0);
  ASSERT_EQ(bench.Robot({"wait-gone", "--class", kCropWindowClass, "--visible", "--timeout", "10000"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor([&] { return !Received(j, "2").empty(); }, 10000));
  EXPECT_TRUE(bench.WaitFor([&] { return CropList() == "\"film.mkv\" 1280 720 8:42:8:40\r\n"; }, 10000)) << CropList();
  ASSERT_TRUE(bench.WaitFor([&] { return Imports(j) > importsBefore && LastImport(j).Get("result") == "ok"; }, 40000))
      << Dump();
  EXPECT_NE(MediaInfo().find("CropParams=8:42:8:40"), std::string::npos) << MediaInfo();
  EXPECT_NE(Script().find("\r\nCrop(8, 42, -8, -40)\r\n"), std::string::npos) << Dump();
  EXPECT_EQ(LastImport(j).Get("check"), "ok") << LastImport(j).Get("error");

  // The same file played again: the crop comes from CropByHand.txt.
  bench.Robot({"emu", "close", "--pid", EmuPid(j)});
  sleep(2);
  std::remove((bench.SettingsRoot() + "AVS/ffdShow.avs").c_str());
  j = Emulator("again", {"--file", "D:\\Elsewhere\\film.mkv", "--size", "1280x720", "--rate", "23.976"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
  EXPECT_NE(Script().find("\r\nCrop(8, 42, -8, -40)\r\n"), std::string::npos) << Dump();
  bench.Robot({"emu", "close", "--pid", EmuPid(j)});
  CloseManager(pid);
}

TEST_F(ManualCropE2E, EscapeLeavesTheStoredCropAndTheScriptAsTheyWere) {
  Settings("");
  Profile();
  bench.Run({"mkdir", "-p", bench.SettingsRoot() + "Settings"});
  WineBench::WriteFile(bench.SettingsRoot() + "Settings/CropByHand.txt", "\"film.mkv\" 1280 720 0:40:0:40\r\n");
  const pid_t pid = Manager();
  const std::string j = Emulator("cancel", {"--file", "C:\\Videos\\film.mkv", "--size", "1280x720", "--rate",
                                           "23.976", "--engine-pipe"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
  EXPECT_NE(Script().find("\r\nCrop(0, 40, 0, -40)\r\n"), std::string::npos) << Dump();
  const size_t importsBefore = Imports(j);
  ASSERT_EQ(ManagerCommand("cropwindow 100:100:100:100"), "ok 1") << bench.Log();
  EXPECT_EQ(bench.Robot({"command", "2", "--class", kCropWindowClass, "--visible"}).exitCode, 0);
  ASSERT_EQ(bench.Robot({"wait-gone", "--class", kCropWindowClass, "--visible", "--timeout", "10000"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor([&] { return MediaInfo().find("CropParams=0:40:0:40") != std::string::npos; }, 10000))
      << MediaInfo();
  bench.WaitFor([] { return false; }, 3000);
  EXPECT_EQ(CropList(), "\"film.mkv\" 1280 720 0:40:0:40\r\n");
  EXPECT_EQ(Imports(j), importsBefore);  // nothing to set up again
  EXPECT_TRUE(Received(j, "1").empty());  // the live mode was never on
  bench.Robot({"emu", "close", "--pid", EmuPid(j)});
  CloseManager(pid);
}

TEST_F(ManualCropE2E, ACropTheListCannotKeepIsUsedAndTheUserIsTold) {
  Settings("");
  Profile();
  const std::string list = bench.SettingsRoot() + "Settings/CropByHand.txt";
  bench.Run({"mkdir", "-p", bench.SettingsRoot() + "Settings"});
  WineBench::WriteFile(list, "\"other.mkv\" 1920 1080 4:4:4:4\r\n");
  chmod(list.c_str(), 0444);  // Wine shows a file without write permission as read-only
  const pid_t pid = Manager();
  const std::string j = Emulator("refused", {"--file", "C:\\Videos\\film.mkv", "--size", "1280x720", "--rate",
                                            "23.976", "--engine-pipe"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
  const size_t importsBefore = Imports(j);
  ASSERT_EQ(ManagerCommand("cropwindow 0:40:0:40"), "ok 1") << bench.Log();
  EXPECT_EQ(bench.Robot({"command", "1", "--class", kCropWindowClass, "--visible"}).exitCode, 0);
  const std::string told = BoxText();
  EXPECT_NE(told.find("Изменение не сохранено: не удалось записать файл"), std::string::npos) << told << bench.Log();
  EXPECT_NE(told.find("CropByHand.txt"), std::string::npos) << told;
  // The crop holds for this playback all the same; the list is as the user left it.
  ASSERT_TRUE(bench.WaitFor([&] { return Imports(j) > importsBefore && LastImport(j).Get("result") == "ok"; }, 40000))
      << Dump();
  EXPECT_NE(Script().find("\r\nCrop(0, 40, 0, -40)\r\n"), std::string::npos) << Dump();
  EXPECT_EQ(CropList(), "\"other.mkv\" 1920 1080 4:4:4:4\r\n");
  EXPECT_NE(bench.Log().find("Изменение не сохранено: не удалось записать файл"), std::string::npos) << bench.Log();
  chmod(list.c_str(), 0644);
  bench.Robot({"emu", "close", "--pid", EmuPid(j)});
  CloseManager(pid);
}

TEST_F(ManualCropE2E, AnAcceptedAutomaticCropIsInTheRebuiltScript) {
  Settings("");
  const std::string ini = bench.SettingsRoot() + "Settings/settings.ini";
  WineBench::WriteFile(ini, ReplaceAll(WineBench::ReadFile(ini), "AutoCrop=0", "AutoCrop=1"));
  Profile();
  const pid_t pid = Manager();
  const std::string j = Emulator("bars", {"--file", "C:\\Videos\\bars.mkv", "--size", "1280x720", "--rate", "23.976",
                                          "--engine-pipe", "--black-bars", "90:90"});
  ASSERT_TRUE(bench.WaitFor([&] { return !Received(j, "3").empty(); }, 60000)) << Dump();
  // 90 rounded up to CropMultipleOf (8) is 96.
  ASSERT_TRUE(bench.WaitFor([&] { return Script().find("\r\nCrop(0, 96, 0, -96)\r\n") != std::string::npos; }, 30000))
      << Dump();
  EXPECT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 20000)) << Dump();
  EXPECT_EQ(LastImport(j).Get("check"), "ok") << LastImport(j).Get("error");
  bench.Robot({"emu", "close", "--pid", EmuPid(j)});
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
