#include "watcher/watch_state.h"

namespace zir {

const char* WatchStateName(WatchState s) {
  switch (s) {
    case WatchState::Waiting: return "Waiting";
    case WatchState::Delaying: return "Delaying";
    case WatchState::Configuring: return "Configuring";
    case WatchState::Playing: return "Playing";
    case WatchState::Refused: return "Refused";
    case WatchState::Suspended: return "Suspended";
  }
  return "?";
}

StateTimers TimersOf(WatchState s) {
  using T = TimerRun;
  switch (s) {
    case WatchState::Waiting: return {T::On, T::Off, T::Off};
    case WatchState::Delaying: return {T::On, T::Off, T::Off};
    case WatchState::Configuring: return {T::Off, T::Off, T::Off};  // the heavy part runs once per video
    case WatchState::Playing: return {T::Off, T::On, T::Keep};
    case WatchState::Refused: return {T::On, T::Off, T::Off};       // waits for that player to go
    case WatchState::Suspended: return {T::Keep, T::Keep, T::Keep};
  }
  return {T::Keep, T::Keep, T::Keep};
}

bool WatchMachine::Allowed(WatchState from, WatchState to) {
  using S = WatchState;
  if (from == to) return true;
  // Every state may go back to waiting (the decoder vanished, the video ended, a return to waiting) and
  // to suspended (the user's toggle).
  if (to == S::Waiting || to == S::Suspended) return true;
  switch (from) {
    case S::Waiting: return to == S::Delaying || to == S::Configuring;  // a zero delay configures at once
    case S::Delaying: return to == S::Configuring;
    case S::Configuring: return to == S::Playing || to == S::Refused;
    case S::Playing: return to == S::Configuring;  // a changed frame rate re-applies the configuration
    case S::Refused: return false;
    case S::Suspended: return to == S::Playing;    // resumed with the same decoder
  }
  return false;
}

bool WatchMachine::MoveTo(WatchState to) {
  if (!Allowed(state_, to)) return false;
  if (to != state_) history_.push_back(to);
  state_ = to;
  return true;
}

}  // namespace zir
