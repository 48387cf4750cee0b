// The settings catalogue: every key the manager reads, with its file, type, default and range, in one
// table. Start-up and the subsystems read through the typed accessors, and the tray menu writes through
// the same table, so a key, its default and its range are written down once.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.h"

namespace zir {

// Where a key lives: settings.ini, ZIRMgr.ini, or the cascade (settings.ini, then ZIRMgr.ini, then
// default.ini; a cascaded key is written into settings.ini).
enum class SettingFile { Settings, Manager, Cascade };
enum class SettingType { Int, Decimal, Bool, Text };
// A number outside its range: held at the nearer end, replaced by the default, or read as 0 (off).
enum class OutOfRange { Clamp, Default, Zero };

struct SettingSpec {
  const char* key;
  SettingFile file;
  SettingType type;
  const char* def;            // the default, as it would be stored
  double min = 0, max = 0;    // the range of a number; min > max: none
  OutOfRange outOfRange = OutOfRange::Clamp;
  bool emptyIsDefault = false;  // a key present with an empty value reads as the default (else as 0)
};

namespace setting {
enum Id : int {
  // settings.ini
  PriorityPlayer, LNGFile, ZuvadavovadType, EnableHWZuvadavovad, AutoCrop,
  // ZIRMgr.ini
  MonNum, ZIRIndexWarningValue, CPULoadWarningValue, ReloadAVSFactor, EFrameDoubling, CBMode, DefInterface,
  CNTMeasureIndexCPU, IndexCPUControl, DeInterlace, MgrOnTop, FPSD3DCycleCount, CustomZuvadavovadType,
  BlackListApps, StopSmoothIfFramerateMoreThan, ScaleFactor, CheckForUpdates, MultiPlayersSupport, Silent,
  ShowOSD, FFDMsgFromReg, ffdRemoteMsg, AutoLighten,
  // the cascade
  OSDDelaySec, forceRAWinDecoder, OSDTop, OSDLeft, deltaFPS, ExWaitSec, OSDFontScale, DelayOnPlayStart,
  VarChkDimAndFps, ChkDeltaFPS, DisableSmoothnessOnPauseDelay, zir_libflowgpu, ExThreads, ExBuffAheadAdd,
  ExDemo, VDelay, noiseStrength, UPFindMethodProf, FPSPriority, AllowUpsize, CropMultipleOf,
  DisplayMagnetMargins, NoJerksWithoutReClock,
  // read where they are used
  StopSmoothDelayOnRewind, ExFixMon, ExFixMonFPS, CHKDeIntlaceMon,
  Count
};
}  // namespace setting

const SettingSpec& SpecOf(setting::Id id);
// The entry of a key (as the menu file names it), letter case ignored.
std::optional<setting::Id> FindSetting(const std::string& key);

std::string ReadText(SettingsFiles& files, setting::Id id);
int64_t ReadInt(SettingsFiles& files, setting::Id id);     // lenient digits, then the range
double ReadDecimal(SettingsFiles& files, setting::Id id);  // lenient decimal, then the range
bool ReadBool(SettingsFiles& files, setting::Id id);       // a number other than 0
// Writes the value into the key's file. A number outside the key's range is refused (false), as is a
// write the file does not take; nothing is changed then.
bool WriteSetting(SettingsFiles& files, setting::Id id, const std::string& value);
bool WriteSetting(SettingsFiles& files, setting::Id id, int64_t value);

// Keys the tray menu writes by name (the entries of ZIRMgr.config, its fixed switches, the hot keys' light
// and stereo keys). The catalogue is their one write path: a key of the table above is written as
// WriteSetting does; the few the scripts or the menu alone read are listed with their file; any other key is
// a menu entry of settings.ini, where the scripts read the menu's keys.
SettingFile FileOfKey(const std::string& key);
bool WriteKey(SettingsFiles& files, const std::string& key, const std::string& value);
// The menu's mirror: settings.ini's [main] holds every menu entry's state for the scripts, a switch as 1 or 0,
// whichever file the key's own value lives in (a switch of ZIRMgr.ini is mirrored there as well). Removing
// says that no value of the entry is in force.
bool WriteMenuMirror(SettingsFiles& files, const std::string& key, const std::string& value);
bool RemoveMenuMirror(SettingsFiles& files, const std::string& key);

}  // namespace zir
