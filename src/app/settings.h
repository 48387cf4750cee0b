// The three settings files and the global settings read at start-up.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/ini_file.h"

namespace zir {

// settings.ini (shared with the scripts and the menu), ZIRMgr.ini (the manager's own) and default.ini
// (the last fallback of the cascaded lookup), all in <settings root>Settings\, section [main] by default.
class SettingsFiles {
 public:
  explicit SettingsFiles(FileSystem& fs);
  // settings.ini lives in the program folder's Resources\Settings until the settings root is seeded.
  void Open(const std::string& settingsIniPath, const std::string& settingsDir, const std::string& exeBaseName);
  void ReopenSettingsIni(const std::string& path);
  // Told once per file when a write is refused because the user made the file read-only.
  void SetReadOnlyNotice(ReadOnlyNotice& notice);

  IniFile& Settings() { return *settings_; }
  IniFile& Manager() { return *manager_; }
  IniFile& Defaults() { return *defaults_; }

  // settings.ini, then ZIRMgr.ini, then default.ini; a text equal to the default falls through to the
  // next file, so an explicit value equal to the default also falls through.
  std::string Cascade(const std::string& key, const std::string& def);

 private:
  std::unique_ptr<IniFile> settings_, manager_, defaults_;
};

// Values read at start-up; the subsystems read their other keys where they use them.
// The player's priority (`PriorityPlayer`), emergency doubling (`EFrameDoubling`) and the on-screen time
// (`OSDDelaySec`) are not among them: the menu changes them while the manager runs, and their readers read
// them when they use them.
struct GlobalSettings {
  std::string lngFile = "Russian";
  int monNum = 0;
  double zirIndexWarningValue = 0.95;
  double cpuLoadWarningValue = 90;
  double reloadAVSFactor = 0.5;
  uint8_t cbMode = 0;
  int defInterface = 0;
  int cntMeasureIndexCpu = 10;
  bool indexCpuControl = false;
  bool deInterlace = false;
  bool mgrOnTop = true;
  int fpsD3DCycleCount = 50;
  std::string zuvadavovadType;
  std::string customZuvadavovadType = "8:8:300:1";
  bool enableHWZuvadavovad = false;
  std::string blackListApps;
  int stopSmoothIfFramerateMoreThan = 85;
  int scaleFactor = 100;
  int forceRAWinDecoder = 1;
  int osdTop = 0;
  int osdLeft = 10;
  double deltaFPS = 0;
  int exWaitMs = 30000;
  bool checkForUpdates = true;
  bool multiPlayersSupport = true;
};

// The key read before the language is loaded (the language file).
void ReadEarlySettings(SettingsFiles& files, GlobalSettings& g);
// ZIRMgr.ini's keys, read once the settings root is seeded: MonNum to StopSmoothIfFramerateMoreThan,
// and ScaleFactor.
void ReadManagerSettings(SettingsFiles& files, GlobalSettings& g);
// The cascaded keys, read once ffdshow's registry settings are in place.
void ReadCascadedSettings(SettingsFiles& files, GlobalSettings& g);
// The effective scale of the windows in pixels per inch: the screen's (96 when implausible), times
// ScaleFactor in percent when that lies within 20 to 500.
int EffectiveScale(int screenPpi, int scaleFactor);

}  // namespace zir
