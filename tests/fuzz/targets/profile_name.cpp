#include <cmath>

#include "fuzz_target.h"
#include "profiles/profile_store.h"

namespace zir {

// Holds for any input (a profile file name): W, H and F are finite, an old-style name is renamed once
// (the new name needs no renaming), and a method name has no "_".
ZIR_FUZZ_TARGET(profile_name) {
  const std::string name(input);
  const ProfileNameParts parts = ParseProfileName(name);
  ZIR_FUZZ_CHECK(std::isfinite(parts.width) && std::isfinite(parts.height) && std::isfinite(parts.rate));
  const std::string renamed = MigratedProfileName(name);
  if (!renamed.empty()) ZIR_FUZZ_CHECK(MigratedProfileName(renamed).empty());
  ZIR_FUZZ_CHECK(MethodNameOf(name).find('_') == std::string::npos);
}

}  // namespace zir
