// The update check: the user identifier it sends, the check at start-up and the periodic one.
#pragma once

namespace zir {

class UpdateCheck {
 public:
  virtual ~UpdateCheck() = default;
  virtual void EnsureUserId() = 0;
  // Start-up: the check runs when CheckForUpdates is on (and at most once a day).
  virtual void AtStartup(bool checkForUpdates) = 0;
  // A clock jump or a long gap (the machine slept): the daily check may be due.
  virtual void Periodic() = 0;
};

class NullUpdateCheck : public UpdateCheck {
 public:
  void EnsureUserId() override {}
  void AtStartup(bool) override {}
  void Periodic() override {}
};

}  // namespace zir
