// The watcher's decoder over the player link: the remote requests, the player search and the player record.
#pragma once
#include "playerlink/ffdshow_link.h"
#include "playerlink/player.h"
#include "watcher/decoder_link.h"

namespace zir {

// Each DecoderLink call is forwarded to the FfdshowLink or reads and writes the PlayerTracker's
// current record; only references are held, so both must outlive this object.
class FfdshowDecoder : public DecoderLink {
 public:
  FfdshowDecoder(FfdshowLink& link, PlayerTracker& players) : link_(link), players_(players) {}

  bool Alive() override { return link_.Alive(); }
  int64_t GetParam(int id) override { return link_.GetParam(id); }
  void SetParam(int id, int64_t value) override { link_.SetParam(id, value); }
  void PutParamText(int id, const std::string& text) override { link_.PutParamText(id, text); }
  // Position, frame rate, seek and grab go through the link's generic Request with an ffcode:
  // Position and frame rate send 0, Seek sends the seconds and Grab sends 1.
  int64_t Position() override { return link_.Request(ffcode::kPosition, 0); }
  void Seek(int64_t seconds) override { link_.Request(ffcode::kSeek, seconds); }
  std::string GetParamText(int id) override { return link_.GetParamText(id); }
  int64_t FrameRateX1000() override { return link_.Request(ffcode::kFps, 0); }
  void Grab() override { link_.Request(ffcode::kGrab, 1); }
  uint64_t CurrentWindow() override { return link_.CurrentWindow(); }
  void SetTextIs8Bit(bool on) override { link_.SetTextIs8Bit(on); }

  DecoderSearch PlayerSearch() override;
  bool SecondPlayerProbe() override { return link_.SecondPlayerProbe(); }
  void ReopenTrick() override { link_.ReopenTrick(); }
  void ExclusiveAviSynth() override { link_.ExclusiveAviSynth(); }
  void ForgetCurrent() override;
  void PassBy() override { link_.PassBy(); }
  std::string SourceFileName() override { return link_.GetSourceFileName(); }
  void SetOsdClearedMark() override { link_.SetOsdClearedMark(); }
  bool VideoWindowExists() override;
  // Only an x64Mark above zero counts as 64-bit.
  bool PlayerIs64Bit() override { return players_.Current().x64Mark > 0; }
  void RaisePlayerPriority(int level) override { link_.SetPriorityPlayer(level); }
  int MemoryReminder() override { return players_.Current().memoryReminder; }
  // The counter lives in the tracker's current record, so MemoryReminder reads back the same
  // player's value.
  void SetMemoryReminder(int n) override { players_.Current().memoryReminder = n; }

 private:
  FfdshowLink& link_;
  PlayerTracker& players_;
};

}  // namespace zir
