#include <cmath>

#include "common/codepage.h"
#include "filterchain/wrapper_script.h"
#include "fuzz_target.h"
#include "media/measure_rules.h"
#include "platform/memory_filesystem.h"

namespace zir {

// Holds for any input (Logs\SAR.txt, AVSError.txt or WSFError.txt as a script wrote it): the aspect is
// positive and finite and its text one line; the error texts convert to UTF-8 in the ANSI and OEM code
// pages; a result file is taken whole, once.
ZIR_FUZZ_TARGET(script_results) {
  const SarReading sar = ParseSarFile(input);
  ZIR_FUZZ_CHECK(std::isfinite(sar.value) && sar.value > 0);
  ZIR_FUZZ_CHECK(sar.text.find_first_of("\r\n") == std::string::npos);
  const std::string avs = AnsiToUtf8(input);
  ZIR_FUZZ_CHECK(IsValidUtf8(avs));
  ClassifyAvsError(avs);
  ZIR_FUZZ_CHECK(IsValidUtf8(AnsiToUtf8(input, 866)));
  MemoryFileSystem fs;
  const std::string path = std::string("C:\\ZIR 3.1\\") + kAvsErrorFile;
  fs.AddFile(path, std::string(input));
  ZIR_FUZZ_CHECK(TakeResultFile(fs, path) == std::optional<std::string>(std::string(input)));
  ZIR_FUZZ_CHECK(!TakeResultFile(fs, path).has_value());
}

}  // namespace zir
