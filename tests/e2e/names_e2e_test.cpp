// Names the decoder reports, under Wine: a file name that holds line breaks or a double quote is refused
// before it reaches a file, the generator refuses a media parameter file with a key written twice, and
// names the code page lacks letters for keep a crop entry and a report of their own.
#include <unistd.h>

#include "common/codepage.h"
#include "playback_fixture.h"

namespace zir::e2e {
namespace {

constexpr const char* kRefused = "T1T: Имя файла видео содержит недопустимые символы: ";
constexpr const char* kCropWindowClass = "ZIRManualCrop";

class NamesE2E : public WindowsE2E {
 protected:
  void SetUp() override {
    WindowsE2E::SetUp();
    if (IsSkipped()) return;
    UseShippedCommand();
  }
  // The shipped profiles of 1280x720 at 23.976 and of 1920x1080 at 25, each doubling the rate.
  void Profiles() {
    const std::string dir = bench.SettingsRoot() + "Profiles/";
    bench.Run({"mkdir", "-p", dir});
    for (const char* name : {"1280x720@23.976", "1920x1080@25"})
      WineBench::WriteFile(dir + name, ReplaceAll(WineBench::ReadFile(bench.Dist() + "/Resources/Profiles/" + name),
                                                  "ExMulti=MON", "ExMulti=2:1"));
  }
  std::string Root() { return bench.SettingsRoot(); }
  std::string MediaInfo() { return WineBench::ReadFile(Root() + "Settings/MediaInfo.ini"); }
  std::string Report() { return AnsiToUtf8(WineBench::ReadFile(Root() + "Logs/debuginfo.txt"), 1251); }
  std::string CropList() { return WineBench::ReadFile(Root() + "Settings/CropByHand.txt"); }
  std::string Dump() { return "\nMediaInfo.ini:\n" + MediaInfo() + "\nlog:\n" + bench.Log(); }
  void CloseEmulator(const std::string& journal) {
    bench.Robot({"emu", "close", "--pid", EmuPid(journal)});
    EXPECT_TRUE(bench.WaitFor([&] { return Has(journal, "event", "what", "exit"); }, 10000));
  }
  // An argument file: non-ASCII arguments do not survive Wine's command line.
  std::string ArgFile(const std::string& name, const std::string& text) {
    WineBench::WriteFile(tmp + "/" + name, text + "\n");
    return "@" + WineBench::WinPath(tmp + "/" + name);
  }
};

TEST_F(NamesE2E, AFileNameThatWouldWriteKeysIsRefusedInRedAndReachesNoFile) {
  Settings("");
  Profiles();
  const pid_t pid = Manager();
  struct Case {
    const char* reply;   // the decoder's name of its file, %XX for a byte
    const char* logged;  // the name as the log shows it
  };
  const Case cases[] = {
      {"C:\\Videos\\x.mkv%0D%0ABlankClip()%0D%0AOptProfile=1920x1080@25%0D%0A#",
       "C:\\Videos\\x.mkv<U+000D><U+000A>BlankClip()<U+000D><U+000A>OptProfile=1920x1080@25<U+000D><U+000A>#"},
      {"C:\\Videos\\x.mkv%0D%0Anum=100000000", "C:\\Videos\\x.mkv<U+000D><U+000A>num=100000000"},
      {"C:\\Videos\\a%22.mkv", "C:\\Videos\\a<U+0022>.mkv"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const std::string j =
        Emulator("liar" + std::to_string(n++), {"--file-escaped", c.reply, "--size", "1280x720", "--rate", "23.976"});
    ASSERT_TRUE(bench.WaitLog(kRefused + std::string(c.logged), 30000)) << Dump();
    EXPECT_TRUE(bench.WaitFor([&] { return WasShown(j, "color=#FF0000"); }, 10000)) << "no red text on screen";
    bench.WaitFor([] { return false; }, 2000);  // the next ticks of the waiting timer: not set up again
    const std::string log = bench.Log();
    EXPECT_EQ(Count(log, kRefused), static_cast<size_t>(n)) << log;
    EXPECT_EQ(Count(log, "ZIRMgr play "), 0u) << log;
    EXPECT_EQ(log.find("\nOptProfile="), std::string::npos) << log;
    EXPECT_EQ(log.find("\nnum="), std::string::npos) << log;
    EXPECT_EQ(MediaInfo().find("x.mkv"), std::string::npos) << MediaInfo();
    EXPECT_EQ(MediaInfo().find("OptProfile=1920x1080@25"), std::string::npos) << MediaInfo();
    EXPECT_FALSE(WineBench::Exists(Root() + "AVS/ffdShow.avs"));
    EXPECT_TRUE(ScriptImports(j).empty());
    CloseEmulator(j);
  }
  // An honest decoder afterwards is set up with the profile of its own size.
  const std::string j = Emulator("honest", {"--file", "C:\\Videos\\honest.mkv", "--size", "1280x720", "--rate", "23.976"});
  ASSERT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
  EXPECT_NE(MediaInfo().find("\r\nFileName=honest.mkv\r\n"), std::string::npos) << MediaInfo();
  EXPECT_NE(MediaInfo().find("\r\nOptProfile=1280x720@23.976\r\n"), std::string::npos) << MediaInfo();
  CloseManager(pid);
}

// The media parameter file a file name with line breaks made before: the injected key ahead of the real one.
TEST_F(NamesE2E, TheGeneratorRefusesAMediaInfoIniHoldingAKeyTwice) {
  Profiles();
  const std::string root = Root();
  bench.Run({"mkdir", "-p", root + "Settings", root + "AVS"});
  const std::string tail =
      "\r\nXish=1280\r\nYish=720\r\nAutoCrop=\r\nCropParams=0:0:0:0\r\nCBHWidth=1280\r\nCBHHeight=720\r\n"
      "ResWidth=1280\r\nResHeight=720\r\nWithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\nFPS=23.976\r\n"
      "num=2\r\nden=1\r\nframeorder=\r\nFres=47.952\r\nExAspect=0\r\nNewAspect=0\r\nMonWidth=0\r\nMonHeight=0\r\n"
      "MonFreq=60\r\nMonFreqD3D=0\r\nOptProfile=1280x720@23.976\r\nLightsZoom=0";
  const char* heads[] = {
      "[main]\r\nFileName=x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#\r\nFilePath=C:\\Videos",
      "[main]\r\nFileName=x.mkv\r\nnum=100000000\r\nFilePath=C:\\Videos",
  };
  const std::string command = WineBench::WinPath(bench.Dist() + "/ZIRMgr.cmd");
  for (const char* head : heads) {
    SCOPED_TRACE(head);
    WineBench::WriteFile(root + "Settings/MediaInfo.ini", head + tail);
    WineBench::WriteFile(root + "AVS/ffdShow.avs", "ffdShow_source() # the last video's\r\n");
    const RunResult r = bench.Wine({"cmd", "/c", command, "play", WineBench::WinPath(root), "avs", "x86"});
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("zirgen: MediaInfo.ini: key "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" is written twice"), std::string::npos) << r.out;
    EXPECT_FALSE(WineBench::Exists(root + "AVS/ffdShow.avs")) << WineBench::ReadFile(root + "AVS/ffdShow.avs");
  }
  // The file as the manager writes it makes the script of its own profile.
  WineBench::WriteFile(root + "Settings/MediaInfo.ini", "[main]\r\nFileName=x.mkv\r\nFilePath=C:\\Videos" + tail);
  const RunResult r = bench.Wine({"cmd", "/c", command, "play", WineBench::WinPath(root), "avs", "x86"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(WineBench::ReadFile(root + "AVS/ffdShow.avs").find(", profile 1280x720@23.976, "), std::string::npos);
}

TEST_F(NamesE2E, NamesOutsideTheCodePageKeepACropAndAReportOfTheirOwn) {
  Settings("");
  Profiles();
  const pid_t pid = Manager();
  const std::string smiles = ArgFile("smiles.args", "--file\nC:\\Videos\\😀😀.mkv");
  const std::string clapper = ArgFile("clapper.args", "--file\nC:\\Videos\\🎬🎬.mkv");
  auto play = [&](const std::string& name, const std::string& args) {
    const std::string j = Emulator(name, {args, "--size", "1280x720", "--rate", "23.976"});
    EXPECT_TRUE(bench.WaitFor([&] { return LastImport(j).Get("result") == "ok"; }, 40000)) << Dump();
    return j;
  };

  std::string j = play("smiles", smiles);
  EXPECT_NE(Report().find("\r\nИмя файла: <U+1F600><U+1F600>.mkv\r\n"), std::string::npos) << Report();
  EXPECT_NE(MediaInfo().find("\r\nFileName=<U+1F600><U+1F600>.mkv\r\n"), std::string::npos) << MediaInfo();
  // The user crops this video by hand: the crop is stored for its name.
  ASSERT_EQ(ManagerCommand("cropwindow 8:40:8:40"), "ok 1") << bench.Log();
  ASSERT_EQ(bench.Robot({"wait", "--class", kCropWindowClass, "--visible", "--timeout", "10000"}).exitCode, 0);
  EXPECT_EQ(bench.Robot({"command", "1", "--class", kCropWindowClass, "--visible"}).exitCode, 0);
  ASSERT_EQ(bench.Robot({"wait-gone", "--class", kCropWindowClass, "--visible", "--timeout", "10000"}).exitCode, 0);
  EXPECT_TRUE(bench.WaitFor([&] { return CropList() == "\"<U+1F600><U+1F600>.mkv\" 1280 720 8:40:8:40\r\n"; }, 10000))
      << CropList();
  CloseEmulator(j);

  // Another name the code page lacks letters for: neither that crop nor that report.
  j = play("clapper", clapper);
  EXPECT_NE(MediaInfo().find("\r\nCropParams=0:0:0:0\r\n"), std::string::npos) << MediaInfo();
  EXPECT_NE(Report().find("\r\nИмя файла: <U+1F3AC><U+1F3AC>.mkv\r\n"), std::string::npos) << Report();
  CloseEmulator(j);

  // The first one again: its own crop, from the list.
  j = play("smiles-again", smiles);
  EXPECT_NE(MediaInfo().find("\r\nCropParams=8:40:8:40\r\n"), std::string::npos) << MediaInfo();
  EXPECT_EQ(CropList(), "\"<U+1F600><U+1F600>.mkv\" 1280 720 8:40:8:40\r\n");
  CloseEmulator(j);
  CloseManager(pid);
}

}  // namespace
}  // namespace zir::e2e
