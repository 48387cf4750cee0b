// What the monitor table and ReClock ask of the player link: the current player's video window, and
// whether ReClock's tray window belongs to that player.
#pragma once
#include "filterchain/monitors.h"
#include "playerlink/player.h"

namespace zir {

class PlayerForMonitors : public VideoWindowSource, public ReClockPresence {
 public:
  explicit PlayerForMonitors(PlayerTracker& players) : players_(players) {}
  uint64_t VideoWindow() override { return players_.Current().videoWindow; }
  bool ReClockPresent() override { return players_.Current().reclockPresent; }

 private:
  PlayerTracker& players_;
};

}  // namespace zir
