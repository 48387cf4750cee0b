#include <cmath>

#include "fuzz_target.h"
#include "media/measure_rules.h"

namespace zir {

// Holds for any input (ffdshow's display dump): the rates are finite, the aspect is positive and finite and
// agrees with its "num/den" text.
ZIR_FUZZ_TARGET(osd_dump) {
  const OsdMeasurement m = ParseOsdDump(input);
  ZIR_FUZZ_CHECK(std::isfinite(m.fps) && std::isfinite(m.outputFps));
  ZIR_FUZZ_CHECK(std::isfinite(m.sarValue) && m.sarValue > 0);
  ZIR_FUZZ_CHECK(m.sarText == std::to_string(m.sarNum) + "/" + std::to_string(m.sarDen));
  ZIR_FUZZ_CHECK(std::isfinite(ParseMeasuredDecimal(input)));
}

}  // namespace zir
