/*
 * Windows implementation of the start-up host. It holds a named mutex so only one copy runs,
 * reports facts about the running executable, fetches shell folders in ANSI, wide and short forms,
 * launches files and links through the shell, and reads priority, screen resolution and the
 * command line. Each executable fact calls ExePath again rather than caching it.
 */
#include "sequences/win32/startup_host.h"

#include <shellapi.h>
#include <shlobj.h>

#include "common/codepage.h"
#include "platform/filesystem.h"
#include "platform/win32/version_resource.h"
#include "platform/win32/win32_text.h"

namespace zir {

Win32StartupHost::~Win32StartupHost() {
  if (mutex_) CloseHandle(mutex_);
}

bool Win32StartupHost::AcquireSingleInstance() {
  // The second argument TRUE asks for ownership at creation. When the name already exists, another
  // copy holds it, so this handle is closed and cleared, and the destructor has nothing to close.
  // A failed create also returns false.
  mutex_ = CreateMutexW(nullptr, TRUE, L"ZIRMgr");
  if (mutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex_);
    mutex_ = nullptr;
    return false;
  }
  return mutex_ != nullptr;
}

std::string Win32StartupHost::ExePath() {
  // 32768 wide characters is the longest extended-length path. GetModuleFileNameW returns the
  // length without the terminator, so resizing to n drops the unused zeros. A failure returns 0
  // and leaves an empty path.
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return Narrow(buf);
}

std::string Win32StartupHost::ProgramFolder() { return WithSlash(ParentDir(ExePath())); }
std::string Win32StartupHost::ExeBaseName() { return BaseNameOf(ExePath()); }

std::vector<int> Win32StartupHost::FileVersion() {
  std::vector<int> v = FileVersionNumbers(ExePath());
  return v.empty() ? std::vector<int>{0, 0, 0, 0} : v;
}

std::string Win32StartupHost::ExeDateText() {
  WIN32_FILE_ATTRIBUTE_DATA d;
  SYSTEMTIME utc, local;
  // Returns an empty text when the executable's attributes cannot be read.
  if (!GetFileAttributesExW(Wide(ExePath()).c_str(), GetFileExInfoStandard, &d)) return "";
  FileTimeToSystemTime(&d.ftLastWriteTime, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  // Starts as "/", and GetLocaleInfoW replaces it with the user's date separator. The 8 characters
  // include the terminator.
  wchar_t sep[8] = L"/";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, sep, 8);
  wchar_t buf[64];
  // The order is day, month, then the year modulo 100, each padded to two digits.
  swprintf(buf, 64, L"%02u%ls%02u%ls%02u", local.wDay, sep, local.wMonth, sep, local.wYear % 100);
  return Narrow(buf);
}

namespace {
std::string ShellFolderWide(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  // Returns an empty text when the shell call fails.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return Narrow(path);
}

// The folder as an 8-bit program sees it: letters outside the ANSI code page come back as '?'.
std::string ShellFolderAnsi(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return AnsiToUtf8(path);
}

// The first call with no buffer asks for the needed size, terminator included. The second returns
// the length without it, hence the resize. When there is no short form, such as for a path that
// does not exist, the input comes back unchanged.
std::string ShortForm(const std::string& path) {
  std::wstring w = Wide(path);
  DWORD n = GetShortPathNameW(w.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring s(n, L'\0');
  n = GetShortPathNameW(w.c_str(), &s[0], n);
  s.resize(n);
  return Narrow(s);
}

StartupHost::Folder MakeFolder(int csidl) {
  StartupHost::Folder f;
  f.ansi = ShellFolderAnsi(csidl);
  f.wide = ShellFolderWide(csidl);
  // The short form is built from the wide spelling, so letters lost in the ANSI form do not affect
  // it.
  f.shortForm = ShortForm(f.wide);
  return f;
}
}  // namespace

std::string Win32StartupHost::ProgramFilesFolder() { return ShellFolderWide(CSIDL_PROGRAM_FILES); }
StartupHost::Folder Win32StartupHost::AppDataBase(bool roaming) {
  // roaming selects the user's roaming AppData; otherwise it is the all-users application data
  // folder.
  return MakeFolder(roaming ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA);
}
StartupHost::Folder Win32StartupHost::DocumentsFolder() { return MakeFolder(CSIDL_PERSONAL); }

void Win32StartupHost::SetCurrentFolder(const std::string& path) { SetCurrentDirectoryW(Wide(path).c_str()); }

void Win32StartupHost::OpenInNotepad(const std::string& path) {
  // The quotes keep a path with blanks together as one argument for Notepad.
  std::wstring args = L"\"" + Wide(path) + L"\"";
  ShellExecuteW(nullptr, L"open", L"notepad", args.c_str(), nullptr, SW_SHOWNORMAL);
}

void Win32StartupHost::OpenUrl(const std::string& url) {
  // Opening a URL with the "open" verb hands it to whatever handler the shell has for it.
  ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32StartupHost::SetHighPriority() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }

int Win32StartupHost::ScreenPixelsPerInch() {
  HDC dc = GetDC(nullptr);
  int ppi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return ppi;
}

std::vector<std::string> Win32StartupHost::Arguments() {
  std::vector<std::string> out;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Index 0 is the program itself and is skipped. When parsing fails, argv is null and the result
  // is empty.
  for (int i = 1; argv && i < argc; ++i) out.push_back(Narrow(argv[i]));
  if (argv) LocalFree(argv);
  return out;
}

}  // namespace zir
