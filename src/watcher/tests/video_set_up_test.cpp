// The video set-up: measuring, crop and stereo, the profile choice and its lighter steps, publishing,
// the "play" command and the questions it may ask.
#include <algorithm>

#include "watcher/tests/watcher_fixture.h"
#include "media/crop_detector.h"
#include "media/edge_light.h"

namespace zir {
namespace watchertest {
namespace {

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(WatcherTest, AGrabMeasuredVideoIsConfiguredAndPlays) {
  Ini("VDelay=40\r\nzir_libflowgpu=1\r\nExBuffAheadAdd=2\r\n");
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.Xish, 1280);
  EXPECT_EQ(W().Session().media.Yish, 720);
  EXPECT_DOUBLE_EQ(W().Session().media.FPS, 23.976);
  EXPECT_EQ(W().Session().optProfile, "1280x720@23.976");
  // Media parameters before the "play" command, with the standard arguments.
  std::string ini = File("Settings\\MediaInfo.ini");
  EXPECT_EQ(ini.substr(0, 72), "[main]\r\nFileName=sample.mkv\r\nFilePath=C:\\Video\r\nXish=1280\r\nYish=720\r\nAut");
  EXPECT_NE(ini.find("\r\nFPS=23.976\r\nnum=5\r\nden=2\r\nframeorder=0\r\nFres=59.94\r\n"), std::string::npos) << ini;
  EXPECT_EQ(commands.playArgs, std::string("play \"") + kRoot + "\" avs x86");
  // Prepare wrapper (empty first line), then the main one; the filter on with the delay.
  ASSERT_GE(link.scripts.size(), 2u);
  EXPECT_EQ(link.scripts[link.scripts.size() - 2], WrapperText(kRoot, "AVS\\prepare.avs", "", true));
  EXPECT_EQ(link.scripts.back(), WrapperText(kRoot, "AVS\\ffdshow.avs", "  ", true));
  emu::Decoder& d = link.Current();
  EXPECT_EQ(d.GetParam(1251), 1);
  EXPECT_EQ(d.GetParam(1801), 40);
  EXPECT_EQ(d.GetParam(1263), 9);  // 2 + round(4 x 1.823)
  EXPECT_EQ(d.GetParam(3322), 4);
  EXPECT_TRUE(d.Avs().On());
  EXPECT_EQ(d.Avs().LastError(), "");
  EXPECT_FALSE(t1.Enabled());
  EXPECT_TRUE(t2.Enabled());
  EXPECT_EQ(view.state, tray::kPlaying);
  // The grab settings go back on Timer2's first tick.
  EXPECT_EQ(d.GetParam(2013), 1);
  W().OnGuardTick();
  EXPECT_TRUE(t3.Enabled());
  EXPECT_EQ(d.GetParam(2013), 0);
  EXPECT_EQ(d.GetText(2005), "");
  std::string log = LogText();
  EXPECT_NE(log.find("GetDimensionAndFPS_Grab result: 1280x720 23.976"), std::string::npos) << log;
  EXPECT_LT(log.find("T1T: WriteAllMediaParamsToIni"), log.find("===== Воспроизведение\r\n23.976 * (5 : 2) = 59.94 fps"))
      << log;
}

// The flavour of the player's avisynth.dll, as the environment check last found it, reaches the command.
class PlusEnvironment : public NullEnvironmentCheck {
 public:
  bool AvisynthPlus() override { return true; }
};

TEST_F(WatcherTest, AnAvisynthPlusPlayerIsPlayedWithTheAvsPlusArgument) {
  PlusEnvironment environment;
  ports.waiting.environment = ports.setUp.environment = &environment;
  link.Add(Video());
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(commands.playArgs, std::string("play \"") + kRoot + "\" avs+ x86");
}

TEST_F(WatcherTest, TheDisplayDumpMethodMeasuresTheAspectAndLeavesItOutOfTheWrapper) {
  Ini("VarChkDimAndFps=2\r\n");
  emu::DecoderConfig c = Video();
  c.video.sarNum = 64;
  c.video.sarDen = 45;
  link.Add(c);
  ffdshow.version = "1.3.4533";
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.Xish, 1280);
  EXPECT_EQ(W().Session().media.sarText, "64/45");
  EXPECT_EQ(W().Session().media.measuredWindow, 1u);
  EXPECT_EQ(Split(link.scripts.back(), '\n').size(), 9u);
  EXPECT_EQ(link.Current().GetParam(1501), 0);  // the display is back to normal
  EXPECT_NE(LogText().find("GetDimensionAndFPS_fromOSD result: 1280x720 23.976 64/45"), std::string::npos);
  // An old decoder always grabs.
  EXPECT_EQ(ChooseMeasureMethod(2, "1.0.7.3101"), MeasureMethod::Grab);
}

// The "play" command runs with the timers off and the messages flowing, as the runner waits for it; the
// user picks a menu item meanwhile.
class PickDuringPlay : public FakeCommands {
 public:
  PickDuringPlay(FileSystem& fs, std::vector<Timer*> timers) : FakeCommands(fs), timers_(std::move(timers)) {}
  bool RunManagerCommand(const std::string& args) override {
    TimersOff off(timers_);
    if (pick) {
      pick = false;
      IniFile(fs_, std::string(kRoot) + "Settings\\settings.ini").WriteString("main", key, value);
      watcher->SetUpAgain();
    }
    return FakeCommands::RunManagerCommand(args);
  }
  PlaybackWatcher* watcher = nullptr;
  bool pick = false;
  std::string key, value;

