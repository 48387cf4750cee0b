#include "profiles/declarations.h"

#include "common/text.h"

namespace zir {

namespace {

// The key or value of a declaration line: the first field without its "#" tag. Blanks around it are
// dropped, as the profile files drop them around their keys and values; otherwise a declared "ExAlgo "
// would never match a stored ExAlgo.
std::string DeclaredName(std::string_view line) {
  std::string_view name = line.substr(0, line.find(';'));
  return Trim(name.substr(0, name.find('#')));
}

// Calls f with each line (CR LF, LF or CR ends one) without copying the text: a declaration file may be
// damaged and many megabytes long, and reading it must cost no more than its size.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    f(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// Blank lines and lines holding only a "//" comment declare nothing; taken as parameters they would
// write a nameless key into every profile.
bool DeclaresNothing(const std::string& name) { return name.empty() || StartsWith(name, "//"); }

}  // namespace

void LoadDeclarations(std::string_view text, bool append, std::vector<Parametr>& table) {
  bool parameterSection = append;
  if (!append) {
    table.clear();
    table.push_back(Parametr{"ExMethod", "", {}});
  }
  ForEachLine(text, [&](std::string_view line) {
    if (!line.empty() && line[0] == '-') {
      if (line == "---") {
        parameterSection = true;
        return;
      }
      // A value line belongs to the parameter declared last; before any parameter there is none to add
      // it to (a value line in the header or at the top of MVAll) and it is skipped.
      std::string value = DeclaredName(line.substr(1));
      if (table.empty()) return;
      Parametr& last = table.back();
      if (line.find(";default") != std::string_view::npos) {
        last.defaultValue = value;
        last.allowedValues.push_back(std::move(value));
      } else if (!value.empty()) {
        last.allowedValues.push_back(std::move(value));
      }
    } else if (!parameterSection) {
      std::string value = DeclaredName(line);
      if (DeclaresNothing(value)) return;
      table[0].defaultValue = value;
      table[0].allowedValues.push_back(std::move(value));
    } else {
      Parametr p;
      p.key = DeclaredName(line);
      if (DeclaresNothing(p.key)) return;
      size_t first = line.find(';');
      size_t second = first == std::string_view::npos ? std::string_view::npos : line.find(';', first + 1);
      if (second != std::string_view::npos && second + 1 < line.size()) {
        p.allowedValues = {"0", "1"};
        p.defaultValue = line.substr(second + 1).find("false") != std::string_view::npos ? "0" : "1";
      }
      table.push_back(std::move(p));
    }
  });
}

const Parametr* FindParametr(const std::vector<Parametr>& table, std::string_view key) {
  for (const Parametr& p : table)
    if (p.key == key) return &p;
  return nullptr;
}

}  // namespace zir
