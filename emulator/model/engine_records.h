// The interpolation engine's side of the manager's pipe: the reports the engine writes while its filter
// runs, and the records the manager writes to it. A record is a direction byte (1 manager to engine,
// 2 engine to manager), a command byte, a count n (0..5) and n little-endian 32-bit integers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zir::emu {

constexpr const char* kEnginePipeName = "\\\\.\\pipe\\zir-team.manager";

// Black borders the engine measures in each frame, in frame pixels.
struct BlackBars {
  int32_t top = 0, bottom = 0, left = 0, right = 0;
  bool Any() const { return top || bottom || left || right; }
};

// "TOP:BOTTOM" or "TOP:BOTTOM:LEFT:RIGHT", each 0..65535.
bool ParseBlackBars(const std::string& text, BlackBars& out);

// 02 01 04: the frame number and three unused integers.
std::string EngineFrameReport(int32_t frame);
// 02 05 05: the frame, top, bottom and the two horizontal measurements.
std::string EngineCropReport(int32_t frame, const BlackBars& bars);
// An engine whose measurement flickers: `count` crop reports of one frame, each different from the one
// before beyond any rounding of the crop, all too large to be accepted, and every other one out of range
// (a top of 65536 or more).
std::string EngineCropFlood(int32_t frame, int count);

struct ManagerRecord {
  int command = 0;
  std::vector<int32_t> args;
};

// Splits what the manager wrote into records. A record cut off at the end is kept for the next Feed;
// a byte that begins no record (direction other than 1, count above 5) is counted and skipped.
class ManagerRecordReader {
 public:
  void Feed(std::string_view bytes, std::vector<ManagerRecord>& out, size_t& skipped);
  void Reset() { tail_.clear(); }

 private:
  std::string tail_;
};

std::string JoinArgs(const std::vector<int32_t>& args);  // "1,2,3"

}  // namespace zir::emu
