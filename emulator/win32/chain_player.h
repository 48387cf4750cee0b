// What the video window asks of a filter chain that makes real frames (the AviSynth host): deliver the
// frames due on each frame tick, paint the latest one, describe itself, and take its test-tool commands.
#pragma once
#include <windows.h>

#include <string>

#include "emulator/model/decoder.h"

namespace zir::emu {

class ChainPlayer {
 public:
  virtual ~ChainPlayer() = default;
  // The frame tick: delivers the output frames that are due. True when there is a new picture.
  virtual bool Pump() = 0;
  // Draws the latest picture over `rc`; false when there is none.
  virtual bool Paint(HDC dc, const RECT& rc) = 0;
  // A line for the window's status text.
  virtual std::string Status() const = 0;
  // Test-tool commands after "avs " (see emulator/README.md).
  virtual ControlResult Control(const std::string& command) = 0;
};

}  // namespace zir::emu
