// One line of the declaration format the method files, ProfileCfgAll\MVAll and the tray menu file share:
// "key;caption[;state] // hint", a leading "-" for a value row, "#" and a number for an interface level.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zir {

// One row of the parameter list the profile windows and the tray menu show.
struct MenuItm {
  std::string name;      // key or value name, as written (the "#" tags kept, the leading "-" removed)
  std::string caption;   // second field
  std::string state;     // "default" for the value in force, "true"/"false" for a switch, else empty
  std::string hint;      // the "//" comment
  uint8_t isValueRow = 0;
  uint8_t shown = 1;     // 0 when the "#" tags do not name the current interface
};

// The text before the first "#": the key or value as the declarations know it.
std::string StripInterfaceTag(std::string_view field);
// Lines without "#" are always shown; tagged ones when "#<interface>" occurs in the key (a plain substring
// test, so #1 also matches #12).
bool ShownForInterface(std::string_view key, int defInterface);

// One displayed row from one declaration line. The state is the line's third field; the windows replace
// it from the profile.
MenuItm ParseDeclarationLine(std::string_view line, int defInterface);

}  // namespace zir
