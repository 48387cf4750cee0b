#include "fuzz_target.h"
#include "playerlink/player.h"

namespace zir {

// Holds for any input (the first bytes of a player's executable): the head size asked for is bounded, and
// marks are only read from an image with "MZ" and "PE".
ZIR_FUZZ_TARGET(pe_head) {
  const std::string head(input);
  const size_t need = PeHeadSize(head.substr(0, 64));
  ZIR_FUZZ_CHECK(need <= (1u << 20) + 24);
  const PeMarks marks = ReadPeMarks(head);
  if (marks.readable) ZIR_FUZZ_CHECK(need > 0 && head.size() >= need && head.compare(0, 2, "MZ") == 0);
  else ZIR_FUZZ_CHECK(!marks.x64 && !marks.largeAddressAware);
}

}  // namespace zir
