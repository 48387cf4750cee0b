/*
 * Typed shortcuts over the virtual Read and Write: each read returns nullopt when the value is
 * missing or has another type, and each write fills one RegValue and passes it to Write, which
 * creates the key when it is missing.
 */
#include "platform/registry.h"

namespace zir {

std::optional<uint32_t> Registry::ReadDword(RegRoot root, const std::string& key, const std::string& name) {
  auto v = Read(root, key, name);
  if (!v || v->type != RegType::Dword) return std::nullopt;
  return v->dword;
}

std::optional<std::string> Registry::ReadString(RegRoot root, const std::string& key, const std::string& name) {
  auto v = Read(root, key, name);
  // Expand and multi strings also count as text; a multi string comes back with its parts joined
  // by '\0'.
  if (!v || (v->type != RegType::String && v->type != RegType::ExpandString && v->type != RegType::MultiString))
    return std::nullopt;
  return v->text;
}

bool Registry::WriteDword(RegRoot root, const std::string& key, const std::string& name, uint32_t d) {
  RegValue v;
  v.type = RegType::Dword;
  v.dword = d;
  return Write(root, key, name, v);
}

bool Registry::WriteString(RegRoot root, const std::string& key, const std::string& name, const std::string& s) {
  RegValue v;
  v.type = RegType::String;
  v.text = s;
  return Write(root, key, name, v);
}

}  // namespace zir
