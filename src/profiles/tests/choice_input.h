// A video as the profile choice sees it, on a 1920x1080 monitor at 60 Hz: shared by the choice's tests.
#pragma once
#include "profiles/profile_choice.h"

namespace zir {

inline ProfileChoiceInput Video(int w, int h, double fps) {
  ProfileChoiceInput in;
  in.CBHWidth = w;
  in.CBHHeight = h;
  in.frameRate = fps;
  in.MonWidth = 1920;
  in.MonHeight = 1080;
  in.MonFreqD3D = 60;
  return in;
}

}  // namespace zir
