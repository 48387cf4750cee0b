// The frame-rate monitor of the playing video: the record of a variable frame rate, closed when the
// video is over.
#pragma once

namespace zir {

class FrameRateMonitor {
 public:
  virtual ~FrameRateMonitor() = default;
  virtual void CloseRecord() = 0;
};

// Until the monitor is built: no record.
class NullFrameRateMonitor : public FrameRateMonitor {
 public:
  void CloseRecord() override {}
};

}  // namespace zir
