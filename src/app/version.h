#pragma once
#include <string>
#include <vector>

namespace zir {

// The executable's file version: "3.1.7.71" gives the manager version text "3.1.7" and the build "71";
// trailing ".0" groups of the first three are dropped (3.0.0 -> "3", 3.1.0 -> "3.1").
struct VersionTexts {
  std::string manager;   // for the log and the About window
  std::string build;     // the numbers after the first three, dot-separated
  int major = 0, minor = 0;
};
VersionTexts MakeVersionTexts(const std::vector<int>& numbers);

// The settings root's folder name for a version: "ZIR 3.1".
std::string SettingsRootName(const VersionTexts& v);

}  // namespace zir
