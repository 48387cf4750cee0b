// Environment checks at start-up (the installed decoder and frame server, the libraries), the autostart
// entry, the AviSynth a found player loads, and the registry answers the tray menu and the encode export
// ask for.
#pragma once
#include <string>

namespace zir {

class EnvironmentCheck {
 public:
  virtual ~EnvironmentCheck() = default;
  // The module versions report and the removal of the open-with registration. May set the closing flag of
  // the start-up state.
  virtual void Check() = 0;
  virtual void UpdateAutostart() = 0;
  // A player was found in `playerFolder`: logs which avisynth.dll it will use. When that library does not
  // load, the on-screen text that says so (the next start delay is then at least 5001 ms); else "".
  virtual std::string CheckAvisynthLocation(const std::string& playerFolder) = 0;
  // The tray item "Загружать вместе с Windows": with `apply` the entry is written or removed; the result
  // is whether the entry points to this executable.
  virtual bool Autorun(bool enable, bool apply) = 0;
  // Another program's install folder from its uninstall entry ("" when not installed).
  virtual std::string InstallFolder(const std::string& namePrefix) = 0;
  // "*.avi;*.mkv;..." for the open-file command.
  virtual std::string VideoExtensionMasks() = 0;
  // The avisynth.dll described last (at start-up, then the one of the found player) is an AviSynth+
  // build: the ZIRMgr command is then told "avs+".
  virtual bool AvisynthPlus() = 0;
};

class NullEnvironmentCheck : public EnvironmentCheck {
 public:
  void Check() override {}
  void UpdateAutostart() override {}
  std::string CheckAvisynthLocation(const std::string&) override { return ""; }
  bool Autorun(bool, bool) override { return false; }
  std::string InstallFolder(const std::string&) override { return ""; }
  std::string VideoExtensionMasks() override { return ""; }
  bool AvisynthPlus() override { return false; }
};

}  // namespace zir
