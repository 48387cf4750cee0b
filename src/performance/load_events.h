// What the sampler reads of the playback and tells about it. The composition root answers both from the
// playback watcher, the player link and the playback view.
#pragma once
#include <cstdint>
#include <string>

namespace zir {

// The playing video as the sampler sees it.
class PlaybackFigures {
 public:
  virtual ~PlaybackFigures() = default;
  // The playback watch runs (a video is set up and watched).
  virtual bool Playing() = 0;
  // The decoder's frame counter; negative when there is no decoder to ask.
  virtual int64_t DecoderFrames() = 0;
  // The highest frame number the interpolation script reported; 0 when unknown.
  virtual int64_t ScriptFrames() = 0;
  virtual double SourceFps() = 0;
  virtual double OutputFps() = 0;
  // The player's process while its window exists; 0 otherwise.
  virtual uint32_t PlayerProcessId() = 0;
  // The player may use only 2 GB of address space.
  virtual bool PlayerLimitedTo2Gb() = 0;
  // The user stopped smoothing from the menu.
  virtual bool SmoothingStoppedByUser() = 0;
  // ReClock's speed-up of the video (1.0 without it).
  virtual double SpeedFactor() = 0;
  // The tray's status text: a new period takes it as its title.
  virtual std::string StatusText() = 0;
  // The two values of the media record a new period keeps.
  virtual void MediaValues(int32_t& first, int32_t& second) = 0;
};

// What the sampler tells the rest of the program.
class LoadEvents {
 public:
  virtual ~LoadEvents() = default;
  virtual void ShowWarning(const std::string& text) = 0;  // on the screen, over the video
  virtual void HideWarning() = 0;
  // A sample went into the history (the performance window draws it).
  virtual void Sampled() = 0;
  // The video stands (index 0.1 or less) or plays again.
  virtual void PausedChanged(bool paused) = 0;
  // The memory guard: the player reloads the interpolation script, and the user is told why.
  virtual void RestartScript(const std::string& message) = 0;
  // The ZIR index warning was shown: the interpolation script does not keep up with the video.
  virtual void PlaybackTooSlow() = 0;
};

}  // namespace zir
