/*
 * Declares the Win32 implementation of the Registry interface. Each operation names a root and a
 * key path, and value operations also take a value name.
 */
#pragma once
#include "platform/registry.h"

namespace zir {

class Win32Registry : public Registry {
 public:
  bool KeyExists(RegRoot root, const std::string& key) override;
  // The result is an optional, so callers check it before use.
  std::optional<RegValue> Read(RegRoot root, const std::string& key, const std::string& name) override;
  bool Write(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) override;
  bool DeleteValue(RegRoot root, const std::string& key, const std::string& name) override;
  std::vector<std::string> ValueNames(RegRoot root, const std::string& key) override;
  std::vector<std::string> SubkeyNames(RegRoot root, const std::string& key) override;
  bool DeleteKey(RegRoot root, const std::string& key) override;
};

}  // namespace zir