 private:
  std::vector<Timer*> timers_;
};

TEST_F(WatcherTest, AMenuPickDuringTheSetUpTakesEffect) {
  PickDuringPlay picking(fs, {&t1, &t2, &t3});
  ports.setUp.commands = ports.guard.commands = &picking;
  Ini("VDelay=40\r\n");
  link.Add(Video());
  picking.watcher = &W();
  picking.pick = true;
  picking.key = "VDelay";
  picking.value = "80";
  W().OnWaitTick();
  // The set-up that read the old delay ends by asking for the next one.
  EXPECT_TRUE(t1.Enabled());
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(picking.playCount, 2);
  EXPECT_EQ(link.Current().GetParam(1801), 80);
  EXPECT_TRUE(t2.Enabled());
  // A pick while the video plays sets it up again at once, as before.
  IniFile(fs, std::string(kRoot) + "Settings\\settings.ini").WriteString("main", "VDelay", "120");
  W().SetUpAgain();
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(link.Current().GetParam(1801), 120);
}

// The priority the menu sets while the manager runs holds from the next set-up on: it is read then, not
// at start-up.
TEST_F(WatcherTest, TheSetUpGivesThePlayerThePriorityChosenLast) {
  Ini("PriorityPlayer=2\r\n");
  link.Add(Video());
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(link.priorities, std::vector<int>{2});
  Ini("PriorityPlayer=3\r\n");
  W().SetUpAgain();
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(link.priorities, (std::vector<int>{2, 3}));
}

TEST_F(WatcherTest, APausedPlayerIsLoggedAndRetriedUntilItPlays) {
  Player& p = link.Add(Video(false));
  Run(3000);
  EXPECT_NE(W().State(), WatchState::Playing);
  EXPECT_TRUE(t1.Enabled());
  std::string log = LogText();
  EXPECT_NE(log.find("===== Плеер находится на паузе\r\n"), std::string::npos) << log;
  p.decoder.Control("resume");
  Run(3000);
  EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
}

TEST_F(WatcherTest, AGrabThatNeverArrivesFailsAtItsDeadlineAndIsRetried) {
  fs.DeleteTree(std::string(kRoot) + "temp");  // the decoder cannot write its grab
  link.Add(Video());
  const int64_t start = clock.MonotonicMs();
  W().OnWaitTick();
  EXPECT_NE(W().State(), WatchState::Playing);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_LE(clock.MonotonicMs() - start, 9000);
  EXPECT_NE(LogText().find("GetDimensionAndFPS_Grab: no frame grab after 11 resends"), std::string::npos) << LogText();
  fs.AddDir(std::string(kRoot) + "temp");
  Run(1000);
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, EveryDecoderIsProbedForItsTextEncodingBeforeItIsMeasured) {
  // One decoder after the other, each in its own encoding: the grab folder reaches each in it, so each is
  // measured at its first set-up.
  const emu::TextMode modes[] = {emu::TextMode::Ansi, emu::TextMode::Utf16, emu::TextMode::Ansi};
  for (size_t i = 0; i < std::size(modes); ++i) {
    SCOPED_TRACE(i);
    emu::DecoderConfig c = Video();
    c.textMode = modes[i];
    c.ansiCodePage = 1251;
    Player& p = link.Add(c);
    const size_t grabs = Count(LogText(), "GetDimensionAndFPS_Grab result: 1280x720");
    W().OnWaitTick();
    EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
    EXPECT_EQ(Count(LogText(), "GetDimensionAndFPS_Grab result: 1280x720"), grabs + 1) << LogText();
    EXPECT_EQ(link.text8Bit, modes[i] == emu::TextMode::Ansi);
    EXPECT_EQ(p.decoder.GetText(ffparam::kGrabFolder), std::string(kRoot) + "temp\\");
    p.closed = true;
    Run(1000);
    ASSERT_NE(W().State(), WatchState::Playing);
  }
}

TEST_F(WatcherTest, ADecoderThatKeepsGivingNoUsableMeasurementIsPassedByAfterOneRetry) {
  struct Case {
    const char* what;
    void (*spoil)(emu::DecoderConfig&);
    const char* failure;
  };
  const Case cases[] = {
      {"a rate out of range", [](emu::DecoderConfig& c) {
         c.misbehave.rateReplySet = true;
         c.misbehave.rateReply = 2147483647;
       },
       "frame rate 2147483.647 outside 1..1000 fps, measurement failed"},
      {"a grab that never comes", [](emu::DecoderConfig& c) { c.misbehave.grabNever = true; },
       "no frame grab after 11 resends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emu::DecoderConfig config = Video();
    c.spoil(config);
    Player& p = link.Add(config);
    const uint64_t window = link.players.size();
    const size_t before = Count(LogText(), c.failure);
    // A minute of waiting ticks with the decoder playing all along.
    Run(60000);
    EXPECT_NE(W().State(), WatchState::Playing);
    EXPECT_EQ(Count(LogText(), c.failure), before + 2) << LogText();
    ASSERT_FALSE(link.passedBy.empty());
    EXPECT_EQ(link.passedBy.back(), window);
    EXPECT_EQ(std::count(link.passedBy.begin(), link.passedBy.end(), window), 1);
    p.closed = true;
  }
  // An honest decoder that fails once (its grab folder is missing for a moment) is only retried.
  fs.DeleteTree(std::string(kRoot) + "temp");
  link.Add(Video());
  const size_t passed = link.passedBy.size();
  W().OnWaitTick();
  fs.AddDir(std::string(kRoot) + "temp");
  Run(2000);
  EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(link.passedBy.size(), passed);
}

TEST_F(WatcherTest, APlayCommandThatDidNotEndLeavesTheVideoUnplayed) {
  commands.ends = false;
  link.Add(Video());
  Run(1500);
  EXPECT_FALSE(commands.playArgs.empty());
  EXPECT_NE(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, ASlowVideoIsSetUpLighterStepByStepOnlyWithTheSwitchOn) {
  fs.AddDir(cfg.folders.program + "ProfileCfgAll");
  fs.WriteFile(cfg.folders.program + "ProfileCfgAll\\MVAll",
               "ExMulti;x\r\n-1;x;default\r\n-2:1;x\r\n-5:2;x\r\nExDwnResize;x\r\n-NO_PARAM;x;default\r\n-75;x\r\n");
  const std::string profile = File("Profiles\\1280x720@23.976");
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  auto mains = [&] {
    size_t n = 0;
    for (const std::string& s : link.scripts) n += s.find("AVS\\ffdshow.avs") != std::string::npos;
    return n;
  };
  // Off (the default): the warning changes nothing.
  W().PlaybackTooSlow();
  Run(1500);
  EXPECT_EQ(mains(), 1u);
  EXPECT_EQ(LogText().find("AutoLighten"), std::string::npos);

  settings.Manager().WriteString("main", "AutoLighten", "1");
  W().PlaybackTooSlow();  // a smaller frame first
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(mains(), 2u);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.ResHeight, 544);
  EXPECT_EQ(W().Session().media.num, 5);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("ResWidth=960\r\nResHeight=544"), std::string::npos);
  EXPECT_NE(LogText().find("AutoLighten: Не хватает производительности, видео настраивается легче: 960x544 (ExDwnResize=75), "
                           "5:2 (ExMulti=5:2:0)"),
            std::string::npos)
      << LogText();
  bool said = false;
  for (const auto& shown : view.osd) said = said || shown.first.rfind("Не хватает производительности\r\nвидео настраивается легче: 960x544", 0) == 0;
  EXPECT_TRUE(said);

  W().PlaybackTooSlow();  // then a lower ratio, the smaller frame kept
  Run(1500);
  EXPECT_EQ(mains(), 3u);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.num, 2);
  EXPECT_EQ(W().Session().media.den, 1);

