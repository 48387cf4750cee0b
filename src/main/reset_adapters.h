// The profile-set reset as the program runs it: the machine's class from the benchmark library of the
// program folder, and what a replaced set asks of the rest of the manager (the profile setup window closed
// first, then the profiles scanned again, a playing video set up again with them, the tray's hint
// refreshed; the popup menu is built afresh each time it opens, so its profile list follows by itself).
#pragma once
#include "app/folders.h"
#include "performance/hardware_detection.h"
#include "performance/hardware_rules.h"
#include "profiles/profile_set_window.h"
#include "profiles/profile_store.h"
#include "profiles/win32/profile_dialogs.h"
#include "ui/playback_view.h"
#include "watcher_host.h"

namespace zir {

class MachineClassOverBenchmark : public MachineClass {
 public:
  MachineClassOverBenchmark(BenchmarkLibrary& bench, const Folders& folders) : bench_(bench), folders_(folders) {}
  // Without the library the quick test suggests the lightest class.
  int QuickTest() override { return bench_.QuickTest().value_or(0); }
  int ClassOfMark(int mark) override { return PerformanceClassOf(mark); }
  std::string ReferenceSetFolder(int performanceClass, bool gpu) override {
    return folders_.Resources() + "Profiles\\" + ReferenceSetOf(performanceClass, gpu);
  }

 private:
  BenchmarkLibrary& bench_;
  const Folders& folders_;
};

class ProfileSetAfterReset : public ProfileSetListener {
 public:
  ProfileSetAfterReset(ProfileFolderScan& scan, Win32ProfileWindows& windows, WatcherHost& watcher,
                      PlaybackView& view, const Folders& folders)
      : scan_(scan), windows_(windows), watcher_(watcher), view_(view), folders_(folders) {}
  void CloseProfileEditor() override {
    if (windows_.SetupShown()) windows_.CloseSetup();
  }
  void ProfileSetReplaced() override {
    scan_.Prepare(folders_.ProfileCfg(), folders_.Profiles());
    watcher_.SetUpAgain();
    view_.RefreshTrayText();
  }

 private:
  ProfileFolderScan& scan_;
  Win32ProfileWindows& windows_;
  WatcherHost& watcher_;
  PlaybackView& view_;
  const Folders& folders_;
};

}  // namespace zir
