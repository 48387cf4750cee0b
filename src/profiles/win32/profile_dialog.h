// What the four profile windows share: the parts of the manager they use, the modeless dialog made from a
// template in memory with its window procedure, and the small helpers for their controls. Dialogs are laid
// out in dialog units with the system's dialog font; the rules they follow live in profiles/profile_forms.h
// and profiles/override_script.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/translate.h"
#include "profiles/profile_forms.h"
#include "profiles/profile_store.h"
#include "profiles/win32/dialog_template.h"

namespace zir {

// What the profile windows need from the rest of the manager; the composition root answers.
class ProfileWindowsHost {
 public:
  virtual ~ProfileWindowsHost() = default;
  // The profile of the playing video; empty when none.
  virtual std::string ActiveProfile() = 0;
  // The method or the profile set changed: the playing video is set up again.
  virtual void ReapplyPlayback() = 0;
  virtual void TogglePerformance() = 0;
  virtual HWND PerformanceHandle() = 0;
  virtual void ShowLastScript() = 0;
  // A video is smoothed now.
  virtual bool Smoothing() = 0;
  // The interpolation engine's pipe.
  virtual bool EngineConnected() = 0;
  virtual void EngineSend(uint8_t command, const std::vector<int32_t>& args) = 0;
  // The editor is refreshed: while a video is smoothed the decoder gets the video delay and its AviSynth
  // filter on (EditorRefreshParams).
  virtual void EditorRefreshed() = 0;
};

struct ProfileWindowsParts {
  HINSTANCE instance;
  FileSystem& fs;
  SettingsFiles& settings;
  const AppState& state;
  Log& log;
  MessageBoxes& boxes;
  const Translator& tr;
  ProfileWindowsHost& host;
};

// The window styles the profile windows are made of.
constexpr DWORD kProfileDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_3DLOOK;
constexpr DWORD kDropDownListStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEditFieldStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// A window's rectangle on the screen, and the work area of the screen it is on.
Box BoxOf(HWND h);
Box WorkAreaOf(HWND h);

// One modeless profile dialog. Its messages reach OnMessage from WM_INITDIALOG on, when the handle is
// known; a dialog that goes while its window is open takes the window with it.
class ProfileDialog {
 public:
  explicit ProfileDialog(const ProfileWindowsParts& parts) : p_(parts) {}
  virtual ~ProfileDialog();
  ProfileDialog(const ProfileDialog&) = delete;
  ProfileDialog& operator=(const ProfileDialog&) = delete;

  HWND Handle() const { return hwnd_; }
  bool IsOpen() const { return hwnd_ && IsWindow(hwnd_); }
  // Destroys the window, if there is one.
  void Destroy();

 protected:
  // Creates the window from `t`, hidden; null when it was not created.
  HWND Create(const DialogTemplate& t);
  virtual INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) = 0;

  std::string T(const char* russian) const { return p_.tr.Tr(russian); }
  int Say(const std::string& text, unsigned flags) { return p_.boxes.Show(text, flags); }
  ProfileFolders ProfileDirs() const;
  std::string ProfilePath(const std::string& name) const;

  std::string ControlText(int id) const;
  void SetControlText(int id, const std::string& text);
  void AddComboItem(int id, const std::string& text);
  // In the middle of its screen's work area, shown and in front.
  void ShowCentred();
  // The common controls the windows use (track bars, tooltips), registered once.
  static void InitControls();

  ProfileWindowsParts p_;
  HWND hwnd_ = nullptr;

 private:
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
};

}  // namespace zir