  W().PlaybackTooSlow();  // 1:1 is the lightest
  Run(1500);
  W().PlaybackTooSlow();  // nothing left: said once, no more set-ups
  W().PlaybackTooSlow();
  Run(1500);
  EXPECT_EQ(mains(), 4u);
  const std::string log = LogText();
  const size_t none = log.find("облегчать настройку видео больше некуда");
  EXPECT_NE(none, std::string::npos) << log;
  EXPECT_EQ(log.find("облегчать настройку видео больше некуда", none + 1), std::string::npos) << log;
  EXPECT_EQ(File("Profiles\\1280x720@23.976"), profile);  // the user's profile is never written

  // Switched off, the same video is set up with its profile's own values again.
  settings.Manager().WriteString("main", "AutoLighten", "0");
  W().StopWatching();
  Run(1500);
  EXPECT_EQ(W().Session().media.ResWidth, 1280);
  EXPECT_EQ(W().Session().media.num, 5);
  // Switched on again (the menu sets the video up again), the steps taken for this video hold again.
  settings.Manager().WriteString("main", "AutoLighten", "1");
  W().StopWatching();
  Run(1500);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.num, 1);
  // A video that ends takes its steps with it.
  W().DecoderGone();
  EXPECT_EQ(W().Session().lighterSteps, 0);
}

