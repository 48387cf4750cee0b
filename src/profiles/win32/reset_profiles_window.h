// ResetProfiles, "Выбор стандартных профилей": runs the quick benchmark to suggest a class, shows which
// reference set the user's profiles equal, and on confirmation replaces them with the chosen set. Keyboard
// usable (Tab, Enter, Esc), in the system's dialog font, laid out in pixels of the screen's scaling;
// closing only hides it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/translate.h"
#include "profiles/profile_set.h"
#include "profiles/profile_set_window.h"
#include "platform/filesystem.h"

namespace zir {

struct ResetProfilesParts {
  FileSystem& fs;
  MachineClass& machine;
  SettingsFiles& settings;
  MessageBoxes& boxes;
  Log& log;
  const Translator& tr;
  const Folders& folders;
  ProfileSetListener& listener;
};

class ResetProfilesWindow : public ProfileSetWindow {
 public:
  explicit ResetProfilesWindow(const ResetProfilesParts& parts) : p_(parts) {}
  ~ResetProfilesWindow() override;
  void Show() override;
  void Close() override;
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  bool Create();
  HWND Control(const wchar_t* cls, DWORD style, int id, DWORD exStyle = 0);
  void Place(HWND c, int x, int y, int w, int h) { MoveWindow(c, S(x), S(y), S(w), S(h), FALSE); }
  int S(int px) const { return MulDiv(px, dpi_, 96); }
  void SetText(HWND c, const std::string& utf8);
  void QuickTest();
  void SelectionChanged();
  void Reset();
  SetChoice Chosen() const;
  std::vector<ReferenceSet> Sets() const;
  std::string T(const char* russian) const { return p_.tr.Tr(russian); }

  ResetProfilesParts p_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr, link_ = nullptr;
  int dpi_ = 96;
  bool linkHot_ = false;
  SetChoice suggested_;
  HWND intro_ = nullptr, classCaption_ = nullptr, classes_ = nullptr, accelCaption_ = nullptr, accels_ = nullptr;
  HWND currentCaption_ = nullptr, current_ = nullptr, chosenCaption_ = nullptr, chosen_ = nullptr, note_ = nullptr;
  HWND progress_ = nullptr, quick_ = nullptr, vivizod_ = nullptr, mark_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
};

}  // namespace zir
