// The performance-analysis window: the history of the running performance index as four graphs. The tray
// menu's "Графики производительности" opens it.
#pragma once

namespace zir {

class PerformanceGraphs {
 public:
  virtual ~PerformanceGraphs() = default;
  virtual void Show() = 0;
  virtual void Close() = 0;
  // A new sample went into the history: drawn again while the window is open.
  virtual void Refresh() = 0;
};

class NullPerformanceGraphs : public PerformanceGraphs {
 public:
  void Show() override {}
  void Close() override {}
  void Refresh() override {}
};

}  // namespace zir
