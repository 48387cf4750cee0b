// What the user sees of the playback: the tray state and hint, the menu's switches, and the on-screen
// messages. The playback watcher, the player link and the exit report through this one listener; the
// tray, the menu and the on-screen messages implement it.
#pragma once
#include <cstdint>
#include <string>

#include "ui/osd.h"

namespace zir {

// Tray states as the tray shows them.
namespace tray {
constexpr int kPlaying = 0, kWaiting = 1, kPaused = 2, kConfiguring = 3, kStopped = 6, kStoppedPaused = 7,
              kPlayerPaused = 8;
}

class PlaybackView {
 public:
  virtual ~PlaybackView() = default;
  virtual void TrayState(int state, const std::string& text) = 0;
  // The hint shows the status again (profile, rates).
  virtual void RefreshTrayText() = 0;
  virtual void RefreshProfileMenu() = 0;
  // The menu's switches read their settings again (the GPU switch changed).
  virtual void RefreshMenuSwitches() = 0;
  virtual void SuspendChecked(bool checked) = 0;
  // The decoder's deinterlacing as the prepared filter found it.
  virtual void DeinterlaceState(int64_t value) = 0;
  virtual void ShowOsd(const std::string& text, OsdKind kind) = 0;
  virtual void HideOsd() = 0;
};

class NullPlaybackView : public PlaybackView {
 public:
  void TrayState(int, const std::string&) override {}
  void RefreshTrayText() override {}
  void RefreshProfileMenu() override {}
  void RefreshMenuSwitches() override {}
  void SuspendChecked(bool) override {}
  void DeinterlaceState(int64_t) override {}
  void ShowOsd(const std::string&, OsdKind) override {}
  void HideOsd() override {}
};

// Start-up's part of the tray menu and the hot keys.
class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
  virtual void Build() = 0;
  // settings.ini's switches follow the menu's.
  virtual void SyncSwitches() = 0;
};

class NullTrayMenu : public TrayMenu {
 public:
  void Build() override {}
  void SyncSwitches() override {}
};

class HotKeys {
 public:
  virtual ~HotKeys() = default;
  virtual void Register() = 0;
};

class NullHotKeys : public HotKeys {
 public:
  void Register() override {}
};

}  // namespace zir
