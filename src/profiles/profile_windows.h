// The profile windows and the parameter override script: what the playback tells them.
#pragma once
#include <string>

namespace zir {

class ProfileWindows {
 public:
  virtual ~ProfileWindows() = default;
  // The editor shows the profile of the playing video (or none).
  virtual void RefreshEditor() = 0;
  // The active profile changed: the windows that show it are told.
  virtual void AnnounceActiveProfile() = 0;
  // override.js again from the current profile and the user's overrides.
  virtual void RegenerateOverride() = 0;
  // The display mode changed: an open setup window goes back to its stored distances from the edges.
  virtual void PlaceAgain() = 0;
};

class NullProfileWindows : public ProfileWindows {
 public:
  void RefreshEditor() override {}
  void AnnounceActiveProfile() override {}
  void RegenerateOverride() override {}
  void PlaceAgain() override {}
};

// The profile folder at start-up: the declarations of ProfileCfg and the profiles of the settings root.
class ProfileFolder {
 public:
  virtual ~ProfileFolder() = default;
  virtual void Prepare(const std::string& profileCfgDir, const std::string& profilesDir) = 0;
};

class NullProfileFolder : public ProfileFolder {
 public:
  void Prepare(const std::string&, const std::string&) override {}
};

}  // namespace zir
