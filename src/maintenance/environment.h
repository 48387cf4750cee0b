// Inspections of the machine and the player: module versions, which avisynth.dll a player loads and
// which build it is, the autorun entry, another program's install folder, the video file extensions.
// These are the rules; the registry and file reads are done by the callers' adapters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/filesystem.h"
#include "platform/registry.h"

namespace zir {

// The standard CRC-32 (zlib's and PNG's), continued from `crc` over more bytes.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
// Eight upper-case hexadecimal digits.
std::string CrcHex(uint32_t crc);

// The product name and version of an avisynth.dll, as the log and the on-screen texts show it.
struct AvisynthDescription {
  std::string text;
  bool plus = false;  // an AviSynth+ build (the script names its frame server differently)
};
// `productName` from the version resource (may be empty), `version` the file version text (trailing ".0"
// groups removed).
AvisynthDescription DescribeAvisynth(std::string_view productName, std::string_view version);

// The names of the known builds (Resources\Avisynth\versions.txt, lines "name=CRC") with this CRC, then
// "(CRC32:<crc>)".
std::string AvisynthCrcText(const std::string& crcHex, std::string_view knownBuilds);

// The start-up log block of module versions.
struct ModuleVersions {
  std::string ffdshow;              // empty: no ffdshow installed
  bool systemAvisynth = false;
  std::string systemAvisynthText;   // description + " " + CRC text
  std::string systemFolder;
  std::string flow1, flow2;         // the interpolation plug-ins
  bool rizevedu = false;
  std::string rizevedeVersion;
};
std::string ModuleVersionsText(const ModuleVersions& m);

// The autorun value points to this executable: quoted or not, letter case ignored.
bool AutorunMatches(std::string_view value, std::string_view exePath);

// Another program's install folder from the uninstall entries: the first of the sorted subkeys that begins
// with `prefix` (exact case), or empty.
std::string PickUninstallKey(std::vector<std::string> subkeys, std::string_view prefix);
// The folder of an UninstallString, the first two '"' removed: "\"C:\\P\\X\\unins.exe\"" -> "C:\\P\\X".
std::string UninstallFolder(std::string_view uninstallString);

// "*.avi;*.mkv;" from the HKLM\SOFTWARE\Classes subkeys (name, PerceivedType), in sorted order: the run of
// names that begin with "." is taken, and those whose type is "video".
std::string VideoExtensionMasks(std::vector<std::pair<std::string, std::string>> classes);

// The registry's side of the checks.
constexpr const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
constexpr const char kRunValue[] = "ZIRMgr";

// The autorun entry (HKCU Run, value ZIRMgr = the quoted executable path). With `apply`: a missing entry is
// written, an existing one rewritten when `enable` (the path refreshed) and removed otherwise. Returns
// whether the entry then points to `exePath`.
bool Autorun(Registry& reg, const std::string& exePath, bool enable, bool apply);

// Removes the open-with registration HKCR\Applications\<exeName> (its shell\open\command chain first);
// missing keys are ignored.
void RemoveOpenWith(Registry& reg, const std::string& exeName);

// The install folder of the program whose uninstall entry begins with `prefix`, or "" when there is none
// or its folder does not exist. `wow64Node`: look under Wow6432Node (a 64-bit Windows).
std::string InstallFolder(Registry& reg, FileSystem& fs, std::string_view prefix, bool wow64Node);

// The masks of the extensions Windows classifies as video (HKLM\SOFTWARE\Classes).
std::string VideoExtensionMasks(Registry& reg);

// Where a player's avisynth.dll is looked for, in order: the player's folder, the system folder, and each
// folder of `Path`; each with a trailing backslash, empty entries skipped.
std::vector<std::string> AvisynthSearchFolders(const std::string& playerFolder, const std::string& systemFolder,
                                               std::string_view pathVariable);

}  // namespace zir
