// The standard argument list of the program folder's ZIRMgr command, shared by "play" and "encode": the
// settings root in double quotes, the AviSynth flavour and the player's bitness.
#pragma once
#include <string>

namespace zir {

// "<command> \"<settings root>\" avs|avs+ x86|x64"
inline std::string ManagerCommandArguments(const std::string& command, const std::string& settingsRoot,
                                           bool avisynthPlus, bool x64) {
  return command + " \"" + settingsRoot + "\" " + (avisynthPlus ? "avs+ " : "avs ") + (x64 ? "x64" : "x86");
}

}  // namespace zir
