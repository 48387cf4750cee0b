// The emulator's command line (see emulator/README.md).
#pragma once
#include <string>
#include <vector>

#include "emulator/model/decoder.h"
#include "emulator/model/engine_records.h"
#include "platform/filesystem.h"

namespace zir::emu {

struct EmuOptions {
  DecoderConfig decoder;
  std::string journal;       // empty: no journal file
  int windowWidth = 640;     // client area of the video window
  int windowHeight = 360;
  std::string title;         // empty: "ffdemu - " + the file name
  bool enginePipe = false;  // serve the interpolation engine's pipe while the AviSynth filter runs
  BlackBars blackBars;       // what the engine's crop reports measure
  int cropFlood = 0;         // crop reports of a flickering measurement per frame (EngineCropFlood)
  bool markX64 = false;      // show a 64-bit machine type in the image file while running
  bool reclock = false;      // the player hosts ReClock: its tray window belongs to the player's process
  // The AviSynth filter runs its scripts in the real frame server (avisynth.dll) and plays their frames;
  // without it the scripts are only read (the engine's checker), which needs no frames.
  bool avsEngine = false;
  std::string avsPlugins;    // AviSynth's plug-in folder (autoloaded); empty: avsplugins beside the emulator
  bool help = false;
};

// Replaces each argument "@PATH" by the lines of that UTF-8 file, one argument per line (CR LF or LF;
// a final line break adds no empty argument; a UTF-8 byte-order mark is skipped). Command lines that
// reach a Wine process from a shell without a matching Unix locale lose their non-ASCII letters; a file
// does not. False with a message when a file cannot be read.
bool ExpandArgumentFiles(std::vector<std::string>& args, FileSystem& fs, std::string& error);

// args without the program name. False with a message on the first bad option.
bool ParseEmuOptions(const std::vector<std::string>& args, EmuOptions& out, std::string& error);
std::string EmuUsage();
std::string DefaultTitle(const EmuOptions& o);

}  // namespace zir::emu