// A machine too slow for the profile's MVTools2 form is given lighter work before the video plays, from
// the quick test's mark: the form's own steps first, then a smaller frame; the warning's steps go on from
// there. The profile file stays as it is.
TEST_F(WatcherTest, ASlowMachineGetsLighterMvToolsWorkBeforeTheVideoPlays) {
  fs.AddDir(cfg.folders.program + "ProfileCfgAll");
  fs.AddDir(cfg.folders.program + "Plugins");
  fs.WriteFile(cfg.folders.program + "ProfileCfgAll\\MVAll",
               "ExMulti;x\r\n-1;x;default\r\n-2:1;x\r\n-5:2;x\r\nExDwnResize;x\r\n-NO_PARAM;x;default\r\n-75;x\r\n");
  fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@23.976", "[main]\r\nExMethod=ZirFlow2_Std\r\nExMulti=5:2:0\r\n");
  const std::string profile = File("Profiles\\1280x720@23.976");
  link.Add(Video());
  Run(1500);  // played once with no mark: nothing is known of the machine yet
  struct Case {
    const char* what;
    const char* mark;       // ZIRMgr.ini CPU_mark
    bool module;            // the method's module in the Plugins folder
    int resWidth, num;
    const char* mediaLines; // between OptProfile and LightsZoom
    const char* shown;      // the line on screen after the conversion; empty: none
  };
  const Case cases[] = {
      {"a machine like the reference one: frames of whole blocks keep the frame and the ratio", "1240", false, 1280,
       5, "MvBlockSize=32\r\nMvPel=1\r\nMvByBlock=1\r\n",
       "Облегчено: blocks 32, pel 1, MBlockFps, 1280x720 (ExDwnResize=NO_PARAM), 5:2 (ExMulti=5:2:0)"},
      {"a slower one: a smaller frame too", "600", false, 960, 5, "MvBlockSize=32\r\nMvPel=1\r\nMvByBlock=1\r\n",
       "Облегчено: blocks 32, pel 1, MBlockFps, 960x544 (ExDwnResize=75), 5:2 (ExMulti=5:2:0)"},
      {"a fast one keeps the profile", "35000", false, 1280, 5, "", ""},
      {"no mark yet: nothing is known of the machine", "", false, 1280, 5, "", ""},
      {"the module does the work, not MVTools2", "200", true, 1280, 5, "", ""},
  };
  for (const Case& c : cases) {
    settings.Manager().WriteString("main", "CPU_mark", c.mark);
    if (c.module) fs.WriteFile(cfg.folders.program + "Plugins\\zirflow2.dll", "MZ");
    else fs.DeleteFile(cfg.folders.program + "Plugins\\zirflow2.dll");
    view.osd.clear();
    W().StopWatching();
    Run(1500);
    ASSERT_EQ(W().State(), WatchState::Playing) << c.what << LogText();
    EXPECT_EQ(W().Session().media.ResWidth, c.resWidth) << c.what;
    EXPECT_EQ(W().Session().media.num, c.num) << c.what;
    const std::string media = File("Settings\\MediaInfo.ini");
    EXPECT_NE(media.find(std::string("\r\nOptProfile=1280x720@23.976\r\n") + c.mediaLines + "LightsZoom="),
              std::string::npos)
        << c.what << "\n" << media;
    const std::string report = AnsiToUtf8(File("Logs\\debuginfo.txt"));
    bool shown = false;
    for (const auto& osd : view.osd) shown = shown || (*c.shown && osd.first.find(c.shown) != std::string::npos);
    if (*c.shown) {
      EXPECT_TRUE(shown) << c.what << "\n" << (view.osd.empty() ? "" : view.osd.back().first);
      EXPECT_NE(report.find("Облегчено под производительность компьютера: с профилем ожидалось"), std::string::npos)
          << c.what << "\n" << report;
      EXPECT_NE(report.find(std::string("выбрано: ") + (c.shown + std::string("Облегчено: ").size())),
                std::string::npos)
          << c.what << "\n" << report;
      EXPECT_NE(LogText().find("RealTime: Не хватит производительности, видео настраивается легче: с профилем ожидалось"),
                std::string::npos)
          << c.what;
    } else {
      EXPECT_EQ(report.find("Облегчено"), std::string::npos) << c.what << "\n" << report;
      for (const auto& osd : view.osd) EXPECT_EQ(osd.first.find("Облегчено"), std::string::npos) << c.what;
    }
  }
  EXPECT_EQ(File("Profiles\\1280x720@23.976"), profile);

  // The warning steps down from the work chosen for the machine, not from the profile: at 960x544 only the
  // ratio is left.
  fs.DeleteFile(cfg.folders.program + "Plugins\\zirflow2.dll");
  settings.Manager().WriteString("main", "CPU_mark", "600");
  settings.Manager().WriteString("main", "AutoLighten", "1");
  W().StopWatching();
  Run(1500);
  ASSERT_EQ(W().Session().media.ResWidth, 960);
  W().PlaybackTooSlow();
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.num, 2);
  EXPECT_EQ(W().Session().media.den, 1);
  EXPECT_NE(LogText().find("AutoLighten: Не хватает производительности, видео настраивается легче: 960x544 (ExDwnResize=75), "
                           "2:1 (ExMulti=2:1)"),
            std::string::npos)
      << LogText();
  EXPECT_EQ(File("Profiles\\1280x720@23.976"), profile);
}

