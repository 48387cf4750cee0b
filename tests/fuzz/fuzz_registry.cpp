/*
 * Keeps the table of fuzz targets that ZIR_FUZZ_TARGET's static initialisers fill, and splits one
 * input into a fixed number of parts.
 */
#include "fuzz_target.h"

namespace zir::fuzz {

namespace {
// A function-local static exists before its first use, so Register works from any file's
// initialiser, whatever order they run in.
std::vector<Target>& Table() {
  static std::vector<Target> table;  // filled by the targets' static initialisers
  return table;
}
}  // namespace

bool Register(const char* name, TargetFn run) {
  Table().push_back(Target{name, run});
  return true;
}

const std::vector<Target>& Targets() { return Table(); }

// With count 3, "a\n@@@@\nb" gives {"a", "b", ""}; the last part keeps any further marks, and a
// count of 0 gives no parts.
std::vector<std::string> SplitParts(std::string_view input, size_t count) {
  static constexpr std::string_view kMark = "\n@@@@\n";
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const size_t at = input.find(kMark);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kMark.size());
  }
  parts.emplace_back(input);
  parts.resize(count);
  return parts;
}

}  // namespace zir::fuzz
