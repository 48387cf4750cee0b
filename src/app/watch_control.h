// What start-up and the exit ask of the playback watcher (the composition root implements it over the
// watcher it creates at start-up).
#pragma once

namespace zir {

class WatchControl {
 public:
  virtual ~WatchControl() = default;
  // Start-up: the idle values (the watcher exists but does not run yet).
  virtual void ResetToIdle() = 0;
  // Start-up: the watcher with the settings start-up has read.
  virtual void Prepare() = 0;
  // The end of start-up: Timer1 runs and the frame-counter sample is forgotten ...
  virtual void BeginWaiting() = 0;
  // ... and, after the remote set-up, the return to waiting.
  virtual void ReturnToWaiting() = 0;
  // The exit: smoothing is switched on in the current decoder (a question is due) unless suspended.
  virtual bool SmoothingActive() = 0;
  virtual bool Suspended() = 0;
  // The exit: the temporarily-stopped state, without touching the decoder (the exit has done that).
  virtual void EnterStopped() = 0;
};

class NullWatchControl : public WatchControl {
 public:
  void ResetToIdle() override {}
  void Prepare() override {}
  void BeginWaiting() override {}
  void ReturnToWaiting() override {}
  bool SmoothingActive() override { return false; }
  bool Suspended() override { return false; }
  void EnterStopped() override {}
};

}  // namespace zir
