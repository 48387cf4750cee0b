// ffdshow's set-up as start-up, the watcher and the exit ask for it: the defaults on first use, the user's
// values saved and the manager's written, the remote message number agreed, the installed version, and
// the user's values given back at the end.
#pragma once
#include <string>

namespace zir {

class FfdshowSetup {
 public:
  virtual ~FfdshowSetup() = default;
  // ffdshow's default settings on first use. False would end start-up.
  virtual bool FirstUseCheck() = 0;
  // The user's ffdshow values are saved, then the manager's are written.
  virtual void SaveAndConfigure() = 0;
  // The manager's values and the message number again (each return to waiting).
  virtual void RemoteSetup() = 0;
  // The installed ffdshow's version text ("" when unknown).
  virtual std::string VersionText() = 0;
  // The user's saved values back (the exit).
  virtual void RestoreUserSettings() = 0;
};

class NullFfdshowSetup : public FfdshowSetup {
 public:
  bool FirstUseCheck() override { return true; }
  void SaveAndConfigure() override {}
  void RemoteSetup() override {}
  std::string VersionText() override { return ""; }
  void RestoreUserSettings() override {}
};

}  // namespace zir
