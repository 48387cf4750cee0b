/*
 * Holds the catalogue table and reads and writes keys through it. A read picks the file by the
 * row's SettingFile, substitutes the default for a blank value where emptyIsDefault says so,
 * parses leniently, and then applies the row's range rule. A write checks a number against the
 * same range before touching the file. Keys outside the table are routed by kWrittenKeys, or else
 * to settings.ini.
 */
#include "app/settings_catalogue.h"

#include <cmath>

#include "common/text.h"

namespace zir {

namespace {
using F = SettingFile;
using T = SettingType;
using R = OutOfRange;
// With min 0 and max kNone, min exceeds max, so HasRange is false and any value passes unchanged.
// Rows are matched to setting::Id by position only, because SpecOf indexes the array by Id.
constexpr double kNone = -1;  // min > max: no range

// In the order of setting::Id.
const SettingSpec kCatalogue[setting::Count] = {
    {"PriorityPlayer", F::Settings, T::Int, "0", 0, kNone},
    {"LNGFile", F::Settings, T::Text, "Russian"},
    {"ZuvadavovadType", F::Settings, T::Text, ""},
    {"EnableHWZuvadavovad", F::Settings, T::Bool, "0", 0, kNone, R::Clamp, true},
    {"AutoCrop", F::Settings, T::Bool, "0", 0, kNone, R::Clamp, true},

    {"MonNum", F::Manager, T::Int, "0", 0, 2, R::Default},
    {"ZIRIndexWarningValue", F::Manager, T::Decimal, "0.95", 0, kNone},
    {"CPULoadWarningValue", F::Manager, T::Decimal, "90", 0, kNone},
    {"ReloadAVSFactor", F::Manager, T::Decimal, "0.5", 0, kNone},
    {"EFrameDoubling", F::Manager, T::Bool, "0", 0, kNone, R::Clamp, true},
    {"CBMode", F::Manager, T::Int, "0", 0, kNone, R::Clamp, true},
    {"DefInterface", F::Manager, T::Int, "0", 0, kNone, R::Clamp, true},
    {"CNTMeasureIndex&CPU", F::Manager, T::Int, "10", 0, kNone},
    {"Index&CPUControl", F::Manager, T::Bool, "0", 0, kNone, R::Clamp, true},
    {"DeInterlace", F::Manager, T::Bool, "0", 0, kNone, R::Clamp, true},
    {"MgrOnTop", F::Manager, T::Bool, "1", 0, kNone, R::Clamp, true},
    {"FPSD3DCycleCount", F::Manager, T::Int, "50", 0, kNone},
    {"CustomZuvadavovadType", F::Manager, T::Text, "8:8:300:1"},
    {"BlackListApps", F::Manager, T::Text, ""},
    {"StopSmoothIfFramerateMoreThan", F::Manager, T::Int, "85", 0, kNone, R::Clamp, true},
    {"ScaleFactor", F::Manager, T::Int, "100", 0, kNone, R::Clamp, true},  // EffectiveScale judges it
    {"CheckForUpdates", F::Manager, T::Bool, "1", 0, kNone, R::Clamp, true},
    {"MultiPlayersSupport", F::Manager, T::Bool, "1", 0, kNone, R::Clamp, true},
    {"Silent", F::Manager, T::Bool, "0", 0, kNone, R::Clamp, true},
    {"ShowOSD", F::Manager, T::Bool, "1", 0, kNone, R::Clamp, true},
    {"FFDMsgFromReg", F::Manager, T::Bool, "1", 0, kNone, R::Clamp, true},
    {"ffdRemoteMsg", F::Manager, T::Int, "32786", 0, kNone, R::Clamp, true},
    // Opt-in: a video the machine cannot keep up with is set up again lighter than its profile.
    {"AutoLighten", F::Manager, T::Bool, "0", 0, kNone, R::Clamp, true},

    {"OSDDelaySec", F::Cascade, T::Int, "4", 0, kNone},
    {"forceRAWinDecoder", F::Cascade, T::Int, "1", 0, kNone},
    {"OSDTop", F::Cascade, T::Int, "0", 0, kNone},
    {"OSDLeft", F::Cascade, T::Int, "10", 0, kNone},
    {"deltaFPS", F::Cascade, T::Decimal, "0", 0, kNone},
    // Seconds; a negative or absurd limit would make the wait endless or instant: 0, read as unset.
    {"ExWaitSec", F::Cascade, T::Int, "", 1, 24 * 3600, R::Zero},
    {"OSDFontScale", F::Cascade, T::Decimal, "1", 0, kNone},
    {"DelayOnPlayStart", F::Cascade, T::Int, "0", 0, 24 * 3600 * 1000},  // milliseconds
    {"VarChkDimAndFps", F::Cascade, T::Int, "1", 0, kNone},
    {"ChkDeltaFPS", F::Cascade, T::Decimal, "5", 0, kNone},
    {"DisableSmoothnessOnPauseDelay", F::Cascade, T::Int, "30", 10, 300, R::Zero},  // seconds; outside: off
    {"zir_libflowgpu", F::Cascade, T::Int, "0", 0, kNone},
    {"ExThreads", F::Cascade, T::Int, "", 0, kNone},
    {"ExBuffAheadAdd", F::Cascade, T::Int, "", 0, kNone},
    {"ExDemo", F::Cascade, T::Int, "", 0, kNone},
    {"VDelay", F::Cascade, T::Int, "0", 0, kNone},
    {"noiseStrength", F::Cascade, T::Text, "0"},
    {"UPFindMethodProf", F::Cascade, T::Int, "0", 0, kNone},
    {"FPSPriority", F::Cascade, T::Int, "0", 0, kNone},
    {"AllowUpsize", F::Cascade, T::Int, "0", 0, kNone},
    {"CropMultipleOf", F::Cascade, T::Int, "8", 0, kNone},
    {"DisplayMagnetMargins", F::Cascade, T::Int, "16", 0, kNone},
    {"NoJerksWithoutReClock", F::Cascade, T::Int, "0", 0, kNone},

    {"StopSmoothDelayOnRewind", F::Settings, T::Decimal, "1", 0, kNone},  // seconds
    {"ExFixMon", F::Cascade, T::Int, "1", 0, kNone},
    {"ExFixMonFPS", F::Cascade, T::Decimal, "50", 0, kNone},
    {"CHKDeIntlaceMon", F::Manager, T::Text, "1"},
};

bool HasRange(const SettingSpec& s) { return s.min <= s.max; }

// Examples: DelayOnPlayStart (0 to 86400000, Clamp) turns -5 into 0; MonNum (0 to 2, Default)
// turns 7 into 0; DisableSmoothnessOnPauseDelay (10 to 300, Zero) turns 5 and 400 into 0.
double InRange(const SettingSpec& s, double v, double def) {
  if (!HasRange(s) || (v >= s.min && v <= s.max)) return v;
  switch (s.outOfRange) {
    case R::Clamp: return v < s.min ? s.min : s.max;
    case R::Default: return def;
    case R::Zero: return 0;
  }
  return def;
}

IniFile& FileOf(SettingsFiles& files, SettingFile file) {
  // Cascade rows map to settings.ini here, which is where a cascaded key is written; their reads
  // never come through this overload, because ReadText calls Cascade for them.
  return file == F::Manager ? files.Manager() : files.Settings();
}
IniFile& FileOf(SettingsFiles& files, const SettingSpec& s) { return FileOf(files, s.file); }

// Keys the manager writes but reads through no typed accessor, with their file.
struct KeyFile {
  const char* key;
  SettingFile file;
};
const KeyFile kWrittenKeys[] = {
    {"DropEven", F::Manager},             // a fixed switch of the menu
    {"Zuvadavovad", F::Settings},         // the light hot key's choice, read by the scripts
    {"StereoMode", F::Settings},          // the stereo hot key's choice, read by the scripts
    {"StereoMode_AutoDetect", F::Manager},  // the shape test of the stereo layout
    {"DefaultZuvadavovad", F::Manager},     // the light the light hot key switches on
    {"DefaultZuvadavovadType", F::Manager},
    {"HandCropPx", F::Manager},             // the crop text of the "CustomCrop" hand crop
};
}  // namespace

const SettingSpec& SpecOf(setting::Id id) { return kCatalogue[id]; }

// Scans in Id order and ignores letter case, so the menu's spelling need not match the table's.
std::optional<setting::Id> FindSetting(const std::string& key) {
  for (int i = 0; i < setting::Count; ++i)
    if (EqualsNoCase(kCatalogue[i].key, key)) return static_cast<setting::Id>(i);
  return std::nullopt;
}

std::string ReadText(SettingsFiles& files, setting::Id id) {
  const SettingSpec& s = SpecOf(id);
  std::string v = s.file == F::Cascade ? files.Cascade(s.key, s.def) : FileOf(files, s).ReadString("main", s.key, s.def);
  // Only rows with emptyIsDefault treat a blank value as the default: "MgrOnTop=" reads as "1",
  // but "FPSD3DCycleCount=" stays empty and parses as 0.
  if (s.emptyIsDefault && Trim(v).empty()) v = s.def;
  return v;
}

int64_t ReadInt(SettingsFiles& files, setting::Id id) {
  const SettingSpec& s = SpecOf(id);
  // The range test runs on the int64 first, so an in-range value never passes through double. A
  // Default row falls back to its def text, parsed the same lenient way. For example, MonNum=5
  // gives 0 and DelayOnPlayStart=90000000 gives 86400000.
  const int64_t v = ParseIntLenient(ReadText(files, id));
  if (!HasRange(s) || (v >= s.min && v <= s.max)) return v;
  return static_cast<int64_t>(InRange(s, static_cast<double>(v), static_cast<double>(ParseIntLenient(s.def))));
}

double ReadDecimal(SettingsFiles& files, setting::Id id) {
  const SettingSpec& s = SpecOf(id);
  // No Decimal row in the table has a range, so these values come back exactly as parsed.
  return InRange(s, ParseDecimalLenient(ReadText(files, id)), ParseDecimalLenient(s.def));
}

// Any nonzero number is true, negatives included: "-1" and "2" are true, "0" is false.
bool ReadBool(SettingsFiles& files, setting::Id id) { return ParseIntLenient(ReadText(files, id)) != 0; }

bool WriteSetting(SettingsFiles& files, setting::Id id, const std::string& value) {
  const SettingSpec& s = SpecOf(id);
  // Bool and Text rows are written as given. A number is checked with the same parsing the reader
  // uses, so MonNum "3" returns false and leaves ZIRMgr.ini untouched, while "1" is written.
  if ((s.type == T::Int || s.type == T::Decimal) && HasRange(s)) {
    const double v = s.type == T::Int ? static_cast<double>(ParseIntLenient(value)) : ParseDecimalLenient(value);
    if (v < s.min || v > s.max) return false;
  }
  return FileOf(files, s).WriteString("main", s.key, value);
}

bool WriteSetting(SettingsFiles& files, setting::Id id, int64_t value) {
  return WriteSetting(files, id, std::to_string(value));
}

SettingFile FileOfKey(const std::string& key) {
  // A catalogued key goes to its own file, and a cascaded one to settings.ini. For example,
  // "mgrontop" gives Manager, "HandCropPx" gives Manager through kWrittenKeys, and an unknown key
  // gives Settings.
  if (std::optional<setting::Id> id = FindSetting(key)) return SpecOf(*id).file == F::Manager ? F::Manager : F::Settings;
  for (const KeyFile& k : kWrittenKeys)
    if (EqualsNoCase(k.key, key)) return k.file;
  return F::Settings;
}

bool WriteKey(SettingsFiles& files, const std::string& key, const std::string& value) {
  // Catalogued keys go through WriteSetting's range check; any other key is written unchecked to
  // the file FileOfKey picks.
  if (std::optional<setting::Id> id = FindSetting(key)) return WriteSetting(files, *id, value);
  return FileOf(files, FileOfKey(key)).WriteString("main", key, value);
}

bool WriteMenuMirror(SettingsFiles& files, const std::string& key, const std::string& value) {
  // Writes to settings.ini whatever FileOfKey says for the key.
  return files.Settings().WriteString("main", key, value);
}

// Removes the key from settings.ini only; a value of the key in ZIRMgr.ini stays.
bool RemoveMenuMirror(SettingsFiles& files, const std::string& key) { return files.Settings().RemoveKey("main", key); }

}  // namespace zir
