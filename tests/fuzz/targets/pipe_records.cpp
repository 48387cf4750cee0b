#include "fuzz_target.h"
#include "media/crop_rules.h"
#include "playerlink/pipe_record.h"

namespace zir {

// Holds for any input (the bytes the engine writes into the pipe; the first byte sets how the reads split
// them): the records come out the same whole or in pieces, frame numbers keep three bytes, less than one
// record waits, and the crop tally takes exactly the measurements that fit its 16-bit fields.
ZIR_FUZZ_TARGET(pipe_records) {
  PipeRecordReader whole;
  PipeReports once;
  whole.Feed(input, once);

  const size_t step = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 29;
  PipeRecordReader pieces;
  PipeReports split;
  for (size_t at = 0; at < input.size(); at += step) pieces.Feed(input.substr(at, step), split);

  ZIR_FUZZ_CHECK(once.frames == split.frames && once.crops == split.crops &&
                 once.skippedBytes == split.skippedBytes);
  ZIR_FUZZ_CHECK(whole.Pending() == pieces.Pending());
  ZIR_FUZZ_CHECK(whole.Pending() < 23);
  ZIR_FUZZ_CHECK(once.skippedBytes <= input.size());
  for (int32_t f : once.frames) ZIR_FUZZ_CHECK(f >= 0 && f <= 0xFFFFFF);

  CropTally tally;
  for (const CropReport& c : once.crops) {
    const bool fits = c.top >= 0 && c.top <= 0xFFFF && c.bottom >= 0 && c.bottom <= 0xFFFF &&
                      c.horizontal1 >= 0 && c.horizontal1 <= 0xFFFF && c.horizontal2 >= 0 &&
                      c.horizontal2 <= 0xFFFF && c.frame >= 0;
    ZIR_FUZZ_CHECK(tally.Record(c.frame, c.top, c.bottom, c.horizontal1, c.horizontal2) == fits);
    ZIR_FUZZ_CHECK(tally.Entries().size() <= 30);
    tally.Decide(c.frame % 2200);
  }
}

}  // namespace zir
