// Little-endian fields of binary formats (bitmap and executable headers). Callers check the size first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zir {

inline uint16_t ReadLe16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

inline uint32_t ReadLe32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(ReadLe16(b, at)) | static_cast<uint32_t>(ReadLe16(b, at + 2)) << 16;
}

inline void WriteLe16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void WriteLe32(std::string& b, size_t at, uint32_t v) {
  WriteLe16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  WriteLe16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace zir
