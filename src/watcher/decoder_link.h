// What the playback watcher needs from the decoder it drives: the player link implements it (an adapter
// over the remote protocol and the player record), the unit tests over the in-process decoder emulator.
#pragma once
#include <cstdint>
#include <string>

#include "media/measure.h"

namespace zir {

enum class DecoderSearch { None, Found, Refused64 };

class DecoderLink : public MeasureLink {
 public:
  // The search for the decoder to work with; the best allowed remote window becomes current.
  virtual DecoderSearch PlayerSearch() = 0;
  // While the current video stands still: another allowed decoder plays (only with MultiPlayersSupport).
  virtual bool SecondPlayerProbe() = 0;
  // Drops smoothing in the current decoder: the plain source and a seek so that it rebuilds its chain.
  virtual void ReopenTrick() = 0;
  // The AviSynth filter off in every other decoder.
  virtual void ExclusiveAviSynth() = 0;
  // Forget the current decoder window and its player's name.
  virtual void ForgetCurrent() = 0;
  // The current window gives no usable measurement: it is passed by for a while, as a window that does not
  // answer (pauses that grow), instead of being measured again on every tick.
  virtual void PassBy() = 0;
  virtual std::string SourceFileName() = 0;
  // No remove request goes out until the next on-screen text.
  virtual void SetOsdClearedMark() = 0;
  virtual bool VideoWindowExists() = 0;
  virtual bool PlayerIs64Bit() = 0;
  // The player's process priority as `PriorityPlayer` asks (0: left as it is).
  virtual void RaisePlayerPriority(int level) = 0;
  // The 4 GB reminder counter of the current player (11 when it cannot use more than 2 GB).
  virtual int MemoryReminder() = 0;
  virtual void SetMemoryReminder(int n) = 0;
};

}  // namespace zir
