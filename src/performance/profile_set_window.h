// The window that replaces the profile set by a reference set of the machine's class: the tray menu opens
// it; the rest of the manager hears of a replaced set through ProfileSetListener.
#pragma once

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

}  // namespace zir
