#include "fuzz_target.h"
#include "media/measure_rules.h"

namespace zir {

// Holds for any input (a frame grab): a size is read only from a bitmap's headers, and it is positive.
ZIR_FUZZ_TARGET(bitmap) {
  int32_t width = -1, height = -1;
  if (ReadBitmapSize(input, width, height)) {
    ZIR_FUZZ_CHECK(input.size() >= 26 && input[0] == 'B' && input[1] == 'M');
    ZIR_FUZZ_CHECK(width > 0 && height > 0);
  } else {
    ZIR_FUZZ_CHECK(width == -1 && height == -1);  // untouched
  }
}

}  // namespace zir
