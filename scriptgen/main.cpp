// zirgen.exe: the Windows entry of the script generator. The "play" and "encode" commands run it from
// the program folder's Utilities\ with their argument list; its one error line goes to standard error,
// which the manager keeps in Logs\WSFError.txt and reads in the OEM code page.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_text.h"
#include "scriptgen/script_gen.h"

namespace {

void ErrorLine(const std::string& utf8) {
  const std::wstring w = zir::Wide("zirgen: " + utf8 + "\r\n");
  const UINT oem = GetOEMCP();
  const int n = WideCharToMultiByte(oem, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(oem, 0, w.c_str(), static_cast<int>(w.size()), &bytes[0], n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The program folder: the parent of Utilities\ when the generator lies there, else its own folder.
std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string dir = zir::ParentDir(zir::Narrow(path));
  if (zir::EqualsNoCase(zir::FileNameOf(dir), "Utilities")) dir = zir::ParentDir(dir);
  return zir::WithSlash(dir);
}

}  // namespace

int main() {
  zir::InstallAnsiCodePage();
  // Wide arguments: the settings root may hold letters that the narrow command line loses.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; argv && i < argc; ++i) args.push_back(zir::Narrow(argv[i]));
  if (argv) LocalFree(argv);

  zir::gen::Request request;
  std::string error;
  if (!zir::gen::ParseRequest(args, request, error)) {
    ErrorLine(error);
    return 2;
  }
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  zir::Win32FileSystem fs;
  const auto r = zir::gen::Generate(fs, request, ProgramFolder(), static_cast<int>(si.dwNumberOfProcessors & 0xFF));
  if (!r.ok) {
    ErrorLine(r.error);
    return 1;
  }
  // Not a fault: the script plays, only not interpolated. Standard output, which no one reads as an error.
  if (!r.note.empty()) std::printf("zirgen: played 1:1: %s\n", r.note.c_str());
  return 0;
}
