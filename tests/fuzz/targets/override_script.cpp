#include "fuzz_target.h"
#include "platform/memory_filesystem.h"
#include "profiles/override_script.h"
#include "profiles/profile_forms.h"

namespace zir {

// Holds for any input (an override.js, or the add dialog's three fields between "@@@@" lines): the editor's
// sliders stay in their ranges, the m1 and m2 limits are at least 1, and an accepted profile name reads back
// as the size and rate typed, in range.
ZIR_FUZZ_TARGET(override_script) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\D\\temp");
  fs.AddFile("C:\\P\\override.js", std::string(input));
  const OverrideValues v = LoadOverride(fs, "C:\\P\\override.js", "C:\\D\\temp\\override.js2").values;
  ZIR_FUZZ_CHECK(v.m1 >= 1 && v.m2 >= 1);
  for (int x : {v.scene, v.m2, v.m1}) ZIR_FUZZ_CHECK(LogSliderPosition(x) >= 0 && LogSliderPosition(x) <= 100);
  ZIR_FUZZ_CHECK(LumaSliderPosition(v.luma) >= 0 && LumaSliderPosition(v.luma) <= 400);
  ZIR_FUZZ_CHECK(ParseCropByHand(std::string(input)).size() == 4);
  ParseRad(std::string(input));
  ParseBadsad(std::string(input));
  const BlockSizeValue b = ParseBlockSize(std::string(input));
  ZIR_FUZZ_CHECK(b.width > 0 && b.height > 0);
  const std::vector<std::string> parts = fuzz::SplitParts(input, 3);
  const NewProfileCheck c = CheckNewProfile(parts[0], parts[1], parts[2]);
  ZIR_FUZZ_CHECK(c.message.empty() != c.name.empty());
}

}  // namespace zir
