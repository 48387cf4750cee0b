// The emulated decoder's AviSynth filter with the real frame server inside (ffdemu.exe --avs-engine).
//
// As ffdshow does, it loads avisynth.dll with LoadLibrary and talks to it over the C API; it gives every
// script an `ffdShow_source()` that returns the emulator's own video (a textured object moving over a
// textured background, of the size and rate the emulator announces) and the variables `ffdshow_sar_x`
// and `ffdshow_sar_y`. The script text the manager sent is evaluated as it stands, so the wrapper's
// Try/Catch, WriteFileStart and import run in the engine, and MVTools2 is autoloaded from AviSynth's
// plug-in folder, as on a user's machine.
//
// Output frames are pulled on the GUI thread's frame tick at the chain's output rate, on the player's
// clock, and painted in the video window; the decoder's frame counter follows the frames really
// delivered. The output rate is measured over windows of 5 s and journalled.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/model/avs_filter.h"
#include "emulator/model/decoder.h"
#include "emulator/model/output_clock.h"
#include "emulator/model/synthetic_video.h"
#include "emulator/win32/chain_player.h"
#include "platform/clock.h"
#include "platform/filesystem.h"

namespace zir::emu {

struct AvsApi;

class AvsHost : public AvsEngine, public ChainPlayer {
 public:
  AvsHost(Decoder& decoder, Clock& clock, FileSystem& fs, Journal& journal, const std::string& pluginDir);
  ~AvsHost() override;

  std::string Build(const std::string& script, const char* reason, Fields& f) override;
  void Stop() override;
  bool FrameCounter(int64_t& frame) override;

  bool Pump() override;
  bool Paint(HDC dc, const RECT& rc) override;
  // The engine, the chain's size and rate, the measured rate, the last error.
  std::string Status() const override;
  // "strip PATH COUNT", "rate".
  ControlResult Control(const std::string& command) override;

  // Called by the engine for ffdShow_source()'s frames (any thread: the video is read only).
  const SyntheticVideo* Video() const { return video_.get(); }
  int64_t SourceStart() const { return sourceStart_; }

 private:
  bool LoadEngine(std::string& error);
  void Release();
  // The output frame n as a 4:2:0 picture; false with the engine's message.
  bool Fetch(int64_t n, std::vector<uint8_t>& y, std::vector<uint8_t>& u, std::vector<uint8_t>& v, std::string& error);
  ControlResult WriteStrip(const std::string& path, int count);

  Decoder& decoder_;
  Clock& clock_;
  FileSystem& fs_;
  Journal& journal_;
  std::string pluginDir_;

  HMODULE dll_ = nullptr;
  std::unique_ptr<AvsApi> api_;
  void* env_ = nullptr;   // AVS_ScriptEnvironment*
  void* clip_ = nullptr;  // AVS_Clip* of the chain's output
  int outWidth_ = 0, outHeight_ = 0;
  int64_t outFrames_ = 0;

  std::unique_ptr<SyntheticVideo> video_;
  int64_t sourceStart_ = 0;  // the decoder's frame the source clip's frame 0 stands for
  OutputClock clock2_;
  RateMeter meter_{5000};
  bool wasPlaying_ = false;

  // The latest delivered frame as the engine made it, and its picture at the window's size (32-bit BGR),
  // converted when painted: the engine may deliver faster than the window repaints.
  std::vector<uint8_t> lastY_, lastU_, lastV_;
  int lastWidth_ = 0, lastHeight_ = 0;
  bool pictureStale_ = false;
  std::vector<uint32_t> picture_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  std::string error_;       // the last build's or frame's error, shown on the window
  std::string rateText_;    // the last measured window
};

}  // namespace zir::emu
