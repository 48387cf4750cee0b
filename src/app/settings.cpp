#include "app/settings.h"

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

void SettingsFiles::SetReadOnlyNote(const std::function<void(const std::string& path)>& note) {
  for (IniFile* f : {settings_.get(), manager_.get(), defaults_.get()}) f->SetReadOnlyNote(note);
}

std::string SettingsFiles::Cascade(const std::string& key, const std::string& def) {
  std::string v = settings_->ReadString("main", key, def);
  if (v == def) v = manager_->ReadString("main", key, def);
  if (v == def) v = defaults_->ReadString("main", key, def);
  return v;
}

namespace {
int ToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}
}  // namespace

void ReadEarlySettings(SettingsFiles& f, GlobalSettings& g) {
  g.priorityPlayer = ToInt(ParseIntLenient(f.Settings().ReadString("main", "PriorityPlayer", "0")));
  g.lngFile = Trim(f.Settings().ReadString("main", "LNGFile", "Russian"));
  if (g.lngFile.empty()) g.lngFile = "Russian";
}

void ReadManagerSettings(SettingsFiles& f, GlobalSettings& g) {
  IniFile& m = f.Manager();
  IniFile& s = f.Settings();
  g.monNum = ToInt(ParseIntLenient(m.ReadString("main", "MonNum", "0")));
  if (g.monNum < 0 || g.monNum > 2) g.monNum = 0;
  g.zirIndexWarningValue = ParseDecimalLenient(m.ReadString("main", "ZIRIndexWarningValue", "0.95"));
  g.cpuLoadWarningValue = ParseDecimalLenient(m.ReadString("main", "CPULoadWarningValue", "90"));
  g.reloadAVSFactor = ParseDecimalLenient(m.ReadString("main", "ReloadAVSFactor", "0.5"));
  g.eFrameDoubling = m.ReadBool("main", "EFrameDoubling", false);
  g.cbMode = static_cast<uint8_t>(m.ReadInt("main", "CBMode", 0) & 0xFF);
  g.defInterface = ToInt(m.ReadInt("main", "DefInterface", 0));
  g.cntMeasureIndexCpu = ToInt(ParseIntLenient(m.ReadString("main", "CNTMeasureIndex&CPU", "10")));
  g.indexCpuControl = m.ReadBool("main", "Index&CPUControl", false);
  g.deInterlace = m.ReadBool("main", "DeInterlace", false);
  g.mgrOnTop = m.ReadBool("main", "MgrOnTop", true);
  g.fpsD3DCycleCount = ToInt(ParseIntLenient(m.ReadString("main", "FPSD3DCycleCount", "50")));
  g.zuvadavovadType = s.ReadString("main", "ZuvadavovadType", "");
  g.customZuvadavovadType = m.ReadString("main", "CustomZuvadavovadType", "8:8:300:1");
  g.enableHWZuvadavovad = s.ReadBool("main", "EnableHWZuvadavovad", false);
  g.blackListApps = m.ReadString("main", "BlackListApps", "");
  g.stopSmoothIfFramerateMoreThan = ToInt(m.ReadInt("main", "StopSmoothIfFramerateMoreThan", 85));
  g.scaleFactor = ToInt(m.ReadInt("main", "ScaleFactor", 100));
}

void ReadCascadedSettings(SettingsFiles& f, GlobalSettings& g) {
  g.osdDelaySec = ToInt(ParseIntLenient(f.Cascade("OSDDelaySec", "4")));
  g.forceRAWinDecoder = ToInt(ParseIntLenient(f.Cascade("forceRAWinDecoder", "1")));
  g.osdTop = ToInt(ParseIntLenient(f.Cascade("OSDTop", "0")));
  g.osdLeft = ToInt(ParseIntLenient(f.Cascade("OSDLeft", "10")));
  g.deltaFPS = ParseDecimalLenient(f.Cascade("deltaFPS", "0"));
  int64_t waitSec = ParseIntLenient(f.Cascade("ExWaitSec", ""));
  // A negative or absurd limit would make the wait endless or instant: treat it as unset.
  g.exWaitMs = (waitSec <= 0 || waitSec > 24 * 3600) ? 30000 : static_cast<int>(waitSec * 1000);
}

int EffectiveScale(int screenPpi, int scaleFactor) {
  if (screenPpi < 20 || screenPpi > 500) screenPpi = 96;
  if (scaleFactor < 20 || scaleFactor > 500) return screenPpi;
  return static_cast<int>(RoundHalfEven(screenPpi / 100.0 * scaleFactor));
}

}  // namespace zir
