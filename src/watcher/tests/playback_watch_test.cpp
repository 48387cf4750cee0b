// Timer3's watch: script reports, the sample aspect, the GPU fall-back, seeks, long pauses and the rate
// during playback.
#include "watcher/tests/watcher_fixture.h"
#include "media/frame_rate_monitor.h"

namespace zir {
namespace watchertest {
namespace {

TEST_F(WatcherTest, APlayerClosedDuringATickIsGoneNotSeekingBack) {
  link.Add(Video());
  Run(3000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  link.closeOnFrameRead = true;
  W().OnWatchTick();
  EXPECT_EQ(LogText().find("перемотка назад"), std::string::npos) << LogText();
  EXPECT_EQ(W().State(), WatchState::Waiting);
}

TEST_F(WatcherTest, ScriptErrorsSetTheFailedStateButAFrameSizeNoteIsOnlyLogged) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Frame size 1280x720 rounded\r\n");
  Run(200);
  EXPECT_FALSE(W().Failed());
  EXPECT_FALSE(fs.FileExists(std::string(kRoot) + "Logs\\AVSError.txt"));
  EXPECT_NE(LogText().find("Frame size 1280x720 rounded"), std::string::npos);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named \"Foo\"\r\n");
  Run(400);
  EXPECT_TRUE(W().Failed());
  EXPECT_EQ(view.state, tray::kStopped);
  EXPECT_EQ(view.text, "Повысить плавность не удалось");
}

TEST_F(WatcherTest, AMissingScriptFailsInTheDecoderAndIsReported) {
  commands.writesScript = false;
  link.Add(Video());
  Run(1500);
  EXPECT_NE(link.Current().Avs().LastError().find("AVS\\ffdshow.avs"), std::string::npos);
  EXPECT_TRUE(W().Failed());
}

TEST_F(WatcherTest, AChangedSampleAspectSetsTheVideoUpAgain) {
  emu::DecoderConfig c = Video();
  c.video.sarNum = 8;
  c.video.sarDen = 9;
  link.Add(c);
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  Run(1500);
  EXPECT_EQ(W().Session().media.sarText, "8/9");
  EXPECT_EQ(W().State(), WatchState::Playing);
  size_t mains = 0;
  for (const std::string& s : link.scripts) mains += s.find("AVS\\ffdshow.avs") != std::string::npos;
  EXPECT_EQ(mains, 2u);  // configured twice: the second time with the aspect known
  EXPECT_NE(LogText().find("RefreshZIR"), std::string::npos);
}

// The report of the video is written when the aspect turns out to differ, before the set-up starts over:
// a decoder gone by then leaves the report of what was measured.
TEST_F(WatcherTest, AChangedSampleAspectWritesTheReportBeforeTheSetUpStartsOver) {
  emu::DecoderConfig c = Video();
  c.video.sarNum = 8;
  c.video.sarDen = 9;
  link.Add(c);
  // The first set-up, by the waiting timer alone; its report is taken away.
  for (int ms = 0; ms < 3000 && W().State() != WatchState::Playing; ms += 500) {
    pump.Sleep(500);
    W().OnWaitTick();
  }
  ASSERT_EQ(W().State(), WatchState::Playing);
  const std::string report = std::string(kRoot) + "Logs\\debuginfo.txt";
  ASSERT_TRUE(fs.DeleteFile(report));
  // The watch ticks until the one that reads the aspect; the set-up would run again only on a waiting tick.
  for (int ms = 0; ms < 3000 && LogText().find("RefreshZIR") == std::string::npos; ms += 90) {
    pump.Sleep(90);
    W().OnWatchTick();
  }
  ASSERT_NE(LogText().find("RefreshZIR"), std::string::npos) << LogText();
  std::string text;
  ASSERT_TRUE(fs.ReadFile(report, text));
  EXPECT_NE(text.find("1280x720"), std::string::npos) << text;
}

TEST_F(WatcherTest, GpuFallbackSwitchesTheLibraryOffUntilTheVideoEnds) {
  Ini("zir_libflowgpu=1\r\n");
  Player& p = link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt",
               "Avisynth error: ZRSmoothFps: unable to init FlowLib [code 0x3FFFA]\r\n");
  Run(300);
  EXPECT_EQ(settings.Settings().ReadString("main", "zir_libflowgpu", ""), "0");
  Run(1500);
  EXPECT_EQ(W().State(), WatchState::Playing);  // set up again, without the GPU
  EXPECT_EQ(link.Current().GetParam(1263), 5);  // 4 + 1 threads
  p.closed = true;
  Run(1000);
  EXPECT_EQ(settings.Settings().ReadString("main", "zir_libflowgpu", ""), "1");
  EXPECT_NE(LogText().find("GPU-ускорение отключено"), std::string::npos);
}

TEST_F(WatcherTest, PauseDelayOutsideTenToThreeHundredIsOff) {
  for (auto [text, want] : std::vector<std::pair<std::string, int>>{{"5", 0}, {"400", 0}, {"10", 10}, {"", 30}}) {
    Ini(text.empty() ? "" : "DisableSmoothnessOnPauseDelay=" + text + "\r\n");
    watcher.reset();
    link.players.clear();
    link.current = 0;
    t1.SetEnabled(false);
    t2.SetEnabled(false);
    link.Add(Video());
    W().OnWaitTick();
    EXPECT_EQ(W().DisableSmoothnessOnPauseDelay(), want) << text;
  }
}

// ---- Timer3's watch: seeks, long pauses, the rate during playback ------------------------------------

class FakeLoad : public NullLoadSampler {
 public:
  double RunningPeriodSeconds() const override { return periodSeconds; }
  void Restart() override { ++restarts; }
  double IndexA() const override { return indexA; }
  double IndexB() const override { return indexB; }
  double periodSeconds = 0;
  int restarts = 0;
  double indexA = 0, indexB = 0;
};

class FakeReClock : public NullReClock {
 public:
  bool Active() override { return true; }
  double SlowdownPercent() override { return 4; }
  double SpeedupPercent() override { return 4; }
};

class Timer3Test : public WatcherTest {
 protected:
  Timer3Test() { ports.shared.load = &load; }
  // A video playing for `ms` with Timer3 running.
  emu::Decoder& Playing(const std::string& ini, int ms = 5000) {
    Ini(ini);
    link.Add(Video());
    Run(ms);
    EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
    EXPECT_TRUE(t3.Enabled());
    return link.Current();
  }
  FakeLoad load;
};

TEST_F(Timer3Test, ASeekBackDropsSmoothingAndRestoresItAfterTheDelay) {
  emu::Decoder& d = Playing("StopSmoothDelayOnRewind=2\r\n");
  d.Control("seek 1");
  Run(200);
  EXPECT_TRUE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 0);
  EXPECT_EQ(view.text, "Отключение плавности на перемотке");
  const std::string log = LogText();
  EXPECT_NE(log.find("===== перемотка назад 0:00:01 / "), std::string::npos) << log;
  Run(1500);
  EXPECT_TRUE(W().Seeking()) << "restored before the delay";
  Run(700);
  EXPECT_FALSE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 1);
  EXPECT_EQ(view.state, tray::kPlaying);
}

