/*
 * Opens the three settings files and fills GlobalSettings in stages through the catalogue's typed
 * accessors. Until Open runs, the files have empty paths. The early stage runs before the language
 * is loaded, the others later. EffectiveScale combines the screen's PPI with ScaleFactor.
 */
#include "app/settings.h"

#include "app/settings_catalogue.h"

#include "common/text.h"
#include "platform/filesystem.h"

namespace zir {

SettingsFiles::SettingsFiles(FileSystem& fs)
    : settings_(new IniFile(fs, "")), manager_(new IniFile(fs, "")), defaults_(new IniFile(fs, "")) {}

void SettingsFiles::Open(const std::string& settingsIniPath, const std::string& settingsDir,
                         const std::string& exeBaseName) {
  settings_->SetPath(settingsIniPath);
  manager_->SetPath(JoinPath(settingsDir, exeBaseName + ".ini"));
  defaults_->SetPath(JoinPath(settingsDir, "default.ini"));
}

void SettingsFiles::ReopenSettingsIni(const std::string& path) { settings_->SetPath(path); }

void SettingsFiles::SetReadOnlyNotice(ReadOnlyNotice& notice) {
  for (IniFile* f : {settings_.get(), manager_.get(), defaults_.get()}) f->SetReadOnlyNotice(notice);
}

// The first file whose text differs from def wins. For example, OSDTop=0 in settings.ini with
// default "0" falls through to ZIRMgr.ini, where "20" is returned.
std::string SettingsFiles::Cascade(const std::string& key, const std::string& def) {
  std::string v = settings_->ReadString("main", key, def);
  if (v == def) v = manager_->ReadString("main", key, def);
  if (v == def) v = defaults_->ReadString("main", key, def);
  return v;
}

namespace {
int ToInt(int64_t v) {
  // Keeps a huge stored number from wrapping when narrowed: 5000000000 becomes 2147483647.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}
}  // namespace

void ReadEarlySettings(SettingsFiles& f, GlobalSettings& g) {
  g.lngFile = Trim(ReadText(f, setting::LNGFile));
  if (g.lngFile.empty()) g.lngFile = "Russian";
}

void ReadManagerSettings(SettingsFiles& f, GlobalSettings& g) {
  using namespace setting;
  g.monNum = ToInt(ReadInt(f, MonNum));
  g.zirIndexWarningValue = ReadDecimal(f, ZIRIndexWarningValue);
  g.cpuLoadWarningValue = ReadDecimal(f, CPULoadWarningValue);
  g.reloadAVSFactor = ReadDecimal(f, ReloadAVSFactor);
  // Only the low byte is kept, so 257 reads as 1.
  g.cbMode = static_cast<uint8_t>(ReadInt(f, CBMode) & 0xFF);
  g.defInterface = ToInt(ReadInt(f, DefInterface));
  g.cntMeasureIndexCpu = ToInt(ReadInt(f, CNTMeasureIndexCPU));
  g.indexCpuControl = ReadBool(f, IndexCPUControl);
  g.deInterlace = ReadBool(f, DeInterlace);
  g.mgrOnTop = ReadBool(f, MgrOnTop);
  g.fpsD3DCycleCount = ToInt(ReadInt(f, FPSD3DCycleCount));
  g.zuvadavovadType = ReadText(f, ZuvadavovadType);
  g.customZuvadavovadType = ReadText(f, CustomZuvadavovadType);
  g.enableHWZuvadavovad = ReadBool(f, EnableHWZuvadavovad);
  g.blackListApps = ReadText(f, BlackListApps);
  g.stopSmoothIfFramerateMoreThan = ToInt(ReadInt(f, StopSmoothIfFramerateMoreThan));
  g.scaleFactor = ToInt(ReadInt(f, ScaleFactor));
}

void ReadCascadedSettings(SettingsFiles& f, GlobalSettings& g) {
  using namespace setting;
  g.forceRAWinDecoder = ToInt(ReadInt(f, forceRAWinDecoder));
  g.osdTop = ToInt(ReadInt(f, OSDTop));
  g.osdLeft = ToInt(ReadInt(f, OSDLeft));
  g.deltaFPS = ReadDecimal(f, deltaFPS);
  const int64_t waitSec = ReadInt(f, ExWaitSec);  // 0: unset or out of range
  // ExWaitSec's range turns anything outside 1 to 86400 into 0, so unset and out-of-range both
  // mean 30 s, while 45 gives 45000 ms.
  g.exWaitMs = waitSec == 0 ? 30000 : static_cast<int>(waitSec * 1000);
}

int EffectiveScale(int screenPpi, int scaleFactor) {
  // A screen of 120 PPI at 150 % gives 180, and at 10 % stays 120. A reported 0 PPI becomes 96. 50
  // PPI at 101 % is exactly 50.5 and rounds to 50.
  if (screenPpi < 20 || screenPpi > 500) screenPpi = 96;
  if (scaleFactor < 20 || scaleFactor > 500) return screenPpi;
  return static_cast<int>(RoundHalfEven(screenPpi / 100.0 * scaleFactor));
}

}  // namespace zir
