// The ports records of the playback watcher: each part (the waiting side, the set-up, Timer2's guard and
// Timer3's watch) has its own, and every pointer starts at its subsystem's stand-in. The composition root
// fills WatcherPorts, which holds them all.
#pragma once

#include "filterchain/ffdshow_setup.h"
#include "filterchain/monitors.h"
#include "maintenance/environment_check.h"
#include "maintenance/update_check.h"
#include "watcher/playback_guard.h"
#include "watcher/playback_watch.h"
#include "watcher/video_set_up.h"
#include "watcher/watch_context.h"

namespace zir {

// The ports of the waiting side and of the moves between the states.
struct WaitingPorts {
  UpdateCheck* updates = NullPort<NullUpdateCheck>();
  EnvironmentCheck* environment = NullPort<NullEnvironmentCheck>();
  ReClock* reclock = NullPort<NullReClock>();
  FfdshowSetup* ffdshow = NullPort<NullFfdshowSetup>();
  Monitors* monitors = NullPort<NullMonitors>();
};

// Every port of the watcher, each part's record on its own.
struct WatcherPorts {
  SharedWatchPorts shared;
  WaitingPorts waiting;
  SetUpPorts setUp;
  GuardPorts guard;
  WatchPorts watch;
};

}  // namespace zir
