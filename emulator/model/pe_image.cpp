/*
 * Locates the COFF file header of a Windows executable held in a string and reads or overwrites
 * its machine and characteristics fields in place. Reading and writing share one offset check, and
 * that check covers both fields.
 */
#include "emulator/model/pe_image.h"

#include "common/bytes.h"

namespace zir::emu {

namespace {

// Offset of the machine field, or 0 when the image's headers are not there.
size_t MachineOffset(const std::string& image) {
  if (image.size() < 64 || ReadLe16(image, 0) != 0x5A4D) return 0;  // "MZ"
  const uint32_t pe = ReadLe32(image, 60);
  // pe + 24 spans the four signature bytes and the 20-byte COFF header, so the characteristics at
  // pe + 22 fit. The 64-bit sum keeps a huge offset from wrapping. Since pe is at least 64, a
  // found offset is at least 68, which lets 0 mean failure.
  if (pe < 64 || static_cast<uint64_t>(pe) + 24 > image.size()) return 0;
  if (ReadLe32(image, pe) != 0x00004550) return 0;  // "PE\0\0"
  return pe + 4;
}
}  // namespace

bool ReadPeMarks(const std::string& image, PeMarks& marks) {
  const size_t at = MachineOffset(image);
  if (at == 0) return false;
  marks.machine = static_cast<uint16_t>(ReadLe16(image, at));
  // Characteristics lie 18 bytes past the machine field, inside the same header.
  marks.characteristics = static_cast<uint16_t>(ReadLe16(image, at + 18));
  return true;
}

bool WritePeMarks(std::string& image, const PeMarks& marks) {
  const size_t at = MachineOffset(image);
  if (at == 0) return false;
  // Only these two 16-bit fields change; every other byte of the image stays as it was.
  WriteLe16(image, at, marks.machine);
  WriteLe16(image, at + 18, marks.characteristics);
  return true;
}

}  // namespace zir::emu
