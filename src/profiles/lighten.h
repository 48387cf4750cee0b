// Lighter set-ups for a machine that cannot keep up (the AutoLighten switch). When the ZIR index warns,
// the playing video is set up again one step lighter than its profile says: first the next smaller output
// size among the ExDwnResize values the declarations offer, then, once no smaller size is left, the next
// lower conversion among the ExMulti values. The steps live in memory for that video only; the profile
// file is never written.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "profiles/profile_choice.h"

namespace zir {

// The values a lighter set-up may take: the declared ExDwnResize and ExMulti values, in file order.
struct LightChoices {
  std::vector<std::string> resize;
  std::vector<std::string> ratio;
};
// The declarations of ProfileCfgAll\MVAll; empty lists when the file cannot be read (nothing is lighter).
LightChoices ReadLightChoices(FileSystem& fs, const std::string& mvAllPath);

// The two parameters a lighter set-up changes.
struct LightSetting {
  std::string exDwnResize = "NO_PARAM";
  std::string exMulti = "1";
  bool operator==(const LightSetting& o) const { return exDwnResize == o.exDwnResize && exMulti == o.exMulti; }
};

// One step lighter than `current` for this video: the declared size giving the largest output frame that
// is still smaller than the current one; when there is none, the declared ratio giving the highest output
// rate still below the current one (malformed ratios never). Ties keep the value declared first. Nothing
// when the video is already as light as the declarations allow.
std::optional<LightSetting> NextLighter(const LightChoices& choices, const LightSetting& current,
                                        const ProfileChoiceInput& in, const ProfileChoiceSettings& s);

// `steps` steps lighter than the profile's own setting, or as many as there are; `taken` gets their number.
LightSetting Lighter(const LightChoices& choices, const LightSetting& own, int steps, const ProfileChoiceInput& in,
                     const ProfileChoiceSettings& s, int& taken);

// The choice of the profile with its conversion and output size replaced by those of `setting`.
void ApplyLightSetting(const LightSetting& setting, const ProfileChoiceInput& in, const ProfileChoiceSettings& s,
                       ProfileChoiceResult& choice);

// How the log and the screen name a lighter set-up: the output size and the ratio it gives the video.
std::string DescribeLightSetting(const LightSetting& setting, const ProfileChoiceInput& in,
                                 const ProfileChoiceSettings& s);

}  // namespace zir
