// The tray: the user's whole interface. The icon and hint follow the playback state, the popup is built
// from ZIRMgr.config and the code-built entries each time it opens, every item is handled by one command
// handler, and the hot keys act as their menu items do. Portable: the icon, the popup and the hot-key
// registrations come from the platform through TrayIcon, MenuHost and HotKeyRegistrar.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/folders.h"
#include "common/filesystem.h"
#include "ui/hot_key_form.h"
#include "ui/hot_key_table.h"
#include "ui/language.h"
#include "ui/menu_file.h"
#include "ui/osd.h"
#include "ui/playback_view.h"
#include "ui/tray_commands.h"

namespace zir {

struct TrayParts {
  TrayIcon& icon;
  MenuHost& popup;
  HotKeyRegistrar& registrar;
  FileSystem& fs;
  SettingsFiles& settings;
  Language& language;
  Osd& osd;
  Log& log;
  MessageBoxes& boxes;
  const Folders& folders;     // known once start-up has found them
  std::string menuFilePath;   // <program folder>ZIRMgr.config
};

class Tray : public PlaybackView, public TrayMenu, public HotKeys, public HotKeyEditor {
 public:
  Tray(const TrayParts& parts, TrayCommands& commands, TrayWindows& windows);

  // PlaybackView
  void TrayState(int state, const std::string& text) override;
  void RefreshTrayText() override;
  void RefreshProfileMenu() override {}  // the popup is built afresh each time it opens
  void RefreshMenuSwitches() override {}
  void SuspendChecked(bool checked) override { stopped_ = checked; }
  void DeinterlaceState(int64_t value) override { deinterlace_ = value != 0; }
  void ShowOsd(const std::string& text, OsdKind kind) override { p_.osd.Show(text, kind); }
  void HideOsd() override { p_.osd.Hide(); }
  // TrayMenu
  void Build() override;
  void SyncSwitches() override;
  // HotKeys
  void Register() override;
  // HotKeyEditor: the hot-key window's rows and its save.
  std::vector<HotKeyFormRow> FormRows() override;
  std::vector<HotKeyFormRow> SaveForm(const std::vector<HotKeyFormRow>& rows) override;

  // The tray icon's mouse: the popup, and the default item.
  void OnRightClick();
  void OnDoubleClick();
  // Form1's hot-key message.
  void OnHotKey(int id);
  // The chosen item of the popup.
  void Command(int id);
  // The icon came back after the notification area restarted.
  void ShowAgain();
  // The busy animation while external commands and benchmarks run: frame n shows the next picture; End
  // puts the state's icon back.
  void BusyFrame(int n);
  void BusyEnd();

  // The popup as it would open now (also what the tests read).
  std::vector<MenuNode> Compose();
  const std::vector<MenuItm>& Entries() const { return entries_; }
  const HotKeySet& HotKeyTable() const { return hotKeys_; }
  int IconShown() const { return icon_; }

 private:
  std::string T(const std::string& ru) const { return p_.language.Tr(ru); }
  void LoadEntries();
  void AddCodeEntries();
  bool Act(const MenuNode& node, const MenuNode* parent);
  void Generic(const MenuNode& node, const MenuNode* parent);
  void ToggleManagerSwitch(const char* key, bool& on);
  bool ManagerSwitch(const char* key, bool def);
  void WriteManagerSwitch(const char* key, bool on);
  void ToggleOsd();
  void ExportScript(const std::string& caption);
  void ToggleDeinterlace();
  void ToggleAutoCrop();
  void ToggleLight();
  void NextStereoMode();
  void ToggleGpu();
  void ToggleSubtitles();
  void ShowFileInfo();
  void Toast(const std::string& ru, const std::string& state);
  void RunDefaultItem();
  std::string SettingsText(const std::string& key);
  IniFile& HotKeyIni();
  bool Smoothing() const;  // the tray shows the playback text

  TrayParts p_;
  TrayCommands& commands_;
  TrayWindows& windows_;
  HotKeySet hotKeys_;
  std::unique_ptr<IniFile> hotkeyIni_;
  std::vector<MenuItm> entries_;
  std::vector<MenuNode> shown_;   // the popup last composed, for its command ids
  int icon_ = -1;
  int state_ = -1;
  std::string ruText_, text_;
  bool built_ = false, stopped_ = false, deinterlace_ = false, playbackKeys_ = true;
};

// "hh:mm:ss" of a position in seconds.
std::string ClockText(int64_t seconds);

}  // namespace zir
