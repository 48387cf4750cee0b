// The state machine: the start delay, the moves between the states, the timers each state runs, the
// player link's reports and the power messages.
#include "watcher/tests/watcher_fixture.h"

namespace zir {
namespace watchertest {
namespace {

TEST_F(WatcherTest, StartDelayOfTwoSecondsConfiguresOnTheFifthTick) {
  Ini("DelayOnPlayStart=2000\r\n");
  link.Add(Video());
  for (int tick = 1; tick <= 4; ++tick) {
    W().OnWaitTick();
    EXPECT_EQ(W().State(), WatchState::Delaying) << tick;
    pump.Sleep(500);
  }
  W().OnWaitTick();
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, ALibraryFailureMakesTheNextDelayAtLeast5001) {
  W().MarkLibraryLoadFailure();
  EXPECT_EQ(W().StartDelayTarget(), 5001);
  Ini("DelayOnPlayStart=8000\r\n");
  EXPECT_EQ(W().StartDelayTarget(), 8000);
}

TEST_F(WatcherTest, ClosingThePlayerReturnsToWaitingWithTheSeparatorLine) {
  Player& p = link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  p.closed = true;
  Run(1000);
  EXPECT_EQ(W().State(), WatchState::Waiting);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_FALSE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  EXPECT_NE(LogText().find("RefreshZIR\r\n"), std::string::npos);
  EXPECT_NE(LogText().find("; ===== Ожидание появления ffdshow video\r\n"), std::string::npos) << LogText();
  EXPECT_EQ(view.state, tray::kWaiting);
  std::vector<WatchState> want = {WatchState::Configuring, WatchState::Playing, WatchState::Waiting};
  EXPECT_EQ(W().Machine().History(), want);
}

class CountedUpdates : public NullUpdateCheck {
 public:
  void Periodic() override { ++periodic; }
  int periodic = 0;
};

TEST_F(WatcherTest, OnlyAGapWhileTheWaitingTimerRanRunsThePeriodicUpdateCheck) {
  CountedUpdates updates;
  ports.waiting.updates = &updates;
  Run(5000);
  EXPECT_EQ(updates.periodic, 0);
  // A video of a minute: the waiting timer is off while it plays, and that is no sleep.
  Player& p = link.Add(Video());
  Run(60000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  p.closed = true;
  Run(3000);
  ASSERT_EQ(W().State(), WatchState::Waiting);
  EXPECT_EQ(updates.periodic, 0) << "the end of a video taken for a sleep";
  // The machine sleeps a minute while the waiting timer runs: its next tick comes a minute late.
  clock.Advance(60000);
  Run(1000);
  EXPECT_EQ(updates.periodic, 1);
  // The clock is set back an hour.
  clock.SetLocal(clock.LocalMs() - 3600000);
  Run(1000);
  EXPECT_EQ(updates.periodic, 2);
  Run(20000);
  EXPECT_EQ(updates.periodic, 2);
}

TEST_F(WatcherTest, ASecondPlayingPlayerTakesOverFromAPausedOne) {
  link.Add(Video(false));
  Run(2000);
  EXPECT_EQ(link.current, 1u);
  emu::DecoderConfig c = Video();
  c.video.file = "C:\\Video\\second.mkv";
  link.Add(c);
  Run(2000);
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_EQ(link.current, 2u);
  EXPECT_GE(link.reopens, 1);
  EXPECT_EQ(W().Session().media.fileName, "second.mkv");
}

TEST_F(WatcherTest, SuspendDropsSmoothingAndResumeSetsTheSameVideoUpAgain) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  const size_t scripts = link.scripts.size();
  W().SetSuspended(true);
  EXPECT_EQ(W().State(), WatchState::Suspended);
  EXPECT_EQ(link.Current().GetParam(1251), 0);
  EXPECT_EQ(link.scripts.back(), "ffdShow_source()");
  EXPECT_EQ(view.state, tray::kStopped);
  W().SetSuspended(false);
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_EQ(link.Current().GetParam(1251), 1);
  EXPECT_EQ(link.scripts.size(), scripts + 2);
  EXPECT_NE(link.scripts.back().find("AVS\\ffdshow.avs"), std::string::npos);
}

// The memory guard gives the decoder the main wrapper anew (the player reloads the script and frees the
// old one's memory) and leaves the filter switch alone; while the user has stopped smoothing it does
// nothing at all, and smoothing stays off.
TEST_F(WatcherTest, TheMemoryGuardReloadsTheScriptAndNeverSwitchesStoppedSmoothingOn) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  const size_t scripts = link.scripts.size();
  const std::string before = link.scripts.back();
  EXPECT_TRUE(W().ReloadScript());
  ASSERT_EQ(link.scripts.size(), scripts + 1);
  EXPECT_NE(link.scripts.back(), before);  // a new wrapper, which the decoder takes as a new script
  EXPECT_NE(link.scripts.back().find("AVS\\ffdshow.avs"), std::string::npos);
  EXPECT_EQ(link.Current().GetParam(1251), 1);
  EXPECT_TRUE(link.Current().Avs().On());
  W().SetSuspended(true);
  const size_t stopped = link.scripts.size();
  EXPECT_FALSE(W().ReloadScript());
  EXPECT_EQ(link.scripts.size(), stopped);
  EXPECT_EQ(link.scripts.back(), "ffdShow_source()");
  EXPECT_EQ(link.Current().GetParam(1251), 0);
  EXPECT_EQ(W().State(), WatchState::Suspended);
}

// The two lines of the first tick after a sleep go through the language like every other.
TEST_F(WatcherTest, TheWakeUpLinesAreTranslated) {
  struct English : Translator {
    std::string Tr(const std::string& ru) const override {
      if (ru == "Это первое воспроизведение с ffdShow после спящего режима")
        return "This is the first playback with ffdShow after sleep mode";
      return ru;
    }
  } english;
  watcher = std::make_unique<PlaybackWatcher>(link, t1, t2, t3, pump, fs, clock, log, reporter, settings, english,
                                              profile, cfg, ports);
  settings.Open(std::string(kRoot) + "Settings\\settings.ini", std::string(kRoot) + "Settings", "ZIRMgr");
  watcher->ResetToIdle();
  link.Add(Video());
  W().OnSuspend();
  W().OnResume();
  W().OnWaitTick();
  const std::string log = LogText();
  EXPECT_NE(log.find("===== This is the first playback with ffdShow after sleep mode"), std::string::npos) << log;
  EXPECT_EQ(log.find("после спящего режима\r\n"), std::string::npos) << log;  watcher.reset();  // it holds the translator of this test
}

TEST_F(WatcherTest, ARefusedPlayerGoneShowsWaitingOrSuspendedAndIsLogged) {
  W().RefusedPlayerGone();
  EXPECT_EQ(view.state, tray::kWaiting);
  EXPECT_EQ(view.text, "Ожидание появления ffdshow video");
  EXPECT_NE(LogText().find("; ===== Ожидание появления ffdshow video"), std::string::npos) << LogText();
  W().SetSuspended(true);
  W().RefusedPlayerGone();
  EXPECT_EQ(view.state, tray::kStopped);
  EXPECT_NE(LogText().find("; ===== Работа ZIR временно остановлена"), std::string::npos) << LogText();
}

TEST_F(WatcherTest, ADecoderGoneClearsThePlayingMarks) {
  link.Add(Video());
  Run(1000);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named \"Foo\"\r\n");
  Run(400);
  ASSERT_TRUE(W().Failed());
  W().DecoderGone();
  EXPECT_FALSE(W().Failed());
  EXPECT_FALSE(W().Seeking());
}

TEST_F(WatcherTest, EachStateRunsTheTimersItsRowNames) {
  // Waiting: Timer1 alone; playing: Timer2, Timer3 from Timer2's first tick; back to waiting: Timer1 alone.
  link.Add(Video());
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing);
  EXPECT_FALSE(t1.Enabled());
  EXPECT_TRUE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  W().OnGuardTick();
  EXPECT_TRUE(t3.Enabled());
  // Suspending keeps the playing timers: Timer2 still guards the video.
  W().SetSuspended(true);
  EXPECT_TRUE(t2.Enabled());
  EXPECT_FALSE(t1.Enabled());
  W().SetSuspended(false);
  EXPECT_EQ(W().State(), WatchState::Playing);
  link.players[0]->closed = true;
  W().OnGuardTick();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_FALSE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  for (WatchState s : {WatchState::Waiting, WatchState::Delaying, WatchState::Refused})
    EXPECT_EQ(TimersOf(s).timer1, TimerRun::On) << WatchStateName(s);
  EXPECT_EQ(TimersOf(WatchState::Configuring).timer1, TimerRun::Off);
}

