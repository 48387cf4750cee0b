// The 64-bit mark on the running emulator's image file. The manager judges a player by the header of
// the executable file at the player's image path; a 32-bit image cannot run with a 64-bit machine type,
// so while it runs the emulator moves its own image aside (a running image may be renamed) and puts a
// copy with the machine type of a 64-bit image at its path. On exit the original goes back.
#pragma once
#include <string>

#include "emulator/model/journal.h"

namespace zir::emu {

class ImageMark {
 public:
  explicit ImageMark(Journal& journal) : journal_(journal) {}
  ~ImageMark() { Restore(); }
  bool MarkX64();
  void Restore();

 private:
  Journal& journal_;
  std::wstring path_;
  std::wstring aside_;
};

}  // namespace zir::emu
