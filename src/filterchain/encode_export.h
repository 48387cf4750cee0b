// The encode export: the "encode" command's script for the playing video and its profile, taken into an
// offline encoder. The tray records the mode; the next tick of the playing video's timer exports (or,
// for a video the manager opened itself, the tick that closes its player again).
#pragma once
#include <string>

namespace zir {

namespace exportmode {
constexpr int kFile = 1;       // saved where the user chooses
constexpr int kXviD4PSP = 2;   // installed as an XviD4PSP 5 filtering preset and selected there
}  // namespace exportmode

class EncodeExport {
 public:
  virtual ~EncodeExport() = default;
  // The tray's request, remembered with its mode until the export runs.
  virtual void Request(int mode) = 0;
  virtual bool Pending() = 0;
  // Exports with the remembered mode and clears the request.
  virtual void Export() = 0;
  // The mode of an export that waits for a video the manager opens itself; no request is made, so a video
  // that never comes leaves nothing behind for the next one.
  virtual void Prepare(int mode) = 0;
};

class NullEncodeExport : public EncodeExport {
 public:
  void Request(int) override {}
  bool Pending() override { return false; }
  void Export() override {}
  void Prepare(int) override {}
};

}  // namespace zir
