/*
 * Chooses how light the MVTools2 work must be for the expected output rate to reach the needed
 * rate before a video plays. RealTimeForm builds the form from a setting's output size and rate
 * ratio. Expected passes that form to MvExpectedOutputRate, unless the ratio plays the source as
 * it is. ChooseRealTimeWork tries the start setting first, then each form step, then each
 * NextLighter setting, and keeps the last form step while the settings change.
 */
#include "profiles/realtime_work.h"

#include <numeric>

namespace zir {

namespace {

// A ratio that plays the source as it is costs MVTools2 nothing.
bool PlaysAsItIs(const RateConversion& c) { return c.malformed || c.num == c.den; }

// A 1:1 or malformed ratio gives 1e9, so any needed rate counts as met.
double Expected(const RealTimeInput& rt, const LightSetting& setting, const MvLighter& lighter,
                const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  if (PlaysAsItIs(ApplyConversion(setting.exMulti, in, s))) return 1e9;
  return MvExpectedOutputRate(RealTimeForm(rt, setting, lighter, in, s), rt.runner);
}

}  // namespace

MvForm RealTimeForm(const RealTimeInput& rt, const LightSetting& setting, const MvLighter& lighter,
                    const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  const OutputSize size = ApplyOutputSize(setting.exDwnResize, in, s);
  const RateConversion c = ApplyConversion(setting.exMulti, in, s);
  // Dropping every second source frame halves the input, so the numerator doubles: 5:2 becomes
  // 10:2, and the gcd reduces it to 5:1.
  int64_t num = static_cast<int64_t>(c.num) * (rt.dropEven ? 2 : 1), den = c.den;
  const int64_t g = std::gcd(num, den);
  // gcd is 0 only when both are 0; the guard avoids dividing by zero.
  if (g > 0) num /= g, den /= g;
  const MvForm form = MvFormOf(rt.keys, size.ResWidth, size.ResHeight, static_cast<int>(num), static_cast<int>(den));
  return WithLighter(form, lighter);
}

RealTimeChoice ChooseRealTimeWork(const RealTimeInput& rt, const LightChoices& choices, const LightSetting& start,
                                  const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  RealTimeChoice c;
  c.setting = start;
  // The needed rate is Fres times 1.2: for 59.94 fps it is 71.928.
  c.needed = ApplyConversion(start.exMulti, in, s).Fres * kRealTimeMargin;
  c.before = c.expected = Expected(rt, start, c.lighter, in, s);
  if (c.expected >= c.needed) return c;
  // The form's own steps first: they keep the frame and the rate the viewer sees.
  for (const MvLighter& step : MvFormSteps(RealTimeForm(rt, start, MvLighter{}, in, s))) {
    c.lighter = step;
    ++c.steps;
    // Each form step replaces the previous lighter rather than adding to it, and the setting stays
    // the start's.
    c.expected = Expected(rt, c.setting, c.lighter, in, s);
    if (c.expected >= c.needed) return c;
  }
  // Then AutoLighten's steps: a smaller frame, then a lower ratio. The rate to keep follows the ratio.
  while (const std::optional<LightSetting> next = NextLighter(choices, c.setting, in, s)) {
    c.setting = *next;
    ++c.steps;
    // A lower ratio lowers Fres, so the needed rate is worked out again for each setting.
    c.needed = ApplyConversion(c.setting.exMulti, in, s).Fres * kRealTimeMargin;
    c.expected = Expected(rt, c.setting, c.lighter, in, s);
    if (c.expected >= c.needed) return c;
  }
  // Reached only once every step is spent; c then holds the lightest work tried.
  c.reached = false;
  return c;
}

std::string DescribeMvLighter(const MvLighter& l) {
  std::string out;
  // The separator goes only between parts, so a lighter with no parts gives an empty string.
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (l.block > 0) add("blocks " + std::to_string(l.block));
  if (l.pel > 0) add("pel " + std::to_string(l.pel));
  if (l.blocks) add("MBlockFps");
  return out;
}

}  // namespace zir
