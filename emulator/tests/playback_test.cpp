/*
 * Drives Playback with a ManualClock and checks its frame counter, its position in seconds and its
 * play state. The tests show the counter is the position times the video rate: delivery slows only
 * the counter, pause stops both, and seek and rate changes act from the current count. They also
 * show the third constructor argument ending the video and the fourth setting the starting
 * position.
 */
#include "emulator/model/playback.h"

#include <gtest/gtest.h>

namespace zir::emu {
namespace {

TEST(EmuPlayback, FrameCounterFollowsRealTimeAtTheVideoRate) {
  ManualClock clock;
  Playback p(clock, 23.976, 0, 0, true);
  EXPECT_EQ(p.Frame(), 0);
  clock.Advance(1000);
  // 1 s at 23.976 frames a second gives 23.976, and the counter takes the whole part, 23.
  EXPECT_EQ(p.Frame(), 23);
  clock.Advance(9000);
  EXPECT_EQ(p.Frame(), 239);  // 10 s × 23.976
  EXPECT_DOUBLE_EQ(p.PositionSec(), 10.0);
  EXPECT_EQ(p.State(), PlayState::Playing);
}

TEST(EmuPlayback, ASlowDeliveryHoldsTheCounterBackButNotTheRate) {
  ManualClock clock;
  Playback p(clock, 24, 0, 0, true);
  clock.Advance(1000);
  p.SetDelivery(0.5);
  clock.Advance(2000);
  EXPECT_EQ(p.Frame(), 48);  // 24 at full speed, then 12 a second
  EXPECT_DOUBLE_EQ(p.Rate(), 24);
  EXPECT_DOUBLE_EQ(p.PositionSec(), 3.0);
  p.SetDelivery(0);  // refused: the counter keeps its pace
  clock.Advance(1000);
  // The 0.5 delivery is still in effect, so one more second adds 12 to the 48.
  EXPECT_EQ(p.Frame(), 60);
}

TEST(EmuPlayback, PauseHoldsTheCounterAndResumeContinuesIt) {
  ManualClock clock;
  Playback p(clock, 25, 0, 0, true);
  clock.Advance(2000);
  p.Pause();
  clock.Advance(5000);
  EXPECT_EQ(p.Frame(), 50);
  EXPECT_EQ(p.State(), PlayState::Paused);
  p.Resume();
  clock.Advance(400);
  EXPECT_EQ(p.Frame(), 60);
  // Only 2.4 s of play counts; the 5 s spent paused add nothing.
  EXPECT_DOUBLE_EQ(p.PositionSec(), 2.4);
}

TEST(EmuPlayback, StartingPausedDeliversNothing) {
  ManualClock clock;
  // Starting at 12 s gives a count of 12 × 25 = 300, and because it starts paused the 3 s of clock
  // leave it there.
  Playback p(clock, 25, 0, 12, false);
  clock.Advance(3000);
  EXPECT_EQ(p.Frame(), 300);
  EXPECT_EQ(p.State(), PlayState::Paused);
}

TEST(EmuPlayback, SeekJumpsTheCounterBothWays) {
  ManualClock clock;
  Playback p(clock, 25, 0, 0, true);
  clock.Advance(4000);
  p.Seek(60);
  // Seeking sets the count from the target time alone, 60 × 25, whatever time has passed.
  EXPECT_EQ(p.Frame(), 1500);
  clock.Advance(1000);
  EXPECT_EQ(p.Frame(), 1525);
  p.Seek(59);  // the re-open trick steps one second back
  EXPECT_EQ(p.Frame(), 1475);
  EXPECT_DOUBLE_EQ(p.PositionSec(), 59.0);
}

TEST(EmuPlayback, RateChangeKeepsTheCountAndChangesItsSpeed) {
  ManualClock clock;
  Playback p(clock, 25, 0, 0, true);
  clock.Advance(2000);
  p.SetRate(50);
  EXPECT_EQ(p.Frame(), 50);
  clock.Advance(1000);
  EXPECT_EQ(p.Frame(), 100);
  // Position is 2 s plus 1 s of real time, not the count divided by the new rate.
  EXPECT_DOUBLE_EQ(p.PositionSec(), 3.0);
  p.SetRate(0);  // ignored
  EXPECT_DOUBLE_EQ(p.Rate(), 50);
}

TEST(EmuPlayback, TheVideoStopsAtItsEnd) {
  ManualClock clock;
  // Starting at 8 s with the end at 10 s, only 2 of the 5 clock seconds play. The count then stops
  // at 10 × 25 = 250.
  Playback p(clock, 25, 10, 8, true);
  clock.Advance(5000);
  EXPECT_EQ(p.State(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(p.PositionSec(), 10.0);
  EXPECT_EQ(p.Frame(), 250);
  p.Resume();
  EXPECT_EQ(p.State(), PlayState::Stopped);  // nothing left to play
  p.Seek(5);
  p.Resume();
  clock.Advance(1000);
  EXPECT_EQ(p.State(), PlayState::Playing);
  // After seeking to 5 s and playing 1 s, the position is 6 s, giving 6 × 25 = 150 frames.
  EXPECT_EQ(p.Frame(), 150);
}

}  // namespace
}  // namespace zir::emu
