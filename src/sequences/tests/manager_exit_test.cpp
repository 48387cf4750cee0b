/*
 * Drives ManagerExit with one Steps object that serves as all seven of its ports. Steps records
 * each call as a text in `order`, answers the question box with `answer`, and sleeps by advancing
 * a manual clock. The tests check when the question is asked, the order of the finish steps, that
 * a second Finish adds nothing, and the state of the timers during and after the waits.
 */
#include "sequences/manager_exit.h"

#include <gtest/gtest.h>

#include "platform/timer.h"

namespace zir {
namespace {

// Every port of the exit, noting what it is asked in one list.
struct Steps : NullWatchControl, DecoderParams, NullPlaybackView, NullFfdshowSetup, MessageBoxes, ManagerWindows,
               TimedMessagePump {
  // AttachTimers hands the three fake timers to the pump, whose waits the last test checks for
  // switching them off and back on.
  explicit Steps(ManualClock& c) : TimedMessagePump(c), clock(c) { AttachTimers({&t1, &t2, &t3}); }
  // WatchControl
  bool SmoothingActive() override { return smoothing; }
  bool Suspended() override { return suspended; }
  void EnterStopped() override { order.push_back("stopped"); }
  // DecoderParams
  bool Alive() override { return true; }
  int64_t GetParam(int) override { return 0; }
  void SetParam(int id, int64_t v) override { order.push_back("set " + std::to_string(id) + "=" + std::to_string(v)); }
  void PutParamText(int id, const std::string& t) override { order.push_back("text " + std::to_string(id) + " " + t); }
  int64_t Position() override { return 60; }
  void Seek(int64_t s) override { order.push_back("seek " + std::to_string(s)); }
  // PlaybackView
  void HideOsd() override { order.push_back("osd off"); }
  // FfdshowSetup
  void RestoreUserSettings() override { order.push_back("registry"); }
  // MessageBoxes
  int Show(const std::string& text, unsigned) override {
    asked = text;
    return answer;
  }
  // ManagerWindows
  void CloseWindows() override { order.push_back("windows"); }
  void CloseApplication() override { order.push_back("close"); }
  // The pump: the clock moves, and a timer left running would tick.
  void Sleep(int ms) override {
    // Sleep advances the manual clock so the waits can be measured, and it records whether any
    // timer was still enabled while waiting.
    clock.Advance(ms);
    timerRanInWait |= t1.Enabled() || t2.Enabled() || t3.Enabled();
  }
  void ProcessMessages() override {}

  ManualClock& clock;
  FakeTimer t1, t2, t3;
  bool smoothing = true, suspended = false, timerRanInWait = false;
  // kIdNo by default, so the first Request in the first test declines.
  int answer = mb::kIdNo;
  std::string asked;
  std::vector<std::string> order;
};

class ExitTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Steps s{clock};
  IdentityTranslator tr;
  // The same Steps object fills every reference in ExitPorts.
  ManagerExit exit{tr, {s, s, s, s, s, s, s}};
};

TEST_F(ExitTest, AsksOnlyWhileSmoothingAndFinishesOnce) {
  EXPECT_FALSE(exit.Request());
  // The identity translator keeps the Russian pieces as written, joined by " \r\n" and "\r\n"
  // exactly as ExitQuestionText builds them.
  EXPECT_EQ(s.asked, "Идет воспроизведение видео файла \r\nВыйти из программы с отключением\r\nплавности воспроизведения видео?");
  EXPECT_TRUE(s.order.empty());
  s.answer = mb::kIdYes;
  EXPECT_TRUE(exit.Request());
  // This second Finish adds nothing: the expected list has one run of the finish steps, with close
  // last because Request calls CloseApplication only after Finish.
  exit.Finish();  // the close path that follows
  EXPECT_EQ(s.order, (std::vector<std::string>{"text 1254 ffdShow_source()", "seek 59", "seek 60", "stopped",
                                               "set 1251=0", "osd off", "windows", "registry", "close"}));
}

TEST_F(ExitTest, NoQuestionWhenSuspendedOrNotSmoothing) {
  // Smoothing while suspended, then no smoothing at all: in both cases the box is never shown and
  // Request returns true.
  for (auto [smoothing, suspended] : {std::pair{true, true}, std::pair{false, false}}) {
    s.smoothing = smoothing;
    s.suspended = suspended;
    s.asked.clear();
    ManagerExit e(tr, {s, s, s, s, s, s, s});
    EXPECT_TRUE(e.Request());
    EXPECT_EQ(s.asked, "");
  }
}

// t1 and t3 start enabled and t2 disabled; each ends in its starting state, and Sleep never saw an
// enabled timer.
TEST_F(ExitTest, TheWaitsRunWithTheTimersOffAndGiveThemBack) {
  s.t1.SetEnabled(true);
  s.t3.SetEnabled(true);
  const int64_t start = clock.MonotonicMs();
  exit.Finish();
  EXPECT_FALSE(s.timerRanInWait);
  EXPECT_GE(clock.MonotonicMs() - start, 200);  // the re-open trick's wait and the exit's own
  EXPECT_TRUE(s.t1.Enabled());
  EXPECT_FALSE(s.t2.Enabled());
  EXPECT_TRUE(s.t3.Enabled());
}

}  // namespace
}  // namespace zir
