// The profile windows: the setup window of one profile, the add and delete dialogs and the parameter
// editor of the playing video's profile. Dialogs laid out in dialog units with the system's dialog font;
// the rules they follow live in profiles/profile_forms.h and profiles/override_script.h.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/translate.h"
#include "profiles/override_script.h"
#include "profiles/profile_forms.h"
#include "profiles/profile_store.h"
#include "profiles/profile_windows.h"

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

class Win32ProfileWindows : public ProfileWindows {
 public:
  explicit Win32ProfileWindows(const ProfileWindowsParts& parts);
  ~Win32ProfileWindows() override;

  void ShowSetup(const std::string& profile);
  bool SetupShown() const { return setup_ && IsWindowVisible(setup_); }
  void CloseSetup();
  void ShowAdd();
  void ShowDelete();
  void ShowEditor();
  void CloseAll();
  HWND Setup() const { return setup_; }
  HWND Add() const { return add_; }
  HWND Delete() const { return delete_; }
  HWND Editor() const { return editor_; }

  // ProfileWindows
  void RefreshEditor() override;
  void AnnounceActiveProfile() override;
  void RegenerateOverride() override;

 private:
  struct SetupState;
  template <HWND Win32ProfileWindows::*Handle, INT_PTR (Win32ProfileWindows::*On)(UINT, WPARAM, LPARAM)>
  static INT_PTR CALLBACK DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  INT_PTR OnSetup(UINT msg, WPARAM w, LPARAM l);
  INT_PTR OnAdd(UINT msg, WPARAM w, LPARAM l);
  INT_PTR OnDelete(UINT msg, WPARAM w, LPARAM l);
  INT_PTR OnEditor(UINT msg, WPARAM w, LPARAM l);
  INT_PTR OnSmallDialog(HWND& dialog, UINT msg, WPARAM w, void (Win32ProfileWindows::*ok)());

  void BuildSetup(const std::string& method);
  bool SaveSetup();
  std::string SetupTitle() const;
  void StoreSetupPlace();
  void DockPerformance();
  void AddProfile();
  void DeleteProfiles();
  void LoadEditor();
  void EditorChanged(int id);
  void SaveEditor();

  std::string T(const char* russian) const { return tr_.Tr(russian); }
  int Say(const std::string& text, unsigned flags) { return boxes_.Show(text, flags); }
  ProfileFolders ProfileDirs() const;
  std::string ProfilePath(const std::string& name) const;
  std::string MediaInfoPath() const;
  std::string DefaultMethodFile();

  HINSTANCE instance_;
  FileSystem& fs_;
  SettingsFiles& settings_;
  const AppState& state_;
  Log& log_;
  MessageBoxes& boxes_;
  const Translator& tr_;
  ProfileWindowsHost& host_;

  HWND setup_ = nullptr, add_ = nullptr, delete_ = nullptr, editor_ = nullptr, tips_ = nullptr;
  std::unique_ptr<SetupState> s_;
  std::vector<std::string> deleteNames_;
  // The editor's profile and values.
  std::string editorProfile_;
  std::unique_ptr<ProfileEdit> editorEdit_;
  OverrideValues override_;
};

}  // namespace zir
