// The setup window of one profile: the method and one list or switch per parameter the method declares,
// with the hint of the focused one; OK, apply and cancel, and buttons for the performance window, the last
// script and the parameter editor. Its place is kept in ZIRMgr.ini (F2...), and the performance window
// docks to it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "profiles/win32/parameter_editor.h"
#include "profiles/win32/profile_dialog.h"

namespace zir {

class ProfileSetupWindow : public ProfileDialog {
 public:
  ProfileSetupWindow(const ProfileWindowsParts& parts, ParameterEditor& editor);
  ~ProfileSetupWindow() override;

  void Show(const std::string& profile);
  bool Shown() const { return hwnd_ && IsWindowVisible(hwnd_); }
  // Keeps the window's place and closes it.
  void Close();
  // The profile the window shows; null when it shows none.
  const std::string* ShownProfile() const;
  // The active profile changed: the title says whether this is it.
  void Retitle();
  // An open window goes to the place its stored distances from the work area's edges give (a new display
  // mode moved the edges).
  void PlaceAgain();

 private:
  struct State;
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void OnCommand(int id, int code);
  // Lays the window out for the profile's method, or for `method` chosen in the window but not saved.
  void Build(const std::string& method);
  void AddTooltips();
  Box InitialPlace(const Box& size);
  bool Save();
  std::string Title() const;
  void StorePlace();
  void DockPerformance();

  ParameterEditor& editor_;
  HWND tips_ = nullptr;
  std::unique_ptr<State> s_;
};

}  // namespace zir
