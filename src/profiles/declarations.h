// Declarations of profile parameters: the method files in ProfileCfg\ and ProfileCfgAll\MVAll.
//
// A declaration line is "key;caption[;state] // hint". A line starting with "-" (but not the line "---")
// adds a value to the parameter declared last; in a method file the lines before "---" list the values of
// ExMethod. A "#" and a number after a key or value tie the line to an interface level. The same line
// format drives the tray menu file, so the row parser below is shared with it.
//
// All texts here are UTF-8; the files are single-byte ANSI text and are converted by the caller.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zir {

// One declared parameter: its allowed values in file order and its default (empty when no line gives one).
struct Parametr {
  std::string key;
  std::string defaultValue;
  std::vector<std::string> allowedValues;
};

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

// Fills `table` from the text of one declaration file. Without `append` the table is emptied first and
// gets ExMethod as its entry 0, and the lines before "---" declare ExMethod's values; with `append` every
// line that does not start with "-" declares a parameter.
void LoadDeclarations(std::string_view text, bool append, std::vector<Parametr>& table);

// The declaration of `key` (exact match on the tag-free key), or null.
const Parametr* FindParametr(const std::vector<Parametr>& table, std::string_view key);

// One displayed row from one declaration line. The state is the line's third field; the windows replace
// it from the profile.
MenuItm ParseDeclarationLine(std::string_view line, int defInterface);

}  // namespace zir
