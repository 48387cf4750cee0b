// The states of the playback watcher and the moves between them, in one place. Seeking, failed and paused
// are flags within Playing; the machine records the state a video is in and refuses moves that cannot
// happen (a refused move is a fault in the caller and leaves the state as it was).
#pragma once
#include <string>
#include <vector>

namespace zir {

enum class WatchState {
  Waiting,      // Timer1: no decoder, or one whose frame counter stands still
  Delaying,     // Timer1: a live decoder, the start delay not yet over
  Configuring,  // measuring and setting up (Timer1 off for the heavy part)
  Playing,      // Timer2 and Timer3
  Refused,      // a 64-bit player without x64 mode
  Suspended,    // the user stopped the manager, or declined the refresh-rate question
};

const char* WatchStateName(WatchState s);

// Which of the main form's timers run in a state. The state decides; the watcher switches the timers as
// the table says when it enters a state. Keep: the state leaves the timer as it is (Timer3 is started by
// Timer2's first tick of a playing video; the suspended state keeps what ran before).
enum class TimerRun { Off, On, Keep };
struct StateTimers {
  TimerRun timer1, timer2, timer3;
};
StateTimers TimersOf(WatchState s);

class WatchMachine {
 public:
  WatchState State() const { return state_; }
  // True when the move is one the watcher makes; moving to the current state is always allowed.
  static bool Allowed(WatchState from, WatchState to);
  bool MoveTo(WatchState to);
  // Every state entered, for tests and the diagnostic file.
  const std::vector<WatchState>& History() const { return history_; }
  void ClearHistory() { history_.clear(); }

 private:
  WatchState state_ = WatchState::Waiting;
  std::vector<WatchState> history_;
};

}  // namespace zir
