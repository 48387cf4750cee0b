// The encode export: an encoding script for a video the manager opened itself, made once its player has
// been set up and closed again.
#pragma once

namespace zir {

class EncodeExport {
 public:
  virtual ~EncodeExport() = default;
  virtual void Export() = 0;
};

class NullEncodeExport : public EncodeExport {
 public:
  void Export() override {}
};

}  // namespace zir
