// The player link as the program runs it: the Win32 ports, the player record, the ffdshow link, ffdshow's
// registry set-up and the exit path, with the start-up steps and the main window's messages they answer.
// The playback watcher reaches the link through Link() and fills its hooks.
#pragma once
#include <windows.h>

#include <string>

#include "app/log.h"
#include "app/settings.h"
#include "app/startup.h"
#include "common/translate.h"
#include "filterchain/ffdshow_registry.h"
#include "filterchain/manager_exit.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "playerlink/ffdshow_link.h"
#include "playerlink/player.h"
#include "playerlink/win32/win32_ports.h"

namespace zir {

class PlayerLinkModule {
 public:
  PlayerLinkModule(Registry& reg, FileSystem& fs, SettingsFiles& settings, Log& log, const Translator& tr,
                   AppState& state);
  // The window that sends the requests and receives ffdshow's WM_COPYDATA answers.
  void Attach(HWND mainWindow);

  // Start-up step 14: ffdshow's default settings on first use. Always true.
  bool FirstUseCheck();
  // Start-up step 29: the user's ffdshow values are saved, then the manager's are written.
  void RegistrySetup();
  // Start-up step 35 and each return to waiting: the manager's values and the message number again.
  void RemoteSetup();
  // The main window's messages: ffdshow's answers (and the test channel when enabled).
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result);
  // The close path (WM_CLOSE, log-off, the end of the menu's exit): ffdshow gets the user's values back.
  void OnClose() { exit_.Finish(); }
  // The menu's exit command; false when the user chose to stay.
  bool RequestExit() { return exit_.Request(); }

  FfdshowLink& Link() { return link_; }
  PlayerTracker& Players() { return players_; }
  FfdshowRegistry& Ffdshow() { return ffdshow_; }
  ManagerExit& Exit() { return exit_; }
  std::string FfdshowVersion();

 private:
  void Configure();
  bool OnTestCommand(HWND from, const COPYDATASTRUCT& cds);

  Registry& reg_;
  FileSystem& fs_;
  SettingsFiles& settings_;
  Log& log_;
  AppState& state_;
  Win32RemotePort remote_;
  Win32ProcessPort processes_;
  PlayerTracker players_;
  FfdshowLink link_;
  FfdshowRegistry ffdshow_;
  ManagerExit exit_;
  bool testHooks_ = false;
};

}  // namespace zir
