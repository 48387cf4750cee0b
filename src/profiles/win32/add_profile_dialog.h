// The dialog that adds a profile: the frame size and rate of the new profile, prefilled with the last
// measured video; the new profile is a copy of the one the setup window shows, else of the playing one.
#pragma once
#include "profiles/win32/profile_dialog.h"
#include "profiles/win32/profile_setup_window.h"

namespace zir {

class AddProfileDialog : public ProfileDialog {
 public:
  AddProfileDialog(const ProfileWindowsParts& parts, ProfileSetupWindow& setup) : ProfileDialog(parts), setup_(setup) {}
  void Show();

 private:
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void AddProfile();
  // The first declaration file of ProfileCfg; empty when there is none.
  std::string DefaultMethodFile();

  ProfileSetupWindow& setup_;
};

}  // namespace zir