TEST_F(WatcherTest, TheRefreshRateQuestionSuspendsOnNoWithTheTimersOff) {
  Ini("ChkDeltaFPS=5\r\n");
  link.Add(Video());
  monitors.hz = 50;
  boxes.answer = mb::kIdNo;
  W().OnWaitTick();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].find("на 9.94 fps"), std::string::npos) << boxes.shown[0];
  EXPECT_FALSE(boxes.anyTimerOnDuringBox);
  EXPECT_TRUE(W().Suspended());
  EXPECT_TRUE(view.suspendChecked);
  EXPECT_TRUE(t1.Enabled());
  // The stop ends with its player.
  link.players[0]->closed = true;
  W().OnWaitTick();
  EXPECT_FALSE(W().Suspended());
  EXPECT_FALSE(view.suspendChecked);
}

TEST_F(WatcherTest, A64BitPlayerWithoutX64ModeIsRefused) {
  link.is64 = true;
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_NE(LogText().find("x64 applications are not supported"), std::string::npos);
  EXPECT_EQ(link.Current().GetParam(1251), 0);
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Refused);  // not measured again while it plays
  link.players[0]->closed = true;
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  link.is64 = false;
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, AFileNameThatWouldWriteLinesOfItsOwnIsRefusedAndNothingIsPublished) {
  fs.WriteFile(std::string(kRoot) + "Profiles\\1920x1080@25", "[main]\r\nExMulti=5:2:0\r\n");
  const std::string earlier = "[main]\r\nFileName=earlier.mkv\r\nXish=1920\r\nYish=1080\r\nFPS=25\r\n";
  fs.WriteFile(std::string(kRoot) + "Settings\\MediaInfo.ini", earlier);
  fs.WriteFile(std::string(kRoot) + "Settings\\CropByHand.txt", "\"other.mkv\" 1280 720 0:0:0:0\r\n");
  struct Case {
    std::string file;
    std::string logged;  // the name as the log shows it
  };
  const Case cases[] = {
      {"C:\\Videos\\x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#",
       "C:\\Videos\\x.mkv<U+000D><U+000A>BlankClip()<U+000D><U+000A>OptProfile=1920x1080@25<U+000D><U+000A>#"},
      {"C:\\Videos\\x.mkv\r\nnum=100000000", "C:\\Videos\\x.mkv<U+000D><U+000A>num=100000000"},
      {"C:\\Videos\\x.mkv\n\"other.mkv\" 1280 720 8:8:8:8", "C:\\Videos\\x.mkv<U+000A><U+0022>other.mkv<U+0022> 1280 720 8:8:8:8"},
      {"C:\\Videos\\a\".mkv", "C:\\Videos\\a<U+0022>.mkv"},
      {"C:\\Vid\teos\\x.mkv", "C:\\Vid<U+0009>eos\\x.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    emu::DecoderConfig video = Video();
    video.video.file = c.file;
    link.Add(video);
    W().OnWaitTick();
    EXPECT_EQ(W().State(), WatchState::Refused);
    EXPECT_EQ(commands.playArgs, "");
    EXPECT_EQ(File("Settings\\MediaInfo.ini"), earlier);
    EXPECT_EQ(File("Settings\\CropByHand.txt"), "\"other.mkv\" 1280 720 0:0:0:0\r\n");
    EXPECT_EQ(File("Logs\\debuginfo.txt"), "");
    const std::string log = LogText();
    const std::string refused = "; T1T: Имя файла видео содержит недопустимые символы: " + c.logged;
    const std::vector<std::string> lines = SplitLines(log);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return EndsWith(l, refused); }))
        << log;
    // Every line the log holds is one of its own, with its time.
    for (const std::string& line : lines) EXPECT_TRUE(line.empty() || StartsWith(line, "0:00:00.")) << line;
    ASSERT_FALSE(view.osd.empty());
    EXPECT_EQ(view.osd.back().second, OsdKind::Error);
    EXPECT_NE(view.osd.back().first.find("Имя файла видео содержит недопустимые символы"), std::string::npos);
    EXPECT_EQ(link.Current().GetParam(1251), 0);
    // Not measured again while it plays.
    W().OnWaitTick();
    EXPECT_EQ(W().State(), WatchState::Refused);
    link.players.back()->closed = true;
    W().OnWaitTick();
    EXPECT_EQ(W().State(), WatchState::Waiting);
  }
  // An honest decoder afterwards is set up with its own profile.
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_EQ(W().Session().optProfile, "1280x720@23.976");
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("FileName=sample.mkv\r\n"), std::string::npos);
}

