#include "common/ini_file.h"
#include "common/text.h"
#include "fuzz_target.h"

namespace zir {

// Holds for any input: a value written into any section reads back as written, and every other key keeps
// the value it had, after the file's bytes are parsed again.
ZIR_FUZZ_TARGET(ini_text) {
  const IniText before{std::string(input)};
  std::vector<std::string> sections = before.Sections();
  sections.push_back("main");
  for (const std::string& section : sections) {
    IniText after = before;
    after.Set(section, "Probe", "v 1");
    const IniText reread(after.Bytes());
    ZIR_FUZZ_CHECK(reread.Get(section, "Probe") == std::optional<std::string>("v 1"));
    for (const std::string& s : before.Sections())
      for (const std::string& k : before.Keys(s)) {
        if (EqualsNoCase(k, "Probe")) continue;  // the written key itself
        ZIR_FUZZ_CHECK(reread.Get(s, k) == before.Get(s, k));
      }
  }
}

}  // namespace zir
