// Appends one line to "<its own path>.args.txt": its command line as the system passed it, then a tab and
// its working folder, in UTF-8. It opens no window and ends at once.
#include <windows.h>

#include <string>

namespace {
std::string Utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string s(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  return s;
}
}  // namespace

int wmain() {
  wchar_t self[MAX_PATH * 2] = {};
  if (!GetModuleFileNameW(nullptr, self, MAX_PATH * 2)) return 1;
  wchar_t folder[MAX_PATH * 2] = {};
  GetCurrentDirectoryW(MAX_PATH * 2, folder);
  const std::string line = Utf8(GetCommandLineW()) + "\t" + Utf8(folder) + "\r\n";
  const std::wstring out = std::wstring(self) + L".args.txt";
  HANDLE f = CreateFileW(out.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(f);
  return 0;
}
