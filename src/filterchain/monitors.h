// The monitors and the audio renderer's clock: the monitor table, the refresh rate the video will meet,
// the monitor the video window is on, and ReClock's state and speed limits.
#pragma once
#include "media/video_session.h"

namespace zir {

class Monitors {
 public:
  virtual ~Monitors() = default;
  // Start-up: the monitor table.
  virtual void Enumerate() = 0;
  // The monitor size and refresh rate of the video window into the session.
  virtual void Refresh(VideoSession& s) = 0;
  // The video window moved to another monitor since the set-up.
  virtual bool VideoWindowMovedMonitor() = 0;
};

class ReClock {
 public:
  virtual ~ReClock() = default;
  // Start-up: ReClock's registry values and its accepted speed changes.
  virtual void ReadSettings() = 0;
  virtual void ReadSpeeds() = 0;
  // ReClock renders the audio of the playing video.
  virtual bool Active() = 0;
  virtual double SlowdownPercent() = 0;
  // How much faster than its own rate ReClock plays the video (its rate over the video's); 1.0 without it.
  virtual double SpeedFactor() { return 1.0; }
};

// Until the monitor table is built: the session keeps what it has, the window never moves.
class NullMonitors : public Monitors {
 public:
  void Enumerate() override {}
  void Refresh(VideoSession&) override {}
  bool VideoWindowMovedMonitor() override { return false; }
};

// Until ReClock is read: it is not in use.
class NullReClock : public ReClock {
 public:
  void ReadSettings() override {}
  void ReadSpeeds() override {}
  bool Active() override { return false; }
  double SlowdownPercent() override { return 0; }
};

}  // namespace zir
