/*
 * Turns the executable's file-version numbers into the manager text, the build text and the major
 * and minor numbers; the settings root name is built from the last two.
 */
#include "app/version.h"

namespace zir {

VersionTexts MakeVersionTexts(const std::vector<int>& n) {
  VersionTexts v;
  std::string text;
  for (size_t i = 0; i < 3; ++i) {
    if (i) text += ".";
    // Missing groups count as 0.
    text += std::to_string(i < n.size() ? n[i] : 0);
  }
  // Drops trailing ".0" groups one at a time: "3.0.0" becomes "3.0", then "3".
  while (text.size() > 1 && text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0)
    text.erase(text.size() - 2);
  v.manager = text;
  // Groups after the third; empty when there are three or fewer.
  for (size_t i = 3; i < n.size(); ++i) {
    if (i > 3) v.build += ".";
    v.build += std::to_string(n[i]);
  }
  v.major = n.size() > 0 ? n[0] : 0;
  v.minor = n.size() > 1 ? n[1] : 0;
  return v;
}

std::string SettingsRootName(const VersionTexts& v) {
  return "ZIR " + std::to_string(v.major) + "." + std::to_string(v.minor);
}

}  // namespace zir
