// A fuzz target: one function that takes any bytes and checks what must hold for every input. The same
// function runs in two places: under libFuzzer in the clang tree (`./zir fuzz`), where a broken property is
// a finding, and inside the unit tests, which replay each target's seed corpus and kept findings and feed
// it seeded mutations on every test run.
//
// A target is a file targets/<name>.cpp:
//
//   #include "fuzz_target.h"
//   // Holds for any input: <one line>.
//   ZIR_FUZZ_TARGET(name) { ... ZIR_FUZZ_CHECK(condition); ... }
//
// with a few seed files in corpus/<name>/. The build picks both up by themselves.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zir::fuzz {

using TargetFn = void (*)(std::string_view input);
struct Target {
  std::string name;
  TargetFn run;
};

bool Register(const char* name, TargetFn run);
const std::vector<Target>& Targets();

// A property that did not hold. libFuzzer's side prints it and aborts (the input is kept as a finding);
// the unit tests' side throws PropertyBroken so that the replay names the input.
[[noreturn]] void Broken(const char* condition, const char* file, int line);
struct PropertyBroken {
  std::string what;
};

// Several files from one input: the parts between lines reading "@@@@" (missing parts are empty), so that
// seeds stay readable text and the fuzzer can still move bytes between the files.
std::vector<std::string> SplitParts(std::string_view input, size_t count);

}  // namespace zir::fuzz

#define ZIR_FUZZ_CHECK(condition) \
  do {                                                                         \
    if (!(condition)) ::zir::fuzz::Broken(#condition, __FILE__, __LINE__);     \
  } while (0)

#define ZIR_FUZZ_TARGET(name)                                                             \
  static void ZirFuzzTarget_##name(std::string_view input);                               \
  [[maybe_unused]] static const bool zirFuzzRegistered_##name =                           \
      ::zir::fuzz::Register(#name, ZirFuzzTarget_##name);                                 \
  static void ZirFuzzTarget_##name(std::string_view input)
