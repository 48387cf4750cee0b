/*
 * Declares the in-memory registry the tests use. AddKey is public so a test can create an empty
 * key together with all its parents.
 */
#pragma once
#include <map>
#include <string>
#include <tuple>

#include "platform/registry.h"

namespace zir {

// In-memory registry for unit tests; key paths compare without regard to case.
class MemoryRegistry : public Registry {
 public:
  bool KeyExists(RegRoot root, const std::string& key) override;
  std::optional<RegValue> Read(RegRoot root, const std::string& key, const std::string& name) override;
  bool Write(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) override;
  bool DeleteValue(RegRoot root, const std::string& key, const std::string& name) override;
  std::vector<std::string> ValueNames(RegRoot root, const std::string& key) override;
  std::vector<std::string> SubkeyNames(RegRoot root, const std::string& key) override;
  bool DeleteKey(RegRoot root, const std::string& key) override;
  void AddKey(RegRoot root, const std::string& key);
 private:
  static std::string Norm(const std::string& s);
  // Maps (root, normalised key path) to a map from each normalised value name to the name as
  // written and its value.
  std::map<std::pair<int, std::string>, std::map<std::string, std::pair<std::string, RegValue>>> keys_;
  std::map<std::pair<int, std::string>, std::string> spelling_;  // a key's name as first written
};

}  // namespace zir
