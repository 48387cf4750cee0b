#include "emulator/model/pe_image.h"

namespace zir::emu {

namespace {
uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Offset of the machine field, or 0 when the image's headers are not there.
size_t MachineOffset(const std::string& image) {
  if (image.size() < 64 || Get16(image, 0) != 0x5A4D) return 0;  // "MZ"
  const uint32_t pe = Get32(image, 60);
  if (pe < 64 || static_cast<uint64_t>(pe) + 24 > image.size()) return 0;
  if (Get32(image, pe) != 0x00004550) return 0;  // "PE\0\0"
  return pe + 4;
}
}  // namespace

bool ReadPeMarks(const std::string& image, PeMarks& marks) {
  const size_t at = MachineOffset(image);
  if (at == 0) return false;
  marks.machine = static_cast<uint16_t>(Get16(image, at));
  marks.characteristics = static_cast<uint16_t>(Get16(image, at + 18));
  return true;
}

bool WritePeMarks(std::string& image, const PeMarks& marks) {
  const size_t at = MachineOffset(image);
  if (at == 0) return false;
  Put16(image, at, marks.machine);
  Put16(image, at + 18, marks.characteristics);
  return true;
}

}  // namespace zir::emu
