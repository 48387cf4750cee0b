// Zuvadavovad, the edge lighting around the picture: the size it adds to the output, and the hardware
// section of settings.ini that tells the scripts how to draw it.
#pragma once
#include "media/video_session.h"

namespace zir {

class Zuvadavovad {
 public:
  virtual ~Zuvadavovad() = default;
  // Sets WithZuvadavovadWidth / Height and LightsZoom of the session from its output size.
  virtual void Compute(VideoSession& s) = 0;
  // The hardware section of settings.ini (at start-up and when the GPU switch changes).
  virtual void WriteHardwareSection() = 0;
};

// Without edge lighting (the tests, a part left out): no light, the output size as it is.
class NullZuvadavovad : public Zuvadavovad {
 public:
  void Compute(VideoSession& s) override {
    s.media.WithZuvadavovadWidth = s.media.ResWidth;
    s.media.WithZuvadavovadHeight = s.media.ResHeight;
    s.media.LightsZoom = 1;
  }
  void WriteHardwareSection() override {}
};

}  // namespace zir