TEST_F(Timer3Test, AJumpForwardFasterThanAThousandFramesASecondIsASeek) {
  emu::Decoder& d = Playing("");
  d.Control("seek 100");
  Run(200);
  EXPECT_TRUE(W().Seeking());
  EXPECT_NE(LogText().find("===== перемотка вперед 0:01:40 / "), std::string::npos) << LogText();
}

TEST_F(Timer3Test, WithoutADelayASeekOnlyIssuesTheWrapperAgain) {
  emu::Decoder& d = Playing("StopSmoothDelayOnRewind=0\r\n");
  const size_t before = link.scripts.size();
  d.Control("seek 1");
  Run(200);
  EXPECT_FALSE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 1);
  ASSERT_EQ(link.scripts.size(), before + 1);
  EXPECT_NE(link.scripts.back().find("import(zirpath+\"AVS\\ffdshow.avs\")"), std::string::npos);
}

TEST_F(Timer3Test, AScriptErrorIsClearedByTheNextSeek) {
  emu::Decoder& d = Playing("");
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named Foo");
  Run(200);
  ASSERT_TRUE(W().Failed());
  d.Control("seek 1");
  Run(200);
  EXPECT_FALSE(W().Failed());
}

TEST_F(Timer3Test, APauseLongerThanTheDelayGivesTheDecoderItsPlainSource) {
  Playing("DisableSmoothnessOnPauseDelay=20\r\n");
  link.Current().Control("pause");
  W().SetPaused(true);
  load.periodSeconds = 15;
  Run(500);
  EXPECT_EQ(link.reopens, 0);
  load.periodSeconds = 21;
  Run(100);
  EXPECT_EQ(link.reopens, 1);
  EXPECT_EQ(link.scripts.back(), "ffdShow_source()");
  EXPECT_EQ(link.current, 0u) << "the paused decoder is forgotten";
}

