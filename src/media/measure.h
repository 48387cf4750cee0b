// Measuring the playing video through the decoder's remote interface: frame size and rate by a frame grab
// (the bitmap's size, then the decoder's rate), or size, rate and sample aspect from the decoder's
// on-screen-display dump. Also the encoding probe and the restore of the grab settings.
//
// Every wait here has a deadline: a decoder that never delivers a grab, a bitmap that never loads or a dump
// that never appears ends the measurement with a failure, and the watcher retries on its next tick.
#pragma once
#include <cstdint>
#include <string>

#include "app/log.h"
#include "common/decoder_vocabulary.h"
#include "media/decoder_settings.h"
#include "media/measure_rules.h"
#include "media/media_info.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"

namespace zir {

// What measuring needs from the decoder beyond its parameters.
class MeasureLink : public DecoderParams {
 public:
  virtual std::string GetParamText(int id) = 0;
  virtual int64_t FrameRateX1000() = 0;    // the decoder's source rate x 1000 (0 when gone)
  virtual void Grab() = 0;                 // grab the next frame into the grab folder
  virtual uint64_t CurrentWindow() = 0;
  // Text parameters go as UTF-16 (false) or as 8-bit text (true).
  virtual void SetTextIs8Bit(bool on) = 0;
};

// The stall test: the frame counter has not moved since the previous test.
class PlaybackStall {
 public:
  virtual ~PlaybackStall() = default;
  virtual bool Stalled() = 0;
};

// A player never taken for stalled.
class NullPlaybackStall : public PlaybackStall {
 public:
  bool Stalled() override { return false; }
};

enum class MeasureResult {
  Ok,
  Failed,       // nothing measured (no decoder, time-out, unreadable result): retry on the next tick
  Paused,       // the player does not advance: log it and retry
  DecoderGone,  // the decoder window died during the measurement: return to waiting
};

struct MeasureLimits {
  int grabLoopMs = 8000;     // the grab and its 11 resends, one each 500 ms, come within 6 s
  int bitmapLoadMs = 2000;
  int osdLoopMs = 5000;
};

class VideoMeasurer {
 public:
  VideoMeasurer(MeasureLink& link, FileSystem& fs, Clock& clock, Log& log, std::string tempDir);
  void SetLimits(const MeasureLimits& l) { limits_ = l; }

  MeasureResult Grab(MediaInfo& m, MessagePump& pump, PlaybackStall& stall);
  MeasureResult FromOsd(MediaInfo& m, MessagePump& pump, PlaybackStall& stall);

  // Writes the grab settings saved before grabbing back to the decoder, once.
  void RestoreGrabSettings() { grab_.Restore(link_); }
  const DecoderSettingsChange& SavedGrab() const { return grab_; }

  // Which text encoding the decoder takes; sets the link's flag and returns it.
  bool EncodingProbe(MessagePump& pump);

  // True when the file exists with a size above zero, waiting up to 500 ms (10 ms steps) for it to grow.
  bool WaitForNonEmptyFile(const std::string& path, MessagePump& pump);

 private:
  // A result no video can have is logged and dropped; the media record keeps no trace of it.
  bool Rejected(const char* method, int64_t width, int64_t height, double fps, MediaInfo& m);
  void DeleteGrabs();
  std::string FirstGrabBitmap();

  MeasureLink& link_;
  FileSystem& fs_;
  Clock& clock_;
  Log& log_;
  std::string temp_;
  MeasureLimits limits_;
  // The grab's settings: written for each grab, given back when the watch begins.
  DecoderSettingsChange grab_;
};

}  // namespace zir
