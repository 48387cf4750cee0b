// The environment checks over the real system: version resources, the system folder, the library loader
// and the registry.
#pragma once
#include <string>

#include "app/app_state.h"
#include "app/log.h"
#include "common/filesystem.h"
#include "common/translate.h"
#include "maintenance/environment_check.h"
#include "platform/registry.h"

namespace zir {

class Win32EnvironmentCheck : public EnvironmentCheck {
 public:
  Win32EnvironmentCheck(Registry& reg, FileSystem& fs, Log& log, const Translator& tr, const AppState& state,
                        std::string exePath);

  void Check() override;
  void UpdateAutostart() override;
  std::string CheckAvisynthLocation(const std::string& playerFolder) override;
  bool Autorun(bool enable, bool apply) override;
  std::string InstallFolder(const std::string& namePrefix) override;
  std::string VideoExtensionMasks() override;

  // RIZevedu beside the executable, as the module report found it; the update check compares with it.
  bool RizevedInstalled() const { return rizevedu_; }
  const std::string& RizevedVersion() const { return rizevedVersion_; }
  bool AvisynthPlus() override { return avisynthPlus_; }

 private:
  // Description and CRC text of an avisynth.dll, as the log shows them.
  std::string AvisynthText(const std::string& path);
  std::string T(const std::string& ru) const { return tr_.Tr(ru); }

  Registry& reg_;
  FileSystem& fs_;
  Log& log_;
  const Translator& tr_;
  const AppState& state_;
  std::string exePath_;
  bool rizevedu_ = false;
  std::string rizevedVersion_;
  bool avisynthPlus_ = false;
};

}  // namespace zir
