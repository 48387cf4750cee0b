// The update check over the real system: the user identifier from a new GUID, the update server from the
// build (or ZIRMgr.ini's `UpdateHost`), the socket on Form1, the user's date format, the new-version and
// announcement windows, and the download and campaign pages opened in the browser.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "common/translate.h"
#include "maintenance/announcement.h"
#include "maintenance/update_check.h"
#include "maintenance/update_checker.h"
#include "maintenance/win32/notice_window.h"
#include "maintenance/win32/win32_environment_check.h"
#include "maintenance/win32/update_socket.h"
#include "platform/registry.h"
#include "platform/win32/message_router.h"

namespace zir {

// GetDateFormat / GetTimeFormat of the user's locale, and a parse of the same form.
class Win32LocaleDates : public LocaleDates {
 public:
  std::string Format(int64_t localMs) override;
  bool Parse(const std::string& text, int64_t& localMs) override;
};

// What the check needs to know about the rest of the manager.
struct UpdateCheckParts {
  HWND form1;
  Registry& reg;
  SettingsFiles& settings;  // ZIRMgr.ini is open once start-up has read the folders
  Clock& clock;
  Log& log;
  Reporter& reporter;
  MessageBoxes& boxes;
  const Translator& tr;
  AppState& state;
  IdleQuery& idle;
  // RIZevedu as the environment check found it at start-up.
  const Win32EnvironmentCheck& environment;
};

class Win32UpdateCheck : public UpdateCheck, public WindowMessageHandler, public UpdateListener {
 public:
  explicit Win32UpdateCheck(const UpdateCheckParts& parts);
  ~Win32UpdateCheck() override;

  // UpdateCheck
  void EnsureUserId() override;
  void AtStartup(bool checkForUpdates) override;
  void Periodic() override;
  // The tray's "Проверять обновления" was switched on: the result is announced in message boxes.
  void UserSwitchedOn();
  // The installation's user id (empty until start-up made sure of it).
  const std::string& UserId() const { return userId_; }

  // Form1's socket slot.
  bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override;

  // UpdateListener
  void ShowNewVersion(const NewVersionTexts& texts) override;
  void Inform(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void AnnouncementCheck() override;

 private:

  UpdateChecker& Checker();
  UpdateServer Server();
  IniFile& Ini() { return p_.settings.Manager(); }
  void Stored(bool stored);

  class NewVersionActions;
  class AnnouncementActions;

  UpdateCheckParts p_;
  Win32LocaleDates dates_;
  Win32UpdateSocket socket_;
  std::string userId_;
  std::unique_ptr<UpdateChecker> checker_;
  std::unique_ptr<NewVersionActions> newVersionActions_;
  std::unique_ptr<AnnouncementActions> announcementActions_;
  std::unique_ptr<NoticeWindow> newVersion_, announcementWindow_;
  std::unique_ptr<Announcement> announcement_;
};

}  // namespace zir