TEST_F(Timer3Test, ARateChangeDuringPlaybackSetsTheVideoUpAgain) {
  RateMonitor monitor(log, clock, tr);
  ports.setUp.rateMonitor = ports.watch.rateMonitor = &monitor;
  fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@29.97", "[main]\r\nExMulti=2:1:0\r\n");
  emu::Decoder& d = Playing("deltaFPS=1\r\n");
  const int plays = commands.playCount;
  // Two steps, each longer than one averaging window: the second is a change of the same episode.
  d.Control("rate 27");
  Run(2000);
  d.Control("rate 29.97");
  Run(6000);
  const std::string log = LogText();
  EXPECT_NE(log.find("это изменение #"), std::string::npos) << log;
  EXPECT_NE(log.find("ffdShow-частота стабилизировалась: 29.97 fps."), std::string::npos) << log;
  EXPECT_DOUBLE_EQ(W().Session().media.FPS, 29.97);
  EXPECT_EQ(W().Session().optProfile, "1280x720@29.97");
  EXPECT_GT(commands.playCount, plays);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("\r\nFPS=29.97\r\nnum=2\r\nden=1\r\n"), std::string::npos);
  // The change counts for this video's choices, not for the next video's.
  EXPECT_TRUE(monitor.RateChanged());
  link.players[0]->closed = true;
  Run(1000);
  EXPECT_FALSE(monitor.RateChanged());
}

// NTSC material the decoder reports at 29.97 while only four of five frames are real: the decoder index
// reads 0.8 against a script that keeps up. Once the video has played for more than a second (the decoder's
// frame counter says so), the rate is corrected to 0.8 and the video set up for 23.976.
TEST_F(Timer3Test, SoftTelecinedNtscIsCorrectedOnceTheVideoHasPlayed) {
  RateMonitor monitor(log, clock, tr);
  ports.setUp.rateMonitor = ports.watch.rateMonitor = &monitor;
  fs.WriteFile(std::string(kRoot) + "Profiles\\720x480@29.97", "[main]\r\nExMulti=2:1:0\r\n");
  fs.WriteFile(std::string(kRoot) + "Profiles\\720x480@23.976", "[main]\r\nExMulti=5:2:0\r\n");
  Ini("deltaFPS=1\r\n");
  emu::DecoderConfig c = Video();
  c.video.width = 720;
  c.video.height = 480;
  c.video.fps = 29.97;
  link.Add(c);
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  ASSERT_EQ(W().Session().optProfile, "720x480@29.97");
  const int plays = commands.playCount;
  load.indexA = 0.8;
  load.indexB = 1.0;
  Run(3000);
  EXPECT_DOUBLE_EQ(W().Session().media.softTelecine, 0.8);
  const std::string log = LogText();
  EXPECT_NE(log.find("применение корректирующего коэффициента для soft-telecined видео: 0.8"), std::string::npos)
      << log;
  EXPECT_NE(log.find("действительная частота кадров: 29.97*0.8 = 23.976"), std::string::npos) << log;
  // Set up again for the real rate: its profile and its conversion.
  EXPECT_GT(commands.playCount, plays);
  EXPECT_EQ(W().Session().optProfile, "720x480@23.976");
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("Fres=59.94\r\n"), std::string::npos) << File("Settings\\MediaInfo.ini");
}

TEST_F(Timer3Test, ReClockSpeedLimitsReachTheChoiceThroughTheWatcher) {
  // A monitor-rate profile under ReClock: 23.976 on 60 Hz within 4 % is 5:2. Without the limits the
  // window would be empty and the search would run to its largest divider.
  FakeReClock reclock;
  ports.waiting.reclock = ports.setUp.reclock = &reclock;
  monitors.hz = 60;
  fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@23.976", "[main]\r\nExMulti=MON:1:0\r\n");
  Playing("");
  EXPECT_EQ(W().Session().media.num, 5);
  EXPECT_EQ(W().Session().media.den, 2);
}

}  // namespace
}  // namespace watchertest
}  // namespace zir
