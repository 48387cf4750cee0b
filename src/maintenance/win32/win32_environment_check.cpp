/*
 * Gathers version and location facts about the playback modules on this machine and writes them to
 * the log. Check collects the ffdshow, system avisynth.dll, plugin and rizevedu.exe versions, logs
 * them and removes the executable's open-with entry; it keeps the RIZevedu findings for the update
 * check. CheckAvisynthLocation loads the first avisynth.dll the player would find. AvisynthText
 * records whether that DLL is the plus edition, so AvisynthPlus reports the DLL described last.
 * Autorun, InstallFolder and VideoExtensionMasks pass straight to registry helpers.
 */
#include "maintenance/win32/win32_environment_check.h"

#include <windows.h>

#include "common/text.h"
#include "maintenance/environment.h"
#include "platform/win32/version_resource.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {

std::string SystemFolder() {
  wchar_t dir[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // GetSystemDirectoryW returns 0 on failure and the size it needs when MAX_PATH is too small, so
  // both cases give an empty folder.
  return n > 0 && n < MAX_PATH ? Narrow(dir) : "";
}

std::string FileName(const std::string& path) {
  // Either separator counts: "C:\\a/b.exe" gives "b.exe", and a path with neither comes back
  // whole.
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Win32EnvironmentCheck::Win32EnvironmentCheck(Registry& reg, FileSystem& fs, Log& log, const Translator& tr,
                                             const AppState& state, std::string exePath)
    : reg_(reg), fs_(fs), log_(log), tr_(tr), state_(state), exePath_(std::move(exePath)) {}

std::string Win32EnvironmentCheck::AvisynthText(const std::string& path) {
  // Each call overwrites avisynthPlus_, so a later CheckAvisynthLocation replaces what Check
  // found.
  AvisynthDescription d = DescribeAvisynth(FileProductName(path), FileVersionText(FileVersionNumbers(path)));
  avisynthPlus_ = d.plus;
  std::string bytes;
  fs_.ReadFile(path, bytes);
  // The CRC covers the file's bytes and is matched against the versions listed in the app state.
  return d.text + " " + AvisynthCrcText(CrcHex(Crc32(bytes.data(), bytes.size())), state_.avisynthVersions);
}

void Win32EnvironmentCheck::Check() {
  const std::string program = WithSlash(state_.folders.program);
  ModuleVersions m;
  // ffdshow is looked up only when the registry names a non-empty folder; its version is read from
  // ffdshow.ax in that folder.
  if (auto pth = reg_.ReadString(RegRoot::LocalMachine, "SOFTWARE\\GNU\\ffdshow\\", "pth"); pth && !pth->empty())
    m.ffdshow = FileVersionText(FileVersionNumbers(*pth + "\\ffdshow.ax"));
  m.systemFolder = SystemFolder();
  const std::string systemAvisynth = m.systemFolder + "\\avisynth.dll";
  m.systemAvisynth = fs_.FileExists(systemAvisynth);
  if (m.systemAvisynth) m.systemAvisynthText = AvisynthText(systemAvisynth);
  m.flow1 = FileVersionText(FileVersionNumbers(program + "Plugins\\zirflow1.dll"));
  m.flow2 = FileVersionText(FileVersionNumbers(program + "Plugins\\zirflow2.dll"));
  m.rizevedu = fs_.FileExists(program + "rizevedu.exe");
  if (m.rizevedu) m.rizevedeVersion = FileVersionText(FileVersionNumbers(program + "rizevedu.exe"));
  // Kept so the update check can ask RizevedInstalled and RizevedVersion without reading the files
  // again.
  rizevedu_ = m.rizevedu;
  rizevedVersion_ = m.rizevedeVersion;
  log_.Line("Start: " + T("определение версий используемых модулей") + "\r\n" + ModuleVersionsText(m));
  // Only the file name is passed, so the entry is matched by name whatever folder the executable
  // runs from.
  RemoveOpenWith(reg_, FileName(exePath_));
}

void Win32EnvironmentCheck::UpdateAutostart() {
  // Start-up only looks: the entry changes when the user switches it in the tray menu, so a second copy
  // of the manager never takes over another copy's autorun.
  const bool ours = Autorun(false, false);
  log_.Line("Start: autorun " + std::string(ours ? "on" : "off"));
}

std::string Win32EnvironmentCheck::CheckAvisynthLocation(const std::string& playerFolder) {
  wchar_t path[32768];
  // When the buffer is too small the call returns the size it needs, so such a value, like a
  // failure, leaves the search without the Path folders.
  DWORD n = GetEnvironmentVariableW(L"Path", path, 32768);
  const std::string pathVariable = n > 0 && n < 32768 ? Narrow(path) : "";
  // Only the first listed folder that holds the DLL is examined; the loop returns from it.
  for (const std::string& folder : AvisynthSearchFolders(playerFolder, SystemFolder(), pathVariable)) {
    const std::string dll = folder + "avisynth.dll";
    if (!fs_.FileExists(dll)) continue;
    // Load it the way the player will: its own folder first.
    SetDllDirectoryW(Wide(folder).c_str());
    HMODULE h = LoadLibraryW(Wide(dll).c_str());
    // The error is read at once, before SetDllDirectoryW can overwrite it.
    const DWORD loadError = h ? 0 : GetLastError();
    // The search directory goes back to the usual folders: later loads of this process must not pick up
    // libraries from the player's folder.
    SetDllDirectoryW(nullptr);
    std::string failure;
    // A successful load is released straight away, because the check must not keep the DLL loaded
    // in the manager.
    if (h) FreeLibrary(h);
    else failure = "avisynth.dll loading fail";
    log_.Line(T("используется") + " avisynth.dll: " + AvisynthText(dll) + " " + T("из") + " " + folder);
    if (!failure.empty()) log_.Line("avisynth.dll loading fail (" + std::to_string(loadError) + ")");
    // Empty when the DLL loaded, non-empty only when loading failed.
    return failure;
  }
  log_.Line("avisynth.dll " + T("не найдена"));
  return "";
}

bool Win32EnvironmentCheck::Autorun(bool enable, bool apply) { return zir::Autorun(reg_, exePath_, enable, apply); }

std::string Win32EnvironmentCheck::InstallFolder(const std::string& namePrefix) {
  OSVERSIONINFOW v = {};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExW(&v);
  // The last argument is true for Windows version 6.x other than 6.0.
  return zir::InstallFolder(reg_, fs_, namePrefix, v.dwMajorVersion == 6 && v.dwMinorVersion != 0);
}

std::string Win32EnvironmentCheck::VideoExtensionMasks() { return zir::VideoExtensionMasks(reg_); }

}  // namespace zir
