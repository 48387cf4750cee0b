#include "platform/win32/version_resource.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace zir {

std::vector<int> FileVersionNumbers(const std::string& path) {
  const std::wstring file = Wide(path);
  DWORD dummy = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &dummy);
  if (size == 0) return {};
  std::string data(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoW(file.c_str(), 0, size, &data[0]) ||
      !VerQueryValueW(&data[0], L"\\", reinterpret_cast<void**>(&info), &len) || !info)
    return {};
  return {static_cast<int>(HIWORD(info->dwFileVersionMS)), static_cast<int>(LOWORD(info->dwFileVersionMS)),
          static_cast<int>(HIWORD(info->dwFileVersionLS)), static_cast<int>(LOWORD(info->dwFileVersionLS))};
}

}  // namespace zir
