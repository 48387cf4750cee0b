#include "emulator/model/bmp.h"

#include <algorithm>
#include <cstdlib>

namespace zir::emu {

namespace {
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }
}  // namespace

std::string MakeFrameBmp(int width, int height, int64_t frame) {
  const int w = std::max(1, width), h = std::max(1, height);
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(h);
  const uint32_t headers = 14 + 40;
  std::string s(headers + pixels, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 2, headers + pixels);
  Put32(s, 10, headers);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  Put16(s, 26, 1);
  Put16(s, 28, 24);
  Put32(s, 30, 0);  // BI_RGB
  Put32(s, 34, pixels);
  Put32(s, 38, 2835);  // 72 dpi
  Put32(s, 42, 2835);
  const int band = static_cast<int>(frame % std::max(1, h));
  for (int y = 0; y < h; ++y) {
    const char v = static_cast<char>(std::abs(y - band) < std::max(1, h / 20) ? 0xC0 : 0x50);
    std::fill(s.begin() + headers + static_cast<size_t>(y) * stride,
              s.begin() + headers + static_cast<size_t>(y) * stride + static_cast<size_t>(w) * 3, v);
  }
  return s;
}

bool ReadBmpInfo(const std::string& bytes, BmpInfo& info) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  if (Get32(bytes, 14) < 40) return false;
  info.fileSize = Get32(bytes, 2);
  info.width = static_cast<int32_t>(Get32(bytes, 18));
  info.height = static_cast<int32_t>(Get32(bytes, 22));
  info.bitsPerPixel = static_cast<int>(Get16(bytes, 28));
  return Get32(bytes, 30) == 0;
}

}  // namespace zir::emu
