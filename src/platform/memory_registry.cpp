/*
 * Models the registry as maps keyed by root and normalised key path, where each key holds its
 * values under normalised names beside the names as written. Writing a value creates its key and
 * every parent. spelling_ keeps each key's first spelling so SubkeyNames can return names as
 * written.
 */
#include "platform/memory_registry.h"

#include "common/text.h"

namespace zir {

// Unlike the file system's key, forward slashes are not turned into backslashes.
std::string MemoryRegistry::Norm(const std::string& s) {
  std::string k = ToLowerUtf8(s);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k;
}

bool MemoryRegistry::KeyExists(RegRoot root, const std::string& key) {
  return keys_.count({static_cast<int>(root), Norm(key)}) > 0;
}

std::optional<RegValue> MemoryRegistry::Read(RegRoot root, const std::string& key, const std::string& name) {
  auto it = keys_.find({static_cast<int>(root), Norm(key)});
  if (it == keys_.end()) return std::nullopt;
  auto v = it->second.find(Norm(name));
  if (v == it->second.end()) return std::nullopt;
  return v->second.second;
}

// Always succeeds; the value name is stored as given this time, replacing an earlier spelling.
bool MemoryRegistry::Write(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) {
  AddKey(root, key);
  keys_[{static_cast<int>(root), Norm(key)}][Norm(name)] = {name, value};
  return true;
}

bool MemoryRegistry::DeleteValue(RegRoot root, const std::string& key, const std::string& name) {
  auto it = keys_.find({static_cast<int>(root), Norm(key)});
  if (it == keys_.end()) return false;
  return it->second.erase(Norm(name)) > 0;
}

// Names come back as written, in the order of their lower-case forms.
std::vector<std::string> MemoryRegistry::ValueNames(RegRoot root, const std::string& key) {
  std::vector<std::string> out;
  auto it = keys_.find({static_cast<int>(root), Norm(key)});
  if (it == keys_.end()) return out;
  for (auto& [k, v] : it->second) out.push_back(v.first);
  return out;
}

void MemoryRegistry::AddKey(RegRoot root, const std::string& key) {
  // Every parent exists too, as in the registry.
  std::string k = key;
  while (!k.empty() && k.back() == '\\') k.pop_back();
  // For "Software\Zir\Manager" this adds "Software", "Software\Zir" and "Software\Zir\Manager".
  // The first search starts at position 1, so a leading backslash does not yield an empty part.
  for (size_t end = 0; end != std::string::npos;) {
    end = k.find('\\', end + 1);
    std::string part = k.substr(0, end);
    keys_[{static_cast<int>(root), Norm(part)}];
    spelling_.emplace(std::make_pair(static_cast<int>(root), Norm(part)), part);
  }
}

std::vector<std::string> MemoryRegistry::SubkeyNames(RegRoot root, const std::string& key) {
  std::vector<std::string> out;
  std::string parent = Norm(key) + "\\";
  for (auto& [id, spelled] : spelling_) {
    if (id.first != static_cast<int>(root) || id.second.size() <= parent.size()) continue;
    if (id.second.compare(0, parent.size(), parent) != 0) continue;
    if (id.second.find('\\', parent.size()) != std::string::npos) continue;
    // The tail is cut from the first spelling by the length of the normalised tail, so the child
    // keeps the case it was first written in.
    out.push_back(spelled.substr(spelled.size() - (id.second.size() - parent.size())));
  }
  return out;
}

bool MemoryRegistry::DeleteKey(RegRoot root, const std::string& key) {
  // A key with subkeys is refused; its values are removed with it.
  if (!KeyExists(root, key) || !SubkeyNames(root, key).empty()) return false;
  keys_.erase({static_cast<int>(root), Norm(key)});
  spelling_.erase({static_cast<int>(root), Norm(key)});
  return true;
}

}  // namespace zir
