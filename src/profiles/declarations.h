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

#include "common/declaration_line.h"

namespace zir {

// One declared parameter: its allowed values in file order and its default (empty when no line gives one).
struct Parametr {
  std::string key;
  std::string defaultValue;
  std::vector<std::string> allowedValues;
};

// Fills `table` from the text of one declaration file. Without `append` the table is emptied first and
// gets ExMethod as its entry 0, and the lines before "---" declare ExMethod's values; with `append` every
// line that does not start with "-" declares a parameter.
void LoadDeclarations(std::string_view text, bool append, std::vector<Parametr>& table);

// The declaration of `key` (exact match on the tag-free key), or null.
const Parametr* FindParametr(const std::vector<Parametr>& table, std::string_view key);

}  // namespace zir
