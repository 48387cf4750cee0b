/*
 * Win32 helpers for setting up ffdshow. One reads the four version numbers from a file's fixed
 * version resource, and the other starts a command line, lets a caller-supplied pumped wait run,
 * and then terminates the process.
 */
#include <windows.h>

#include "filterchain/win32/ffdshow_win32.h"
#include "platform/win32/win32_text.h"

namespace zir {

std::vector<int> FileVersionNumbers(const std::string& path) {
  const std::wstring file = Wide(path);
  DWORD dummy = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &dummy);
  // A size of 0 means the file has no version resource or cannot be read. The result is then an
  // empty vector.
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

void RunAndEnd(const std::string& commandLine, int waitMs, const std::function<void(int ms)>& wait) {
  // CreateProcessW may write into the command buffer, so the wide copy is passed through a mutable
  // pointer.
  std::wstring cmd = Wide(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // If the process could not be started there is nothing to wait for or close.
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  if (wait) wait(waitMs);
  // The process is terminated whether or not it ended by itself during the wait. When `wait` is
  // empty it is terminated at once.
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace zir
