// The emulator's command line (see emulator/README.md).
#pragma once
#include <string>
#include <vector>

#include "emulator/model/decoder.h"

namespace zir::emu {

struct EmuOptions {
  DecoderConfig decoder;
  std::string journal;       // empty: no journal file
  int windowWidth = 640;     // client area of the video window
  int windowHeight = 360;
  std::string title;         // empty: "ffdemu - " + the file name
  bool markX64 = false;      // show a 64-bit machine type in the image file while running
  bool help = false;
};

// args without the program name. False with a message on the first bad option.
bool ParseEmuOptions(const std::vector<std::string>& args, EmuOptions& out, std::string& error);
std::string EmuUsage();
std::string DefaultTitle(const EmuOptions& o);

}  // namespace zir::emu
