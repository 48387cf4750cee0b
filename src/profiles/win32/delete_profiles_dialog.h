// The dialog that deletes profiles: a list of the profiles to choose from; the setup window of a deleted
// profile closes.
#pragma once
#include <string>
#include <vector>

#include "profiles/win32/profile_dialog.h"
#include "profiles/win32/profile_setup_window.h"

namespace zir {

class DeleteProfilesDialog : public ProfileDialog {
 public:
  DeleteProfilesDialog(const ProfileWindowsParts& parts, ProfileSetupWindow& setup)
      : ProfileDialog(parts), setup_(setup) {}
  // Always a fresh list: an open dialog is made anew.
  void Show();

 private:
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void DeleteProfiles();

  ProfileSetupWindow& setup_;
  std::vector<std::string> names_;  // the list's profiles, in its order
};

}  // namespace zir
