// The records of the interpolation engine's pipe "\\.\pipe\zir-team.manager": direction byte (1 from the
// manager, 2 from the engine), command byte, argument count n (0..5), then n little-endian 32-bit integers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/crop_rules.h"

namespace zir {

constexpr const char* kEnginePipeName = "\\\\.\\pipe\\zir-team.manager";
constexpr int kPipeMaxArguments = 5;
constexpr int32_t kPipeLeaveUnchanged = -1000;

namespace pipecmd {
constexpr uint8_t kManualCrop = 1, kLiveOff = 2, kCropAccepted = 3, kSwitch = 5, kHardwareLight = 15;
}  // namespace pipecmd

// One record from the manager; arguments beyond five are not sent.
std::string PipeRecord(uint8_t command, const std::vector<int32_t>& args);

struct PipeReports {
  std::vector<int32_t> frames;  // frame numbers (their three low bytes) in order of arrival
  std::vector<CropReport> crops;
  size_t skippedBytes = 0;      // bytes that began no known record
};

// Scans what the engine wrote. A record cut off at the end of one read is kept and completed by the next,
// so byte-mode reads that split records lose nothing; any other byte is skipped one at a time.
class PipeRecordReader {
 public:
  void Feed(std::string_view bytes, PipeReports& out);
  void Reset() { tail_.clear(); }
  size_t Pending() const { return tail_.size(); }

 private:
  std::string tail_;
};

}  // namespace zir
