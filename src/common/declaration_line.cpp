/*
 * Splits one declaration line into a displayed row: the hint after "//", then the ';'-separated
 * key, caption and state, with the interface test on the key.
 */
#include "common/declaration_line.h"

#include "common/text.h"

namespace zir {

std::string StripInterfaceTag(std::string_view field) {
  return std::string(field.substr(0, field.find('#')));
}

bool ShownForInterface(std::string_view key, int defInterface) {
  if (key.find('#') == std::string_view::npos) return true;
  return key.find("#" + std::to_string(defInterface)) != std::string_view::npos;
}

MenuItm ParseDeclarationLine(std::string_view line, int defInterface) {
  MenuItm item;
  std::string_view body = line;
  // The first "//" ends the fields, so a ';' in the hint never splits them.
  size_t comment = line.find("//");
  if (comment != std::string_view::npos) {
    item.hint = Trim(line.substr(comment + 2));
    body = line.substr(0, comment);
  }
  std::vector<std::string> fields = Split(body, ';');
  std::string key = Trim(fields[0]);
  // A leading '-' marks a value row except on the "---" separator: "-720#2;HD" gives name "720#2",
  // shown when defInterface is 2.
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
