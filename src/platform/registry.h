// Registry access for the keys the manager reads and writes. Value types are kept as they are found, so a
// value that is saved and restored comes back with its own type.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zir {

enum class RegRoot { LocalMachine, CurrentUser, ClassesRoot };
enum class RegType { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7 };

struct RegValue {
  RegType type = RegType::None;
  std::string text;                  // String/ExpandString (UTF-8); MultiString: parts joined by '\0'
  uint32_t dword = 0;                // Dword
  std::string bytes;                 // Binary
};

class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool KeyExists(RegRoot root, const std::string& key) = 0;
  virtual std::optional<RegValue> Read(RegRoot root, const std::string& key, const std::string& name) = 0;
  // Creates the key when missing.
  virtual bool Write(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) = 0;
  virtual bool DeleteValue(RegRoot root, const std::string& key, const std::string& name) = 0;
  virtual std::vector<std::string> ValueNames(RegRoot root, const std::string& key) = 0;
  // The names of the key's direct subkeys, in the registry's order (callers sort when order matters).
  virtual std::vector<std::string> SubkeyNames(RegRoot root, const std::string& key) = 0;
  // Deletes a key that has no subkeys; false when it is missing or still has subkeys.
  virtual bool DeleteKey(RegRoot root, const std::string& key) = 0;

  // Conveniences over Read/Write.
  std::optional<uint32_t> ReadDword(RegRoot root, const std::string& key, const std::string& name);
  std::optional<std::string> ReadString(RegRoot root, const std::string& key, const std::string& name);
  bool WriteDword(RegRoot root, const std::string& key, const std::string& name, uint32_t v);
  bool WriteString(RegRoot root, const std::string& key, const std::string& name, const std::string& v);
};

}  // namespace zir