TEST_F(WatcherTest, AMediaInfoWriteThatFailsFailsTheVideoAndRunsNoPlayCommand) {
  const std::string settingsDir = std::string(kRoot) + "Settings";
  const std::string earlier = "[main]\r\nFileName=earlier.mkv\r\nXish=1920\r\nYish=1080\r\nFPS=25\r\n";
  fs.WriteFile(settingsDir + "\\MediaInfo.ini", earlier);
  W();
  fs.SetReadOnly(settingsDir);
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_EQ(commands.playArgs, "");  // the scripts would have read the earlier film
  EXPECT_EQ(File("Settings\\MediaInfo.ini"), earlier);
  const std::string log = LogText();
  EXPECT_NE(log.find("T1T: Не удалось записать файл " + settingsDir + "\\MediaInfo.ini: access denied"),
            std::string::npos) << log;
  EXPECT_EQ(log.find("T1T: WriteAllMediaParamsToIni"), std::string::npos) << log;
  EXPECT_EQ(log.find("===== Воспроизведение"), std::string::npos) << log;
  EXPECT_EQ(view.text, "Повысить плавность не удалось");
  ASSERT_FALSE(view.osd.empty());
  EXPECT_EQ(view.osd.back().second, OsdKind::Error);
  EXPECT_NE(view.osd.back().first.find("MediaInfo.ini"), std::string::npos);
  EXPECT_EQ(link.Current().GetParam(1251), 0);  // no smoothing on stale data
  // Not tried again while the same video plays; the next video, with the folder writable again, plays.
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_EQ(commands.playArgs, "");
  link.players[0]->closed = true;
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  fs.SetReadOnly(settingsDir, false);
  link.Add(Video());
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("FileName=sample.mkv"), std::string::npos);
}

