// What the emulated AviSynth does with an imported script before it runs it: it reads the text as a
// script engine would and stops at the first fault, with the engine's kind of message. The engine here
// has ffdshow's source, AviSynth's own functions and MVTools2 installed; the plug-ins a script loads
// with LoadPlugin must exist, and add their functions (zirflow1.dll and zirflow2.dll: ZRSmoothFps).
#pragma once
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace zir::emu {

struct ScriptCheck {
  bool ok = true;
  std::string error;                 // "Script error: ...", with the file and line
  std::vector<std::string> calls;    // the functions called, each once, in order of first use
  std::vector<std::string> plugins;  // the plug-ins loaded
};

// `text` is the script as UTF-8 (the caller converts from the ANSI code page), `path` names it in messages.
ScriptCheck CheckAvsScript(const std::string& text, const std::string& path, FileSystem& fs);

}  // namespace zir::emu
