// The tray: the user's whole interface. The icon and hint follow the playback state, the popup is built
// from ZIRMgr.config and the code-built entries each time it opens, each item runs the handler of its
// command (tray_actions.cpp has the table), and the hot keys act as their menu items do. Portable: the
// icon, the popup and the hot-key registrations come from the platform through TrayIcon, MenuHost and
// HotKeyRegistrar; what the items reach comes through TrayPorts.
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

// The fixed commands of the menu. An item gets its command when the popup is composed (a code-built item
// when it is made, an entry of the menu file by its translated caption, the first row of the command table
// that matches); choosing the item runs the command's handler. An item without one stands for its entry's
// setting.
enum class TrayCommand : int {
  None = 0,
  Exit, PerformanceGraphs, Autostart, ShowOsd, Deinterlace, EmergencyDoubling, DropEven, CheckForUpdates,
  HotKeys, StopOrResume, Diagnostics, LastLog, HiddenSettings, LastScript, ExportScript, ExportXvid, About,
  FilterByFrameRate, NearestLarger, AutoLighten, ResetProfiles, AutoCrop, JitterTest, ConfigureRizevedu,
  // Code-built items.
  ShowProfile, AddProfile, DeleteProfile, InterfaceLevel,
  // A submenu whose values the engine reads itself: choosing one refreshes the engine's settings instead of
  // setting the whole video up again.
  EngineSubmenu,
};

class Tray : public PlaybackView, public TrayMenu, public HotKeys, public HotKeyEditor, public TrayInput {
 public:
  Tray(const TrayParts& parts, const TrayPorts& ports);
  // The services the items reach are built after the tray they report to: the composition root connects
  // them once they exist, and until then every port is its stand-in.
  void Connect(const TrayPorts& ports) { ports_ = ports; }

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
  HotKeySave SaveForm(const std::vector<HotKeyFormRow>& rows) override;

  // The tray icon's mouse: the popup, and the default item.
  void OnRightClick() override;
  void OnDoubleClick() override;
  // Form1's hot-key message.
  void OnHotKey(int id) override;
  // The chosen item of the popup.
  void Command(int id);
  // The icon came back after the notification area restarted.
  void ShowAgain() override;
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
  struct CommandRow;
  // The item chosen, for its command's handler.
  struct Chosen {
    const MenuNode& item;
    const MenuNode* parent;
    const CommandRow& row;
  };
  // One line of the command table: the caption the menu shows (translated; none for an item only code
  // makes), the command, its handler, and for a fixed switch its key in ZIRMgr.ini with its default.
  struct CommandRow {
    const char* caption;
    TrayCommand command;
    void (*run)(Tray& tray, const Chosen& chosen);
    const char* switchKey = nullptr;
    bool switchDefault = false;
  };
  static const std::vector<CommandRow>& Commands();
  static const CommandRow* RowOf(int command);

  std::string T(const std::string& ru) const { return p_.language.Tr(ru); }
  void LoadEntries();
  void AddCodeEntries();
  MenuNode ProfileMenu();
  MenuNode InterfaceMenu();
  void AssignCommands(std::vector<MenuNode>& nodes, const std::vector<std::string>& captions);
  void SetCheckMarks(std::vector<MenuNode>& nodes);
  void Run(const MenuNode& item, const MenuNode* parent);
  void Setting(const MenuNode& item, const MenuNode* parent);
  void ChooseInterface(const MenuNode& item);
  void DeleteProfile();
  void FlipSwitch(const CommandRow& row, bool reapply);
  bool ManagerSwitch(const char* key, bool def);
  void WriteManagerSwitch(const char* key, bool on);
  void ToggleOsd();
  void ExportScript(int mode);
  void ToggleDeinterlace();
  void ToggleAutoCrop();
  void ToggleLight();
  void NextStereoMode();
  void ToggleGpu();
  bool GpuAvailable();
  void ToggleJitterTest();
  void ToggleSubtitles();
  void ToggleRizevedu();
  void ShowFileInfo();
  void RunDefaultItem();
  IniFile& HotKeyIni();
  void RunHotKey(int id);
  // The settings files' refused writes before an action the user asked for, to tell the user afterwards
  // of a change the files did not keep.
  struct SaveWatch { uint64_t settings, manager, defaults; };
  SaveWatch WatchSaves();
  void TellUnsaved(const SaveWatch& before);
  bool Smoothing() const;  // the tray shows the playback text
  std::string HintOf(const std::string& shownStatus);
  void ChooseLight(const std::string& key, const std::string& value);

  TrayParts p_;
  TrayPorts ports_;
  HotKeySet hotKeys_;
  std::unique_ptr<IniFile> hotkeyIni_;
  std::vector<MenuItm> entries_;
  std::vector<MenuNode> shown_;   // the popup last composed, for its command ids
  int icon_ = -1;
  int state_ = -1;
  std::string ruText_, text_, hint_;
  // The stereo hot key's order of layouts and the decoder window it was made for.
  std::string stereoCycle_;
  uint64_t stereoWindow_ = 0;
  bool built_ = false, stopped_ = false, deinterlace_ = false, playbackKeys_ = true;
  // The jitter test: off at every start; the menu's mirror in settings.ini tells the "play" command.
  bool jitter_ = false;
};

// "hh:mm:ss" of a position in seconds.
std::string ClockText(int64_t seconds);

}  // namespace zir