TEST(PrepareScript, CopiedFromTheProgramFolderOnlyWhenMissing) {
  MemoryFileSystem fs;
  Folders f;
  f.program = "C:\\Program Files\\ZIR\\";
  f.settingsRoot = kRoot;
  fs.AddDir(std::string(kRoot));
  fs.AddDir(f.program + "Resources\\AVS");
  fs.WriteFile(f.program + "Resources\\AVS\\prepare.avs", "shipped");
  ASSERT_TRUE(EnsurePrepareScript(fs, f));
  std::string bytes;
  fs.ReadFile(f.Avs() + "prepare.avs", bytes);
  EXPECT_EQ(bytes, "shipped");
  fs.WriteFile(f.Avs() + "prepare.avs", "mine");
  EXPECT_TRUE(EnsurePrepareScript(fs, f));
  fs.ReadFile(f.Avs() + "prepare.avs", bytes);
  EXPECT_EQ(bytes, "mine");
}

// The engine as the watcher sees it: reports handed out once, every record sent kept.
class ScriptedEngine : public NullEnginePipe {
 public:
  EngineReports ReadReports() override { return std::exchange(next, {}); }
  void Send(uint8_t command, const std::vector<int32_t>& args) override { sent.push_back(PipeRecord(command, args)); }
  EngineReports next;
  std::vector<std::string> sent;
};

class CropWatcherTest : public WatcherTest {
 protected:
  CropWatcherTest() {
    ports.setUp.crop = ports.watch.crop = &crop;
    ports.setUp.light = ports.watch.light = &light;
    ports.guard.pipe = ports.watch.pipe = &engine;
  }
  // One tick's reports of a frame with black bars of `bar` pixels above and below.
  void PlayFullHd(const std::string& file) {
    emu::DecoderConfig c = Video();
    c.video.file = file;
    c.video.width = 1920;
    c.video.height = 1080;
    link.Add(c);
    W().OnWaitTick();
  }
  void Bars(int32_t frame, int32_t bar) {
    engine.next.frames.push_back(frame);
    engine.next.crops.push_back({frame, bar, bar, 0, 0});
  }
  NullCropScripts scripts;
  CropDetector crop{settings, fs, log, cfg.folders, scripts};
  EdgeLight light{settings};
  ScriptedEngine engine;
};

TEST_F(CropWatcherTest, BlackBarsAreAcceptedOnceAndTheVideoIsSetUpAgain) {
  Ini("AutoCrop=1\r\n");
  PlayFullHd("C:\\Video\\bars.mkv");
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.CropParams, "0:0:0:0");
  commands.playArgs.clear();
  // Nine reports are too few to judge; the dots show the measuring. Reports that come faster than the
  // animation's pace leave the icon as it is.
  int moves = 0, last = view.state;
  for (int32_t f = 0; f < 9; ++f) {
    Bars(f, 140);
    W().OnWatchTick();
    if (view.state != last) ++moves, last = view.state;
  }
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(W().Session().autoCrop, AutoCropState::Measuring(9));
  EXPECT_EQ(view.state, tray::kConfiguring);
  // Timer2's status refresh leaves the animation's icon alone while the detection runs.
  W().OnGuardTick();
  EXPECT_EQ(view.state, tray::kConfiguring);
  Bars(9, 140);
  W().OnWatchTick();
  ASSERT_EQ(engine.sent, std::vector<std::string>{std::string("\x01\x03\x00", 3)});
  EXPECT_EQ(W().Session().autoCrop, AutoCropState::Found("0:144:0:144"));  // rounded up to CropMultipleOf 8
  EXPECT_EQ(W().Session().media.CropParams, "0:144:0:144");
  EXPECT_EQ(W().Session().media.CBHHeight, 792);
  const std::string ini = File("Settings\\MediaInfo.ini");
  EXPECT_NE(ini.find("AutoCrop=0:144:0:144\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CropParams=0:144:0:144\r\n"), std::string::npos) << ini;
  EXPECT_EQ(commands.playArgs.substr(0, 5), "play ");
  EXPECT_EQ(view.state, tray::kPlaying);
  // One result per decoder window: later reports are not judged again.
  for (int32_t f = 10; f < 40; ++f) {
    Bars(f, 100);
    W().OnWatchTick();
  }
  EXPECT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(W().Session().media.CropParams, "0:144:0:144");
}

