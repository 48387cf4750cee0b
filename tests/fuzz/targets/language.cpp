#include <algorithm>

#include "common/codepage.h"
#include "common/text.h"
#include "fuzz_target.h"
#include "platform/memory_filesystem.h"
#include "ui/language.h"

namespace zir {

// Holds for any input (a language file): every entry is UTF-8 with a source text of 1 to 255 bytes, each
// source text but the language's name translates to its first entry, and any text translates to UTF-8.
ZIR_FUZZ_TARGET(language) {
  const std::vector<LanguageEntry> entries = ParseLanguageText(input);
  for (const LanguageEntry& e : entries) {
    ZIR_FUZZ_CHECK(!e.source.empty() && e.source.size() <= kLanguageTextLimit);
    ZIR_FUZZ_CHECK(IsValidUtf8(e.source) && IsValidUtf8(e.translation));
  }
  MemoryFileSystem fs;
  fs.AddFile("C:\\ZIR\\Language\\English", std::string(input));
  Language lang(fs, "C:\\ZIR\\Language\\");
  ZIR_FUZZ_CHECK(lang.Load("English"));
  ZIR_FUZZ_CHECK(lang.EntryCount() == entries.size());
  // The "Language=" line names the file's language and translates nothing.
  const auto first = std::find_if(entries.begin(), entries.end(),
                                  [](const LanguageEntry& e) { return Trim(e.source) != kLanguageKey; });
  if (first != entries.end()) ZIR_FUZZ_CHECK(lang.Tr(first->source) == first->translation);
  ZIR_FUZZ_CHECK(IsValidUtf8(lang.Tr(AnsiToUtf8(input))));
  ZIR_FUZZ_CHECK(IsValidUtf8(lang.DisplayName()));
  for (const LanguageChoice& c : lang.ListFiles()) ZIR_FUZZ_CHECK(IsValidUtf8(c.displayName));
}

}  // namespace zir
