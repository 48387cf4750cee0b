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
#include "tray_adapters.h"
#include "ui/tray.h"

namespace zir {

class MachineClassOverBenchmark : public MachineClass {
 public:
  MachineClassOverBenchmark(BenchmarkLibrary& bench, const Folders& folders) : bench_(bench), folders_(folders) {}
  int QuickTest() override { return bench_.QuickTest(); }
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
  ProfileSetAfterReset(ProfileFolderScan& scan, TrayAdapter& tray, Tray& view, const Folders& folders)
      : scan_(scan), tray_(tray), view_(view), folders_(folders) {}
  void CloseProfileEditor() override {
    if (tray_.ProfileWindowShown()) tray_.CloseProfileWindow();
  }
  void ProfileSetReplaced() override {
    scan_.Prepare(folders_.ProfileCfg(), folders_.Profiles());
    tray_.ReapplyPlayback();
    view_.RefreshTrayText();
  }

 private:
  ProfileFolderScan& scan_;
  TrayAdapter& tray_;
  Tray& view_;
  const Folders& folders_;
};

}  // namespace zir
