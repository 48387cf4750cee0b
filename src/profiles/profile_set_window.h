// The window that replaces the profile set by a reference set of the machine's class: the tray menu opens
// it; it measures the machine through MachineClass and tells of a replaced set through ProfileSetListener.
#pragma once
#include <string>

namespace zir {

class ProfileSetWindow {
 public:
  virtual ~ProfileSetWindow() = default;
  virtual void Show() = 0;
  virtual void Close() = 0;
};

class NullProfileSetWindow : public ProfileSetWindow {
 public:
  void Show() override {}
  void Close() override {}
};

// What the reset asks of the profiles, the playback and the tray.
class ProfileSetListener {
 public:
  virtual ~ProfileSetListener() = default;
  // Before the files change: the profile setup window must not hold a profile that is about to go.
  virtual void CloseProfileEditor() = 0;
  // After: the profiles are scanned again, a playing video is set up again, the tray shows the new set.
  virtual void ProfileSetReplaced() = 0;
};

class NullProfileSetListener : public ProfileSetListener {
 public:
  void CloseProfileEditor() override {}
  void ProfileSetReplaced() override {}
};

// The machine's class as the benchmark library measures it, and where the reference sets lie: the
// performance subsystem answers (through the composition root).
class MachineClass {
 public:
  virtual ~MachineClass() = default;
  // One run of the quick CPU benchmark; 0 without the benchmark library.
  virtual int QuickTest() = 0;
  // The performance class 1..5 of a mark.
  virtual int ClassOfMark(int mark) = 0;
  // The reference set's folder of a class and acceleration.
  virtual std::string ReferenceSetFolder(int performanceClass, bool gpu) = 0;
};

}  // namespace zir
