/*
 * Rules for the environment report and the registry checks, plus thin functions that read and
 * write through Registry and FileSystem and leave the decisions to those rules. Crc32 and CrcHex
 * make the checksum text that AvisynthCrcText matches against a list of known builds.
 * DescribeAvisynth and ModuleVersionsText format the log text. Autorun, RemoveOpenWith,
 * InstallFolder and the registry VideoExtensionMasks do the registry work and call AutorunMatches,
 * PickUninstallKey, UninstallFolder and the list VideoExtensionMasks to decide.
 */
#include "maintenance/environment.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/text.h"

namespace zir {

namespace {

// Each entry is byte n shifted right eight times, XORed with the constant whenever the bit shifted
// out is set, so the main loop handles a whole byte per lookup.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  // Built once, on the first call.
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  // Inverting on entry and on exit lets calls chain: Crc32(b, nb, Crc32(a, na)) equals the CRC of
  // a followed by b, and the default 0 starts a fresh sum.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string CrcHex(uint32_t crc) {
  char buf[9];
  // Nine bytes hold eight digits plus the terminator; the value is zero-padded, so 0x1F gives
  // 0000001F.
  std::snprintf(buf, sizeof buf, "%08X", crc);
  return buf;
}

AvisynthDescription DescribeAvisynth(std::string_view productName, std::string_view version) {
  AvisynthDescription d;
  std::string product(productName);
  size_t mt = product.find("AvisynthMT");
  // Only the first occurrence is split, so "AvisynthMT 2.5" becomes "Avisynth MT 2.5" before the
  // words are taken.
  if (mt != std::string::npos) product.replace(mt, 10, "Avisynth MT");
  // Checked after that rewrite and without case, so any spelling of AviSynth+ in the name sets the
  // flag.
  d.plus = ToLowerAscii(product).find(ToLowerAscii("AviSynth+")) != std::string::npos;

  // "AviSynth 2.6" with version 2.6.0.5 reads "AviSynth, 2.6.0.5": the product's own version word goes.
  std::vector<std::string> words;
  for (const std::string& w : Split(Trim(product), ' '))
    if (!w.empty()) words.push_back(w);
  std::string rebuilt;
  for (size_t i = 0; i < words.size(); ++i) {
    // Only the last word may be dropped, and only when the version text begins with it; with an
    // empty version nothing is dropped.
    if (i + 1 == words.size() && !version.empty() && StartsWith(version, words[i])) break;
    rebuilt += words[i] + " ";
  }
  product = Trim(rebuilt);

  std::string v(version);
  // An empty version is found at position 0 of any product, so the text is then the product alone;
  // a version already in the name is not repeated.
  if (product.find(v) != std::string::npos) d.text = product;
  else if (product.empty()) d.text = v;
  else d.text = product + ", " + v;
  return d;
}

std::string AvisynthCrcText(const std::string& crcHex, std::string_view knownBuilds) {
  std::string names;
  for (const std::string& line : SplitLines(knownBuilds)) {
    // Lines without '=' are skipped. The name is everything before the first '=', the CRC after it
    // is trimmed and compared without case, and each matching name gets a trailing blank, giving
    // e.g. "a b (CRC32:…)".
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (EqualsNoCase(Trim(line.substr(eq + 1)), crcHex)) names += line.substr(0, eq) + " ";
  }
  return names + "(CRC32:" + crcHex + ")";
}

std::string ModuleVersionsText(const ModuleVersions& m) {
  std::string s;
  // Each line ends with CRLF except the last; the optional line starts with CRLF, so no trailing
  // break is left.
  s += m.ffdshow.empty() ? "no ffdshow installed found\r\n" : "ffdshow.ax: " + m.ffdshow + "\r\n";
  s += m.systemAvisynth ? "avisynth.dll: " + m.systemAvisynthText + "\r\n"
                        : "no avisynth.dll in " + m.systemFolder + "\r\n";
  s += "zirflow1.dll: " + m.flow1 + "\r\n";
  s += "zirflow2.dll: " + m.flow2;
  if (m.rizevedu) s += "\r\nrizevedu.exe: " + m.rizevedeVersion;
  return s;
}

bool AutorunMatches(std::string_view value, std::string_view exePath) {
  // An empty path never matches, not even an empty value.
  if (exePath.empty()) return false;
  std::string quoted = "\"" + std::string(exePath) + "\"";
  return EqualsNoCase(value, quoted) || EqualsNoCase(value, exePath);
}

std::string PickUninstallKey(std::vector<std::string> subkeys, std::string_view prefix) {
  // Sorted in plain byte order, so the result does not depend on the order in which the registry
  // lists subkeys.
  std::sort(subkeys.begin(), subkeys.end());
  for (const std::string& k : subkeys)
    if (StartsWith(k, prefix)) return k;
  return "";
}

std::string UninstallFolder(std::string_view uninstallString) {
  std::string s(uninstallString);
  // Only the first two quote marks go, wherever they stand. The cut is at the last backslash or
  // colon, so "C:x.exe" gives "C" and a bare file name gives an empty folder.
  for (int i = 0; i < 2; ++i) {
    size_t q = s.find('"');
    if (q != std::string::npos) s.erase(q, 1);
  }
  size_t slash = s.find_last_of("\\:");
  return slash == std::string::npos ? "" : s.substr(0, slash);
}

std::string VideoExtensionMasks(std::vector<std::pair<std::string, std::string>> classes) {
  // Sorted by name, then type. Names before the first '.' name are skipped, and the first non-'.'
  // name after that run ends the scan; within the run only type "video" (any case) adds a mask.
  std::sort(classes.begin(), classes.end());
  std::string masks;
  bool inRun = false;
  for (const auto& [name, type] : classes) {
    bool ext = StartsWith(name, ".");
    if (!inRun) {
      if (!ext) continue;
      inRun = true;
    } else if (!ext) {
      break;
    }
    if (EqualsNoCase(type, "video")) masks += "*" + name + ";";
  }
  return masks;
}

bool Autorun(Registry& reg, const std::string& exePath, bool enable, bool apply) {
  const std::string quoted = "\"" + exePath + "\"";
  // Nothing is written when the Run key itself is absent; the read below then finds no value and
  // the result is false.
  if (apply && reg.KeyExists(RegRoot::CurrentUser, kRunKey)) {
    if (!reg.ReadString(RegRoot::CurrentUser, kRunKey, kRunValue) || enable)
      reg.WriteString(RegRoot::CurrentUser, kRunKey, kRunValue, quoted);
    else
      reg.DeleteValue(RegRoot::CurrentUser, kRunKey, kRunValue);
  }
  auto value = reg.ReadString(RegRoot::CurrentUser, kRunKey, kRunValue);
  return value && AutorunMatches(*value, exePath);
}

void RemoveOpenWith(Registry& reg, const std::string& exeName) {
  const std::string app = "Applications\\" + exeName;
  // The deepest key goes first, so each key has already lost the listed child when it is deleted.
  for (const std::string& key : {app + "\\shell\\open\\command", app + "\\shell\\open", app + "\\shell", app})
    reg.DeleteKey(RegRoot::ClassesRoot, key);
}

std::string InstallFolder(Registry& reg, FileSystem& fs, std::string_view prefix, bool wow64Node) {
  const std::string root = std::string("SOFTWARE\\") + (wow64Node ? "Wow6432Node\\" : "") +
                           "Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const std::string key = PickUninstallKey(reg.SubkeyNames(RegRoot::LocalMachine, root), prefix);
  if (key.empty()) return "";
  const std::string folder =
      UninstallFolder(reg.ReadString(RegRoot::LocalMachine, root + key, "UninstallString").value_or(""));
  // An entry whose folder no longer exists on disk counts as not installed.
  return !folder.empty() && fs.DirExists(folder) ? folder : "";
}

std::string VideoExtensionMasks(Registry& reg) {
  const std::string classes = "SOFTWARE\\Classes\\";
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& name : reg.SubkeyNames(RegRoot::LocalMachine, classes)) {
    // Only extension keys carry a PerceivedType worth reading.
    std::string type;
    if (StartsWith(name, ".")) type = reg.ReadString(RegRoot::LocalMachine, classes + name, "PerceivedType").value_or("");
    // Names without a dot are kept with an empty type so the list rule can see where the run of
    // extension keys ends.
    items.emplace_back(name, type);
  }
  return VideoExtensionMasks(std::move(items));
}

std::vector<std::string> AvisynthSearchFolders(const std::string& playerFolder, const std::string& systemFolder,
                                               std::string_view pathVariable) {
  std::vector<std::string> out;
  auto add = [&out](std::string f) {
    f = Trim(f);
    if (f.empty()) return;
    if (f.back() != '\\') f += '\\';
    out.push_back(f);
  };
  add(playerFolder);
  add(systemFolder);
  size_t start = 0;
  while (start <= pathVariable.size()) {
    size_t end = pathVariable.find(';', start);
    if (end == std::string_view::npos) end = pathVariable.size();
    add(std::string(pathVariable.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

}  // namespace zir
