// Timer2's guard over the playing video: the export the tray or an opened video asked for, the end of the
// video (its decoder or window gone, the window moved to another monitor), the AviSynth filter switched
// off under a smooth playback, the 4 GB reminder and the tray status. It also waits for the player the
// manager opened for a video itself.
#pragma once
#include <cstdint>

#include "filterchain/encode_export.h"
#include "filterchain/monitors.h"
#include "maintenance/command_runner.h"
#include "playerlink/engine_pipe.h"
#include "watcher/video_set_up.h"
#include "watcher/watch_context.h"

namespace zir {

struct GuardPorts {
  EncodeExport* encode = NullPort<NullEncodeExport>();
  CommandRunner* commands = NullPort<NullCommandRunner>();
  Monitors* monitors = NullPort<NullMonitors>();
  EnginePipe* pipe = NullPort<NullEnginePipe>();
  CropAndStereo* crop = NullPort<NullCropAndStereo>();
};

class PlaybackGuard {
 public:
  PlaybackGuard(WatchContext& c, VideoSetUp& setUp, const GuardPorts& ports) : c_(c), setUp_(setUp), ports_(ports) {}

  // One tick of Timer2.
  void OnGuardTick();
  // The manager opened a video itself and waits for its player (`window`).
  void ExpectOpenedVideo(uint64_t window);
  // A waiting tick without a decoder: a player the manager opened that shows no decoder within the
  // export wait is closed and the user told.
  void OpenedPlayerWithoutDecoder(int tickMs);

 private:
  std::string T(const std::string& ru) const { return c_.T(ru); }

  WatchContext& c_;
  VideoSetUp& setUp_;
  GuardPorts ports_;
  bool openRequest_ = false;
  uint64_t openWindow_ = 0;
  int openWaitedMs_ = 0;
};

}  // namespace zir
