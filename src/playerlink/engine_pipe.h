// The interpolation engine's pipe "\\.\pipe\zir-team.manager": polled while a video plays until the
// engine connects.
#pragma once

namespace zir {

class EnginePipe {
 public:
  virtual ~EnginePipe() = default;
  virtual void Poll() = 0;
};

class NullEnginePipe : public EnginePipe {
 public:
  void Poll() override {}
};

}  // namespace zir
