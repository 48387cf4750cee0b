// The profile windows as the tray and the link open them: the setup window of one profile, the add and
// delete dialogs, the parameter editor of the playing video's profile and the custom light window, one
// class each.
#pragma once
#include <windows.h>

#include <string>

#include "profiles/profile_windows.h"
#include "profiles/win32/add_profile_dialog.h"
#include "profiles/win32/custom_light_dialog.h"
#include "profiles/win32/delete_profiles_dialog.h"
#include "profiles/win32/parameter_editor.h"
#include "profiles/win32/profile_dialog.h"
#include "profiles/win32/profile_setup_window.h"

namespace zir {

class Win32ProfileWindows : public ProfileWindows {
 public:
  explicit Win32ProfileWindows(const ProfileWindowsParts& parts)
      : editor_(parts), setup_(parts, editor_), add_(parts, setup_), delete_(parts, setup_), light_(parts) {}
  ~Win32ProfileWindows() override { CloseAll(); }

  void ShowSetup(const std::string& profile) { setup_.Show(profile); }
  bool SetupShown() const { return setup_.Shown(); }
  void CloseSetup() { setup_.Close(); }
  void ShowAdd() { add_.Show(); }
  void ShowDelete() { delete_.Show(); }
  void ShowEditor() { editor_.Show(); }
  void ShowCustomLight() { light_.Show(); }
  void CloseAll() {
    light_.Destroy();
    setup_.Destroy();
    add_.Destroy();
    delete_.Destroy();
    editor_.Destroy();
  }
  HWND Setup() const { return setup_.Handle(); }
  HWND Add() const { return add_.Handle(); }
  HWND Delete() const { return delete_.Handle(); }
  HWND Editor() const { return editor_.Handle(); }

  // ProfileWindows
  void RefreshEditor() override { editor_.Refresh(); }
  void AnnounceActiveProfile() override {
    setup_.Retitle();
    editor_.Reload();
  }
  void RegenerateOverride() override { editor_.Reload(); }
  void PlaceAgain() override { setup_.PlaceAgain(); }

 private:
  ParameterEditor editor_;
  ProfileSetupWindow setup_;
  AddProfileDialog add_;
  DeleteProfilesDialog delete_;
  CustomLightDialog light_;
};

}  // namespace zir
