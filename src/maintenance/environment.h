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

}  // namespace zir
