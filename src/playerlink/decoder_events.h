// What the player link tells the rest of the manager about the decoder it drives: the liveness check
// found the current window gone, the search found a player, ReClock runs in it. The playback watcher
// listens.
#pragma once
#include <string>

namespace zir {

class DecoderEvents {
 public:
  virtual ~DecoderEvents() = default;
  // The liveness check failed: the media update in work is finished and the playing marks are cleared.
  virtual void DecoderGone() = 0;
  // ... and the player that went was a refused 64-bit one: its mark is already cleared; the watcher
  // restarts the load sampler, shows waiting (or suspended) and logs it.
  virtual void RefusedPlayerGone() = 0;
  // The search made a window current (the load sampler starts over).
  virtual void PlayerFound() = 0;
  // ... and its player (in `playerFolder`, with a trailing backslash) is allowed: the AviSynth it loads
  // is checked.
  virtual void PlayerAccepted(const std::string& playerFolder) = 0;
  // ReClock runs inside the noted player: its accepted speed change is read again.
  virtual void ReClockInPlayer() = 0;
};

class NullDecoderEvents : public DecoderEvents {
 public:
  void DecoderGone() override {}
  void RefusedPlayerGone() override {}
  void PlayerFound() override {}
  void PlayerAccepted(const std::string&) override {}
  void ReClockInPlayer() override {}
};

}  // namespace zir
