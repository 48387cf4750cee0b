#pragma once
#include <string>

namespace zir {

// Where things live. Every path ends with a backslash.
struct Folders {
  std::string program;       // folder of ZIRMgr.exe
  std::string settingsRoot;  // <base>\ZIR <major>.<minor>\ (with the backslash)
  std::string Settings() const { return settingsRoot + "Settings\\"; }
  std::string Profiles() const { return settingsRoot + "Profiles\\"; }
  std::string Avs() const { return settingsRoot + "AVS\\"; }
  std::string Logs() const { return settingsRoot + "Logs\\"; }
  std::string Temp() const { return settingsRoot + "temp\\"; }
  std::string Resources() const { return program + "Resources\\"; }
  std::string ProfileCfg() const { return program + "ProfileCfg\\"; }
  std::string Language() const { return program + "Language\\"; }
};

}  // namespace zir
