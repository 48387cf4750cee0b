// The frame bitmap a grab writes: a plain 24-bit bottom-up Windows BMP.
#pragma once
#include <cstdint>
#include <string>

namespace zir::emu {

// A bitmap file of the frame size: a grey picture with a lighter band that moves with the frame number,
// so consecutive grabs differ. Sizes below 1 give a 1 × 1 picture.
std::string MakeFrameBmp(int width, int height, int64_t frame);

struct BmpInfo {
  int width = 0;
  int height = 0;   // positive for bottom-up
  int bitsPerPixel = 0;
  uint32_t fileSize = 0;
};
// Reads the headers of a bitmap file; false when they are not those of an uncompressed BMP.
bool ReadBmpInfo(const std::string& bytes, BmpInfo& info);

}  // namespace zir::emu
