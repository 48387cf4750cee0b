// The parameter editor: the fine parameters of the playing video's profile and the user's overrides of
// the interpolation script, sent to the engine as they change while a video is smoothed; "save and
// close" writes the list values into the profile. Its place is kept in ZIRMgr.ini (F8...).
#pragma once
#include <memory>
#include <string>

#include "profiles/override_script.h"
#include "profiles/win32/profile_dialog.h"

namespace zir {

class ParameterEditor : public ProfileDialog {
 public:
  explicit ParameterEditor(const ProfileWindowsParts& parts) : ProfileDialog(parts) {}
  void Show();
  // Reads the playing profile and the overrides again, when the editor is open.
  void Reload();
  // Enables the controls while changes can reach the engine.
  void Refresh();

 private:
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void Load();
  void Changed(int id);
  // The stored value of the shader the list shows (empty when none is chosen).
  std::string ChosenAlgo();
  void Save();
  // Keeps the window's place and closes it.
  void Close();

  std::string profile_;  // the profile shown; empty when no video is smoothed
  OverrideValues override_;
};

}  // namespace zir
