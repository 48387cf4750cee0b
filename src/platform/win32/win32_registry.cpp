/*
 * Implements Registry with the wide Win32 registry calls. Each method opens its key for that one
 * call, with only the access it needs, and Key closes it. Read turns the stored bytes into a
 * RegValue carrying the same type number, and Write turns that back, so a value that is read can
 * be written again with its type.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace zir {

namespace {
HKEY RootKey(RegRoot r) {
  switch (r) {
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
  }
  // An out-of-range root falls back to the current user.
  return HKEY_CURRENT_USER;
}

struct Key {
  HKEY h = nullptr;
  // Closes the key on every return path; the handle stays null when the open fails.
  ~Key() { if (h) RegCloseKey(h); }
};
}  // namespace

bool Win32Registry::KeyExists(RegRoot root, const std::string& key) {
  Key k;
  return RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_READ, &k.h) == ERROR_SUCCESS;
}

std::optional<RegValue> Win32Registry::Read(RegRoot root, const std::string& key, const std::string& name) {
  Key k;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_QUERY_VALUE, &k.h) != ERROR_SUCCESS) return std::nullopt;
  std::wstring wname = Wide(name);
  DWORD type = 0, size = 0;
  // This first query passes no buffer and learns only the type and the size in bytes.
  if (RegQueryValueExW(k.h, wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  // Values over 16 MiB are refused rather than read.
  if (size > (1u << 24)) return std::nullopt;
  std::string data(size + 4, '\0');  // room for a missing terminator
  // If the value grew past the buffer between the two queries, this call fails and nothing is
  // returned.
  if (RegQueryValueExW(k.h, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  RegValue v;
  v.type = static_cast<RegType>(type);
  switch (type) {
    case REG_DWORD:
      // A DWORD stored in fewer than four bytes is treated as unreadable.
      if (size < 4) return std::nullopt;
      memcpy(&v.dword, data.data(), 4);
      break;
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      // The division into wide characters drops an odd trailing byte.
      std::wstring w(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
      if (type != REG_MULTI_SZ) {
        size_t z = w.find(L'\0');
        if (z != std::wstring::npos) w.resize(z);
      } else {
        while (!w.empty() && w.back() == L'\0') w.pop_back();  // parts stay joined by single '\0'
      }
      v.text = Narrow(w);
      break;
    }
    default:
      // Any other type, such as a 64-bit number, keeps its raw bytes and its own type number, even
      // when RegType has no name for it.
      v.type = type == REG_BINARY ? RegType::Binary : static_cast<RegType>(type);
      v.bytes = data;
  }
  return v;
}

bool Win32Registry::Write(RegRoot root, const std::string& key, const std::string& name, const RegValue& v) {
  Key k;
  // RegCreateKeyExW opens the key, or creates it along with any missing parents.
  if (RegCreateKeyExW(RootKey(root), Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k.h, nullptr) !=
      ERROR_SUCCESS)
    return false;
  std::wstring wname = Wide(name);
  LONG r;
  switch (v.type) {
    case RegType::Dword:
      r = RegSetValueExW(k.h, wname.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.dword), 4);
      break;
    case RegType::String:
    case RegType::ExpandString:
    case RegType::MultiString: {
      std::wstring w = Wide(v.text);
      w.push_back(L'\0');
      // One terminator ends a string, and a multi string gets a second one; for example, the text
      // a\0b is stored as a\0b\0\0.
      if (v.type == RegType::MultiString) w.push_back(L'\0');
      r = RegSetValueExW(k.h, wname.c_str(), 0, static_cast<DWORD>(v.type), reinterpret_cast<const BYTE*>(w.data()),
                         static_cast<DWORD>(w.size() * sizeof(wchar_t)));
      break;
    }
    default:
      // Binary, None and unnamed types write their bytes unchanged under their own type number.
      r = RegSetValueExW(k.h, wname.c_str(), 0, static_cast<DWORD>(v.type), reinterpret_cast<const BYTE*>(v.bytes.data()),
                         static_cast<DWORD>(v.bytes.size()));
  }
  return r == ERROR_SUCCESS;
}

bool Win32Registry::DeleteValue(RegRoot root, const std::string& key, const std::string& name) {
  Key k;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_SET_VALUE, &k.h) != ERROR_SUCCESS) return false;
  return RegDeleteValueW(k.h, Wide(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> Win32Registry::ValueNames(RegRoot root, const std::string& key) {
  std::vector<std::string> out;
  Key k;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_QUERY_VALUE, &k.h) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    // 16384 characters hold the longest value name the registry allows, plus its terminator.
    DWORD len = 16384;
    // The first failure, normally the end of the list, stops the enumeration.
    if (RegEnumValueW(k.h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.push_back(Narrow(std::wstring(name, len)));
  }
  return out;
}

std::vector<std::string> Win32Registry::SubkeyNames(RegRoot root, const std::string& key) {
  std::vector<std::string> out;
  Key k;
  if (RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &k.h) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // 256 characters hold the longest key name, 255 characters, plus its terminator.
    DWORD len = 256;
    if (RegEnumKeyExW(k.h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.push_back(Narrow(std::wstring(name, len)));
  }
  return out;
}

bool Win32Registry::DeleteKey(RegRoot root, const std::string& key) {
  return RegDeleteKeyW(RootKey(root), Wide(key).c_str()) == ERROR_SUCCESS;
}

}  // namespace zir
