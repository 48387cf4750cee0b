/*
 * Saves, changes and restores ffdshow's per-user registry values. Save reads the decoder key and
 * the raw-video key into FfdSaveRegInfo records and sanitises them. Configure then writes the
 * manager's values into whichever keys exist and agrees on the remote message number. Restore
 * writes the saved records back, and only a record that Save actually read is restored. The file
 * also starts ffdshow's own configuration on first use and formats ffdshow's file version.
 */
#include "filterchain/ffdshow_registry.h"

#include "common/text.h"

namespace zir {

namespace {

// Case-insensitive text that marks a script as the manager's own wrapper, not the user's.
constexpr const char kWrapperMark[] = "zirpath+\"AVS\\ffdshow.avs\"";

// A missing value stays with present false and a default RegValue.
SavedRegValue ReadSaved(Registry& reg, const std::string& key, const std::string& name) {
  SavedRegValue v;
  if (auto r = reg.Read(RegRoot::CurrentUser, key, name)) {
    v.present = true;
    v.value = *r;
  }
  return v;
}

// A saved value is written back with its original type. A value the user never had is deleted only
// if it exists now.
void PutBack(Registry& reg, const std::string& key, const std::string& name, const SavedRegValue& v) {
  if (v.present) {
    reg.Write(RegRoot::CurrentUser, key, name, v.value);
  } else if (reg.Read(RegRoot::CurrentUser, key, name)) {
    // The user had no such value: the manager's own goes away, so ffdshow's default applies again.
    reg.DeleteValue(RegRoot::CurrentUser, key, name);
  }
}

bool IsText(const RegValue& v) {
  return v.type == RegType::String || v.type == RegType::ExpandString || v.type == RegType::MultiString;
}

}  // namespace

// Only "32" maps to the empty suffix; every other suffix is kept as it is.
std::string FfdshowSuffix(const std::string& suffix) { return suffix == "32" ? std::string() : suffix; }
std::string FfdshowBaseKey(const std::string& suffix) { return "Software\\GNU\\ffdshow" + FfdshowSuffix(suffix) + "\\"; }
std::string FfdshowDecoderKey(const std::string& suffix) { return FfdshowBaseKey(suffix) + "default\\"; }

FfdSaveRegInfo ReadFfdSaveRegInfo(Registry& reg, const std::string& key) {
  FfdSaveRegInfo i;
  i.dropOnDelay = ReadSaved(reg, key, "dropOnDelay");
  i.isAvisynth = ReadSaved(reg, key, "isAvisynth");
  i.avisynthScript = ReadSaved(reg, key, "AvisynthScript");
  i.grabPath = ReadSaved(reg, key, "grabPath");
  i.avisynthScriptMultiSz = ReadSaved(reg, key, "avisynthScriptMULTI_SZ");
  // saved is set even when every value is absent, so Restore can delete values the manager added.
  i.saved = true;
  return i;
}

void SanitiseFfdSaveRegInfo(FfdSaveRegInfo& i) {
  const bool scriptIsText = i.avisynthScript.present && IsText(i.avisynthScript.value);
  // Both sides are lowered as ASCII, so the wrapper is found in any letter case. The multi-line
  // form is cleared only when it was present.
  if (scriptIsText && ToLowerAscii(i.avisynthScript.value.text).find(ToLowerAscii(kWrapperMark)) != std::string::npos) {
    i.avisynthScript.value.text.clear();
    if (i.avisynthScriptMultiSz.present) i.avisynthScriptMultiSz.value.text.clear();
  }
  // A script that is not text, or is now empty, forces isAvisynth to DWORD 0, but only if
  // isAvisynth was present.
  const bool scriptEmpty = !scriptIsText || i.avisynthScript.value.text.empty();
  if (scriptEmpty && i.isAvisynth.present) {
    i.isAvisynth.value = RegValue{};
    i.isAvisynth.value.type = RegType::Dword;
    i.isAvisynth.value.dword = 0;
  }
}

void RestoreFfdSaveRegInfo(Registry& reg, const std::string& key, const FfdSaveRegInfo& i) {
  // Nothing happens for an unsaved record or a key that has disappeared since start-up.
  if (!i.saved || !reg.KeyExists(RegRoot::CurrentUser, key)) return;
  PutBack(reg, key, "dropOnDelay", i.dropOnDelay);
  PutBack(reg, key, "isAvisynth", i.isAvisynth);
  PutBack(reg, key, "AvisynthScript", i.avisynthScript);
  PutBack(reg, key, "grabPath", i.grabPath);
  PutBack(reg, key, "avisynthScriptMULTI_SZ", i.avisynthScriptMultiSz);
}

void FfdshowRegistry::Save(const std::string& suffix) {
  // Only the empty-suffix flavour is saved; for any other suffix Save returns without reading.
  if (!FfdshowSuffix(suffix).empty()) return;
  const std::string key = FfdshowDecoderKey(suffix);
  if (reg_.KeyExists(RegRoot::CurrentUser, key)) {
    // Without the key, decoder_ keeps saved false, so Restore skips it.
    decoder_ = ReadFfdSaveRegInfo(reg_, key);
    SanitiseFfdSaveRegInfo(decoder_);
  }
  if (reg_.KeyExists(RegRoot::CurrentUser, kFfdshowRawKey)) {
    raw_ = ReadFfdSaveRegInfo(reg_, kFfdshowRawKey);
    SanitiseFfdSaveRegInfo(raw_);
  }
}

void FfdshowRegistry::Restore() {
  // The empty suffix matches the only flavour Save ever reads.
  RestoreFfdSaveRegInfo(reg_, FfdshowDecoderKey(""), decoder_);
  RestoreFfdSaveRegInfo(reg_, kFfdshowRawKey, raw_);
}

std::optional<uint32_t> FfdshowRegistry::Configure(const std::string& suffix, const FfdshowConfig& c) {
  const std::string s = FfdshowSuffix(suffix);
  std::vector<std::string> keys{FfdshowDecoderKey(s)};
  // The raw-video key belongs only to the empty-suffix flavour.
  if (s.empty()) keys.push_back(kFfdshowRawKey);
  // Only existing keys: the manager never creates ffdshow's keys.
  for (const auto& key : keys) {
    if (!reg_.KeyExists(RegRoot::CurrentUser, key)) continue;
    reg_.WriteDword(RegRoot::CurrentUser, key, "dropOnDelay", 0);
    reg_.WriteString(RegRoot::CurrentUser, key, "grabPath", c.settingsRoot + "temp\\");
  }
  const std::string base = FfdshowBaseKey(s);
  // Without the base key nothing more is written, and the caller keeps its current number.
  if (!reg_.KeyExists(RegRoot::CurrentUser, base)) return std::nullopt;
  reg_.WriteDword(RegRoot::CurrentUser, base, "isRemote", 1);
  // rawv is written only when the setting is exactly 1.
  if (c.forceRawInDecoder == 1) reg_.WriteDword(RegRoot::CurrentUser, base, "rawv", 1);
  return AgreeRemoteMessage(reg_, base, c.message, c.registeredMessage);
}

std::string FfdshowFolder(Registry& reg) {
  return reg.ReadString(RegRoot::LocalMachine, kFfdshowMachineKey, "pth").value_or("");
}

bool EnsureFfdshowDefaults(Registry& reg, FileSystem& fs, FfdshowConfiguration& configuration) {
  const bool userKey = reg.KeyExists(RegRoot::CurrentUser, FfdshowDecoderKey(""));
  const std::string pth = FfdshowFolder(reg);
  const bool installed = !pth.empty() && fs.FileExists(pth + "\\ffdshow.ax");
  // Configuration runs only when ffdshow.ax exists in the machine folder and the user key is still
  // missing.
  if (installed && !userKey) configuration.Run("rundll32 \"" + pth + "\\ffdshow.ax\",configure");
  return true;
}

std::string FormatFfdshowVersion(const std::vector<int>& n) { return FileVersionText(n); }

std::string FfdshowVersionText(Registry& reg, FileVersionReader& versions) {
  const std::string pth = FfdshowFolder(reg);
  if (pth.empty()) return "";
  // An empty list of numbers gives "".
  return FormatFfdshowVersion(versions.Numbers(pth + "\\ffdshow.ax"));
}

uint32_t AgreeRemoteMessage(Registry& reg, const std::string& baseKey, const RemoteMessageSettings& s,
                            uint32_t registered) {
  if (s.fromRegistry) {
    // A missing or zero mode means ffdshow uses the registered number.
    if (reg.ReadDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode").value_or(0) == 0) return registered;
    // ffdshow falls back to its own default when the user number is missing; message 0 would reach nobody.
    const uint32_t user = reg.ReadDword(RegRoot::CurrentUser, baseKey, "remoteMessageUser").value_or(0);
    return user != 0 ? user : kDefaultFfdRemoteMsg;
  }
  // Any setting below 1 selects the registered number and records mode 0.
  if (s.ffdRemoteMsg < 1) {
    reg.WriteDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode", 0);
    return registered;
  }
  reg.WriteDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode", 1);
  // Mode 1 tells ffdshow to use the manager's own number.
  return static_cast<uint32_t>(s.ffdRemoteMsg);
}

}  // namespace zir
