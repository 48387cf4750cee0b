#include "common/text.h"
#include "fuzz_target.h"
#include "profiles/declarations.h"

namespace zir {

// Holds for any input: a method file gives ExMethod as entry 0, every parameter has a name and a default
// that is empty or one of its values, and ProfileCfgAll\MVAll appended to it keeps what was there; every
// line gives a menu row without line breaks.
ZIR_FUZZ_TARGET(declarations) {
  const std::vector<std::string> files = fuzz::SplitParts(input, 2);
  std::vector<Parametr> table;
  LoadDeclarations(files[0], false, table);
  ZIR_FUZZ_CHECK(!table.empty() && table[0].key == "ExMethod");
  const size_t ownCount = table.size();
  LoadDeclarations(files[1], true, table);
  ZIR_FUZZ_CHECK(table.size() >= ownCount && table[0].key == "ExMethod");
  for (size_t i = 0; i < table.size(); ++i) {
    const Parametr& p = table[i];
    ZIR_FUZZ_CHECK(!p.key.empty() && p.key == Trim(p.key));
    bool declared = p.defaultValue.empty();
    for (const std::string& v : p.allowedValues) declared = declared || v == p.defaultValue;
    ZIR_FUZZ_CHECK(declared);
    ZIR_FUZZ_CHECK(FindParametr(table, p.key) != nullptr);
  }
  for (const std::string& file : files)
    for (const std::string& line : SplitLines(file)) {
      const MenuItm row = ParseDeclarationLine(line, static_cast<int>(line.size() % 4));
      ZIR_FUZZ_CHECK(row.name.find_first_of("\r\n") == std::string::npos);
      ZIR_FUZZ_CHECK(row.shown <= 1 && row.isValueRow <= 1);
    }
}

}  // namespace zir