TEST_F(CropWatcherTest, AHalfSideBySideNameSetsModeThreeAndHalvesTheView) {
  PlayFullHd("C:\\Video\\movie.h-sbs.mkv");
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.stereoMode, 3);
  EXPECT_EQ(W().Session().media.viewWidth, 960);
  EXPECT_NE(File("Settings\\settings.ini").find("StereoMode=3"), std::string::npos);
  EXPECT_NE(LogText().find("### CorrectStereoModeByAppAndFilename: movie.h-sbs.mkv"), std::string::npos);
}

// The status on screen names what was done to the picture beside the conversion; the tray's own text stays
// the state, so that its hint ends with the rate.
TEST_F(CropWatcherTest, TheStatusOnScreenNamesTheFeaturesInForce) {
  Ini("AutoCrop=1\r\n");
  fs.WriteFile(std::string(kRoot) + "Settings\\ZIRMgr.ini", "[main]\r\nDropEven=1\r\n");
  PlayFullHd("C:\\Video\\bars.mkv");
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(Split(W().StatusText(), '\n').back(), "Пропустить каждый второй кадр") << W().StatusText();
  for (int32_t f = 0; f < 10; ++f) {
    Bars(f, 140);
    W().OnWatchTick();
  }
  ASSERT_EQ(W().Session().autoCrop, AutoCropState::Found("0:144:0:144"));
  const std::string features = "Автоподрезка: [0:144:0:144]  Пропустить каждый второй кадр";
  EXPECT_EQ(Split(W().StatusText(), '\n').back(), features) << W().StatusText();
  ASSERT_FALSE(view.osd.empty());
  EXPECT_NE(view.osd.back().first.find("fps\r\n" + features), std::string::npos) << view.osd.back().first;
  EXPECT_EQ(view.text, "Воспроизведение");
}

// A PAL DVD (720x576, 64/45) measured from the decoder's display dump on a 1920x1080 screen: the screen in
// the video's pixels is 1352 wide, and the report says how the aspect changed it. A square-pixel video on
// the same screen changes nothing and gets no such line.
TEST_F(CropWatcherTest, TheDisplayDumpsAspectShapesTheScreenInVideoPixels) {
  struct Case {
    int sarNum, sarDen;
    int monWidth, monHeight;
    const char* aspectLine;  // nullptr: none
  };
  const Case cases[] = {
      {64, 45, 1352, 1080, "После корректировки соотношений сторон: 1352x1080 pixels (SAR=1.4222)\r\n"},
      {16, 15, 1800, 1080, "После корректировки соотношений сторон: 1800x1080 pixels (SAR=1.0667)\r\n"},
      {1, 1, 1920, 1080, nullptr},
  };
  Ini("VarChkDimAndFps=2\r\n");
  ffdshow.version = "1.3.4533";
  monitors.width = 1920;
  monitors.height = 1080;
  monitors.hz = 50;
  for (const Case& k : cases) {
    const std::string name = std::to_string(k.sarNum) + "/" + std::to_string(k.sarDen);
    emu::DecoderConfig c = Video();
    c.video.file = "C:\\Video\\dvd" + std::to_string(k.sarNum) + ".vob";
    c.video.width = 720;
    c.video.height = 576;
    c.video.fps = 25;
    c.video.sarNum = k.sarNum;
    c.video.sarDen = k.sarDen;
    for (auto& p : link.players) p->closed = true;
    link.Add(c);
    Run(1500);
    ASSERT_EQ(W().State(), WatchState::Playing) << name << LogText();
    const MediaInfo& m = W().Session().media;
    EXPECT_EQ(m.sarText, name);
    EXPECT_EQ(m.MonWidth, k.monWidth) << name;
    EXPECT_EQ(m.MonHeight, k.monHeight) << name;
    const std::string ini = File("Settings\\MediaInfo.ini");
    EXPECT_NE(ini.find("MonWidth=" + std::to_string(k.monWidth) + "\r\n"), std::string::npos) << name << ini;
    const std::string report = AnsiToUtf8(File("Logs\\debuginfo.txt"));
    if (k.aspectLine) {
      EXPECT_NE(report.find(k.aspectLine), std::string::npos) << name << report;
    } else {
      EXPECT_EQ(report.find("После корректировки соотношений сторон:"), std::string::npos) << name << report;
    }
  }
}

}  // namespace
}  // namespace watchertest
}  // namespace zir
