/*
 * Loads a file's whole version resource into a buffer and queries it with VerQueryValueW. The
 * fixed root block gives the four version numbers, and the translation table gives the
 * string-table path for the product name.
 */
#include "platform/win32/version_resource.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/win32_text.h"

namespace zir {

namespace {

// The whole version resource of the file; empty when it has none or it cannot be read.
std::string VersionBlock(const std::string& path) {
  const std::wstring file = Wide(path);
  DWORD dummy = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &dummy);
  // A size of zero covers both a file with no version resource and one that cannot be opened.
  if (size == 0) return "";
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(file.c_str(), 0, size, &data[0])) return "";
  return data;
}

}  // namespace

std::vector<int> FileVersionNumbers(const std::string& path) {
  std::string data = VersionBlock(path);
  if (data.empty()) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(&data[0], L"\\", reinterpret_cast<void**>(&info), &len) || !info) return {};
  // Each DWORD holds two numbers, high word first. Example: MS 0x00020005 and LS 0x00000001 give
  // {2, 5, 0, 1}.
  return {static_cast<int>(HIWORD(info->dwFileVersionMS)), static_cast<int>(LOWORD(info->dwFileVersionMS)),
          static_cast<int>(HIWORD(info->dwFileVersionLS)), static_cast<int>(LOWORD(info->dwFileVersionLS))};
}

std::string FileProductName(const std::string& path) {
  std::string data = VersionBlock(path);
  if (data.empty()) return "";
  WORD* translation = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(&data[0], L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len) ||
      len < 2 * sizeof(WORD))
    return "";
  wchar_t query[64];
  // The first language and code-page pair is written as eight hex digits; for example, 0x0409 and
  // 0x04b0 give \StringFileInfo\040904b0\ProductName.
  swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", translation[0], translation[1]);
  wchar_t* name = nullptr;
  if (!VerQueryValueW(&data[0], query, reinterpret_cast<void**>(&name), &len) || !name || len == 0) return "";
  return Narrow(std::wstring(name, wcsnlen(name, len)));
}

}  // namespace zir
