// The two marks of a Windows executable that the manager reads from a player's image: the machine type
// and the large-address-aware flag. Used to make the emulator's image variants.
#pragma once
#include <cstdint>
#include <string>

namespace zir::emu {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kLargeAddressAware = 0x0020;

struct PeMarks {
  uint16_t machine = 0;
  uint16_t characteristics = 0;
};

// Offsets: "MZ", the header offset at byte 60, "PE\0\0" there, the machine after it and the COFF
// characteristics 18 bytes after the machine. False when the bytes are not such an image.
bool ReadPeMarks(const std::string& image, PeMarks& marks);
bool WritePeMarks(std::string& image, const PeMarks& marks);

}  // namespace zir::emu
