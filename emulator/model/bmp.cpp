/*
 * Writes and reads the headers of 24-bit uncompressed bitmaps. The writer lays out the 14-byte
 * file header and the 40-byte info header little-endian, then the rows, each padded to 4 bytes.
 * The reader checks the signature and the header size and returns the size fields.
 */
#include "emulator/model/bmp.h"

#include <algorithm>
#include <cstdlib>

#include "common/bytes.h"

namespace zir::emu {

std::string MakeFrameBmp(int width, int height, int64_t frame) {
  const int w = std::max(1, width), h = std::max(1, height);
  // Each row is padded to a multiple of 4 bytes. A width of 5 gives 15 bytes, padded to 16.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(h);
  const uint32_t headers = 14 + 40;
  std::string s(headers + pixels, '\0');
  s[0] = 'B';
  s[1] = 'M';
  WriteLe32(s, 2, headers + pixels);
  WriteLe32(s, 10, headers);
  WriteLe32(s, 14, 40);
  WriteLe32(s, 18, static_cast<uint32_t>(w));
  WriteLe32(s, 22, static_cast<uint32_t>(h));
  WriteLe16(s, 26, 1);
  WriteLe16(s, 28, 24);
  WriteLe32(s, 30, 0);  // BI_RGB
  WriteLe32(s, 34, pixels);
  WriteLe32(s, 38, 2835);  // 72 dpi
  WriteLe32(s, 42, 2835);
  // The band row is the frame number modulo the height. For h = 100 and frame 250, the band is row
  // 50, and rows 46 to 54 (within h/20 = 5 of it) get 0xC0 while the others get 0x50.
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
  // The info header must be at least 40 bytes long.
  if (ReadLe32(bytes, 14) < 40) return false;
  info.fileSize = ReadLe32(bytes, 2);
  info.width = static_cast<int32_t>(ReadLe32(bytes, 18));
  info.height = static_cast<int32_t>(ReadLe32(bytes, 22));
  info.bitsPerPixel = static_cast<int>(ReadLe16(bytes, 28));
  // The fields are filled even when the compression value is not zero. The result reports only
  // that check.
  return ReadLe32(bytes, 30) == 0;
}

}  // namespace zir::emu