TEST(WatchStates, TheMovesTheWatcherMakes) {
  using S = WatchState;
  EXPECT_TRUE(WatchMachine::Allowed(S::Waiting, S::Delaying));
  EXPECT_TRUE(WatchMachine::Allowed(S::Delaying, S::Configuring));
  EXPECT_TRUE(WatchMachine::Allowed(S::Configuring, S::Playing));
  EXPECT_TRUE(WatchMachine::Allowed(S::Configuring, S::Refused));
  EXPECT_TRUE(WatchMachine::Allowed(S::Playing, S::Waiting));
  EXPECT_TRUE(WatchMachine::Allowed(S::Suspended, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Waiting, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Delaying, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Refused, S::Playing));
  WatchMachine m;
  EXPECT_FALSE(m.MoveTo(S::Playing));
  EXPECT_EQ(m.State(), S::Waiting);
}

// A new display mode moves the work area's edges: the setup window goes back to its stored distances from
// them, and the playing video is set up again for the new mode.
TEST_F(WatcherTest, ANewDisplayModePlacesTheSetupWindowAgainAndSetsTheVideoUpAgain) {
  struct Windows : NullProfileWindows {
    void PlaceAgain() override { ++placed; }
    int placed = 0;
  } windows;
  ports.setUp.profileWindows = &windows;
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  W().OnDisplayChange();
  EXPECT_EQ(windows.placed, 1);
  EXPECT_EQ(W().State(), WatchState::Waiting);
  EXPECT_NE(LogText().find("Обнаружена смена режима монитора"), std::string::npos);
}

TEST_F(WatcherTest, AWakeUpWithoutASleepIsStillLoggedAndMarked) {
  W().OnResume();
  EXPECT_NE(LogText().find("===== Обнаружен выход из спящего режима"), std::string::npos);
  W().OnSuspend();
  EXPECT_NE(LogText().find("===== Обнаружен переход в спящий режим\r\n"), std::string::npos);
}

}  // namespace
}  // namespace watchertest
}  // namespace zir
