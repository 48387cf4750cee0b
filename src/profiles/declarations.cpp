#include "profiles/declarations.h"

#include "common/text.h"

namespace zir {

namespace {

std::string FirstField(std::string_view line) {
  size_t semi = line.find(';');
  return std::string(line.substr(0, semi));
}

// The key or value of a declaration line. Blanks around it are dropped, as the profile files drop them
// around their keys and values; otherwise a declared "ExAlgo " would never match a stored ExAlgo.
std::string DeclaredName(std::string_view line) { return Trim(StripInterfaceTag(FirstField(line))); }

// Blank lines and lines holding only a "//" comment declare nothing; taken as parameters they would
// write a nameless key into every profile.
bool DeclaresNothing(const std::string& name) { return name.empty() || StartsWith(name, "//"); }

}  // namespace

std::string StripInterfaceTag(std::string_view field) {
  return std::string(field.substr(0, field.find('#')));
}

bool ShownForInterface(std::string_view key, int defInterface) {
  if (key.find('#') == std::string_view::npos) return true;
  return key.find("#" + std::to_string(defInterface)) != std::string_view::npos;
}

void LoadDeclarations(std::string_view text, bool append, std::vector<Parametr>& table) {
  bool parameterSection = append;
  if (!append) {
    table.clear();
    table.push_back(Parametr{"ExMethod", "", {}});
  }
  for (const std::string& line : SplitLines(text)) {
    if (!line.empty() && line[0] == '-') {
      if (line == "---") {
        parameterSection = true;
        continue;
      }
      // A value line belongs to the parameter declared last; before any parameter there is none to add
      // it to (a value line in the header or at the top of MVAll) and it is skipped.
      std::string value = DeclaredName(std::string_view(line).substr(1));
      if (table.empty()) continue;
      Parametr& last = table.back();
      if (line.find(";default") != std::string::npos) {
        last.defaultValue = value;
        last.allowedValues.push_back(value);
      } else if (!value.empty()) {
        last.allowedValues.push_back(value);
      }
    } else if (!parameterSection) {
      std::string value = DeclaredName(line);
      if (DeclaresNothing(value)) continue;
      table[0].defaultValue = value;
      table[0].allowedValues.push_back(value);
    } else {
      Parametr p;
      p.key = DeclaredName(line);
      if (DeclaresNothing(p.key)) continue;
      size_t first = line.find(';');
      size_t second = first == std::string::npos ? std::string::npos : line.find(';', first + 1);
      if (second != std::string::npos && second + 1 < line.size()) {
        std::string rest = line.substr(second + 1);
        p.allowedValues = {"0", "1"};
        p.defaultValue = rest.find("false") != std::string::npos ? "0" : "1";
      }
      table.push_back(std::move(p));
    }
  }
}

const Parametr* FindParametr(const std::vector<Parametr>& table, std::string_view key) {
  for (const Parametr& p : table)
    if (p.key == key) return &p;
  return nullptr;
}

MenuItm ParseDeclarationLine(std::string_view line, int defInterface) {
  MenuItm item;
  std::string_view body = line;
  size_t comment = line.find("//");
  if (comment != std::string_view::npos) {
    item.hint = Trim(line.substr(comment + 2));
    body = line.substr(0, comment);
  }
  std::vector<std::string> fields = Split(body, ';');
  std::string key = Trim(fields[0]);
  if (!key.empty() && key[0] == '-' && key != "---") {
    item.isValueRow = 1;
    key = key.substr(1);
  }
  item.name = key;
  if (fields.size() > 1) item.caption = Trim(fields[1]);
  if (fields.size() > 2) item.state = Trim(fields[2]);
  item.shown = ShownForInterface(key, defInterface) ? 1 : 0;
  return item;
}

}  // namespace zir
