// libFuzzer's entry for one target executable: each build/fuzz/tests/fuzz/fuzz_<name> links exactly one
// targets/<name>.cpp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

namespace zir::fuzz {

// libFuzzer's side of a broken property: the message goes to stderr and the abort makes libFuzzer
// keep the input as a finding.
void Broken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "fuzz property broken: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

}  // namespace zir::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once, on the first input, after the static initialisers have registered the targets, and
  // stops the run unless exactly one is linked.
  static const zir::fuzz::TargetFn run = [] {
    if (zir::fuzz::Targets().size() != 1) {
      std::fprintf(stderr, "a fuzz executable links exactly one target, this one has %zu\n",
                   zir::fuzz::Targets().size());
      std::abort();
    }
    return zir::fuzz::Targets()[0].run;
  }();
  run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
