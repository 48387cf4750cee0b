// The work chosen before a video plays on the MVTools2 path: the profile's form when the machine is
// expected to make its output rate with room to spare, else the lightest steps that get there, in the
// order a viewer minds least: larger blocks and a coarser pel, frames of whole blocks instead of the flow,
// a smaller frame before the interpolation, a lower ratio. The last two are the AutoLighten steps
// (NextLighter: the declared ExDwnResize values, then the declared ExMulti values). Nothing is written to
// the profile: the choice lives in the video's session and in what MediaInfo.ini publishes.
#pragma once
#include <string>

#include "profiles/lighten.h"
#include "profiles/mvtools_cost.h"

namespace zir {

// The expected rate must be this many times the rate the video must keep.
constexpr double kRealTimeMargin = 1.2;

struct RealTimeInput {
  MvProfileKeys keys;        // the profile's MVTools2 keys
  MvRunner runner;           // the machine: CPU_mark, engine threads with Prefetch, logical processors
  bool dropEven = false;     // every second source frame dropped before the interpolation
};

struct RealTimeChoice {
  LightSetting setting;      // size and ratio (the start's, or lighter)
  MvLighter lighter;         // the MVTools2 form's lighter parts
  int steps = 0;             // steps taken; 0: the work as it was
  double needed = 0;         // the output rate to make: Fres times the margin
  double before = 0;         // the expected output rate of the work as it was
  double expected = 0;       // the expected output rate of the chosen work
  bool reached = true;       // false: even the lightest work falls short
};

// The MVTools2 form of `setting` (with `lighter`) for this video.
MvForm RealTimeForm(const RealTimeInput& rt, const LightSetting& setting, const MvLighter& lighter,
                    const ProfileChoiceInput& in, const ProfileChoiceSettings& s);

// The choice, starting from `start` (the profile's own setting, or the AutoLighten steps already taken).
RealTimeChoice ChooseRealTimeWork(const RealTimeInput& rt, const LightChoices& choices, const LightSetting& start,
                                  const ProfileChoiceInput& in, const ProfileChoiceSettings& s);

// How the log, the screen and the video report name the MVTools2 parts of a lighter form: "blocks 32,
// pel 1, MBlockFps" (empty when there are none).
std::string DescribeMvLighter(const MvLighter& lighter);

}  // namespace zir
