// The player link as the program runs it: ffdshow's set-up over the link and the registry (the
// FfdshowSetup port), and the copy-data slot of Form1 (ffdshow's replies, and the test channel when
// ZIR_TEST_HOOKS=1 is in the environment).
#pragma once
#include <windows.h>

#include <string>

#include "app/settings.h"
#include "app/app_state.h"
#include "filterchain/ffdshow_registry.h"
#include "filterchain/ffdshow_setup.h"
#include "maintenance/command_runner.h"
#include "performance/performance_graphs.h"
#include "profiles/profile_set_window.h"
#include "profiles/win32/profile_dialogs.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"
#include "platform/registry.h"
#include "platform/win32/message_router.h"
#include "playerlink/ffdshow_link.h"
#include "playerlink/player.h"
#include "common/null_port.h"
#include "maintenance/environment_check.h"
#include "media/win32/manual_crop_window.h"

namespace zir {

class FfdshowSetupOverLink : public FfdshowSetup {
 public:
  FfdshowSetupOverLink(Registry& reg, FileSystem& fs, SettingsFiles& settings, const AppState& state,
                       FfdshowLink& link, PlayerTracker& players, MessagePump& pump)
      : reg_(reg), fs_(fs), settings_(settings), state_(state), link_(link), players_(players), pump_(pump),
        ffdshow_(reg) {}
  bool FirstUseCheck() override;
  void SaveAndConfigure() override;
  void RemoteSetup() override;
  std::string VersionText() override;
  void RestoreUserSettings() override { ffdshow_.Restore(); }

 private:
  void Configure();
  Registry& reg_;
  FileSystem& fs_;
  SettingsFiles& settings_;
  const AppState& state_;
  FfdshowLink& link_;
  PlayerTracker& players_;
  MessagePump& pump_;
  FfdshowRegistry ffdshow_;
};

// What the test channel reaches besides the link: "hook KEY VALUE" runs the user's hook as the tray menu
// does after a changed setting, "autorun ENABLE APPLY" is the tray item's call to the environment check,
// "perfwindow" and "resetwindow" open those windows, "cropwindow [live] [L:T:R:B]" opens the manual crop
// window, clicks its live mode and types into its fields, "profiles add|delete|editor|show NAME" open the
// profile windows.
struct LinkMessagesParts {
  FfdshowLink& link;
  FfdshowSetup& ffdshow;
  CommandRunner& commands;
  EnvironmentCheck& environment;
  PerformanceGraphs& graphs;
  ProfileSetWindow& reset;
  Win32ManualCropWindow& cropWindow;
  Win32ProfileWindows& profiles;
};

class LinkMessages : public WindowMessageHandler {
 public:
  explicit LinkMessages(const LinkMessagesParts& parts);
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  bool OnTestCommand(HWND from, const COPYDATASTRUCT& cds);
  LinkMessagesParts p_;
  bool testHooks_ = false;
};

}  // namespace zir
