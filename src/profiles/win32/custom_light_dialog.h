// The custom edge light window, opened when the tray menu's light type "Своя..." is chosen: the four
// numbers of the custom light type (CustomZuvadavovadType in ZIRMgr.ini), which the scripts read when the
// light type is CustomLight. Saving stores them and sets the playing video up again with them.
#pragma once
#include "profiles/win32/profile_dialog.h"

namespace zir {

class CustomLightDialog : public ProfileDialog {
 public:
  explicit CustomLightDialog(const ProfileWindowsParts& parts) : ProfileDialog(parts) {}
  void Show();

 private:
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) override;
  void Save();
};

}  // namespace zir
