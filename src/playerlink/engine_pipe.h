// The interpolation engine's pipe "\\.\pipe\zir-team.manager": reconnected while a video plays, read on
// every frame-watch tick for the engine's frame and crop reports, and written by the crop detector and
// the parameter editor.
#pragma once
#include <cstdint>
#include <vector>

#include "media/crop_rules.h"

namespace zir {

struct EngineReports {
  std::vector<int32_t> frames;
  std::vector<CropReport> crops;
};

class EnginePipe {
 public:
  virtual ~EnginePipe() = default;
  // (Re)connects when the pipe is not open and resends the switches the engine keeps.
  virtual void Poll() = 0;
  // Everything the engine wrote since the last read.
  virtual EngineReports ReadReports() = 0;
  // One record; nothing when the pipe is closed.
  virtual void Send(uint8_t command, const std::vector<int32_t>& args) = 0;
  virtual bool Connected() const = 0;
};

// Told of each record the engine took: a parameter the engine now uses makes the load measured so far
// describe another playback.
class EngineWrites {
 public:
  virtual ~EngineWrites() = default;
  virtual void RecordWritten() = 0;
};

class NullEngineWrites : public EngineWrites {
 public:
  void RecordWritten() override {}
};

class NullEnginePipe : public EnginePipe {
 public:
  void Poll() override {}
  EngineReports ReadReports() override { return {}; }
  void Send(uint8_t, const std::vector<int32_t>&) override {}
  bool Connected() const override { return false; }
};

}  // namespace zir
