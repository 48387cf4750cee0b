/*
 * Builds the records the manager writes to the engine's pipe and turns the engine's byte stream
 * back into frame and crop reports. PipeRecord keeps no state. PipeRecordReader carries an
 * unfinished record from one Feed call into the next, and Reset drops it.
 */
#include "playerlink/pipe_record.h"

namespace zir {
namespace {

constexpr char kFrameHeader[] = {2, 1, 4};
constexpr char kCropHeader[] = {2, 5, 5};
// 19 is the three header bytes plus four 32-bit integers; 23 is the header plus the five integers
// read at offsets 3 to 19.
constexpr size_t kFrameLength = 19, kCropLength = 23;

int32_t Int32At(std::string_view b, size_t at) {
  // Each byte goes through uint8_t first, so a char above 0x7F does not sign-extend over the
  // higher bytes.
  const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
  return static_cast<int32_t>(v);
}

// How many bytes from `at` agree with the header (up to its three).
size_t HeaderMatch(std::string_view b, size_t at, const char (&header)[3]) {
  size_t n = 0;
  while (n < 3 && at + n < b.size() && b[at + n] == header[n]) ++n;
  return n;
}

}  // namespace

std::string PipeRecord(uint8_t command, const std::vector<int32_t>& args) {
  // Only the first kPipeMaxArguments are written, and the count byte carries that clamped count.
  const size_t n = args.size() > kPipeMaxArguments ? kPipeMaxArguments : args.size();
  std::string r;
  r.reserve(3 + 4 * n);
  r += static_cast<char>(1);
  r += static_cast<char>(command);
  r += static_cast<char>(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t v = static_cast<uint32_t>(args[i]);
    // Least significant byte first: -1000 becomes 18 fc ff ff.
    for (int s = 0; s < 32; s += 8) r += static_cast<char>((v >> s) & 0xFF);
  }
  return r;
}

void PipeRecordReader::Feed(std::string_view bytes, PipeReports& out) {
  std::string buffer = std::move(tail_);
  buffer.append(bytes.data(), bytes.size());
  // The moved-from tail_ is cleared so that it is empty whatever the move left in it.
  tail_.clear();
  const std::string_view b = buffer;
  size_t i = 0;
  while (i < b.size()) {
    const size_t remaining = b.size() - i;
    const size_t frameMatch = HeaderMatch(b, i, kFrameHeader);
    const size_t cropMatch = HeaderMatch(b, i, kCropHeader);
    if (frameMatch == 3 && remaining >= kFrameLength) {
      // Only the three low bytes of the first integer count: 0x12345678 gives 0x345678.
      out.frames.push_back(Int32At(b, i + 3) & 0xFFFFFF);
      i += kFrameLength;
    } else if (cropMatch == 3 && remaining >= kCropLength) {
      out.crops.push_back({Int32At(b, i + 3), Int32At(b, i + 7), Int32At(b, i + 11), Int32At(b, i + 15),
                           Int32At(b, i + 19)});
      i += kCropLength;
    } else if ((frameMatch == remaining && remaining < kFrameLength) ||
               (cropMatch == remaining && remaining < kCropLength) ||
               (frameMatch == 3 && remaining < kFrameLength) || (cropMatch == 3 && remaining < kCropLength)) {
      tail_.assign(b.substr(i));  // the start of a record: the next read completes it
      return;
    } else {
      // Skipping one byte at a time lets a header that begins inside unknown bytes still be found
      // on the next pass.
      ++out.skippedBytes;
      ++i;
    }
  }
}

}  // namespace zir
