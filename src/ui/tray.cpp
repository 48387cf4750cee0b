#include "ui/tray.h"

#include <cstdio>
#include <functional>

#include "app/settings_catalogue.h"
#include "common/decoder_vocabulary.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zir {

namespace {

const char kProfilesMenu[] = "Профили настроек алгоритмов";
const char kInterfaceMenu[] = "Интерфейс";
const char kStereoMenu[] = "Стерео режим (3D)";
constexpr int kFirstCommandId = 100;
constexpr unsigned kErrorBox = 0x10;  // OK, error icon
const char kCheckTheFile[] = "Проверьте, что файл не защищен от записи и на диске есть место.";

MenuNode SeparatorNode() {
  MenuNode n;
  n.kind = MenuNode::Separator;
  return n;
}

// Items only code makes: their command is given when they are made, never found by caption.
bool CodeBuilt(TrayCommand c) {
  return c == TrayCommand::ShowProfile || c == TrayCommand::AddProfile || c == TrayCommand::DeleteProfile ||
         c == TrayCommand::InterfaceLevel;
}

}  // namespace

std::string ClockText(int64_t s) {
  if (s < 0) s = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

Tray::Tray(const TrayParts& parts, const TrayPorts& ports)
    : p_(parts), ports_(ports), hotKeys_(parts.registrar, parts.log) {}

// --- state and hint ---

void Tray::TrayState(int state, const std::string& text) {
  const std::string shown = T(text);
  const std::string hint = HintOf(shown);
  if (state == state_ && shown == text_ && hint == hint_) return;
  state_ = state;
  ruText_ = text;
  text_ = shown;
  hint_ = hint;
  icon_ = state;
  p_.icon.Show(icon_, hint_);
  // The ten playback keys are the user's only while smoothing runs: the playback text says so, whichever
  // picture shows it (the crop detection animates the icon under the same text).
  if (Smoothing()) {
    if (!playbackKeys_) hotKeys_.RegisterPlaybackKeys(HotKeyIni());
    playbackKeys_ = true;
  } else if (playbackKeys_) {
    hotKeys_.UnregisterPlaybackKeys();
    playbackKeys_ = false;
  }
}

bool Tray::Smoothing() const { return text_ == T("Воспроизведение"); }

// The hint of a status: while the video plays smoothed with a profile, the conversion it makes stands on
// the second line.
std::string Tray::HintOf(const std::string& shown) {
  std::string status = shown;
  if (shown == T("Воспроизведение")) {
    const std::string conversion = ports_.commands->PlayingConversion();
    if (!conversion.empty()) status += "\r" + conversion;
  }
  return TrayHint(status);
}

void Tray::RefreshTrayText() {
  if (state_ < 0) return;
  text_ = T(ruText_);
  hint_ = HintOf(text_);
  p_.icon.Show(icon_, hint_);
}

void Tray::ShowAgain() {
  if (icon_ >= 0) p_.icon.Show(icon_, hint_);
}

// The busy pictures are icons 3, 4 and 5 in turn.
void Tray::BusyFrame(int n) { p_.icon.Show(3 + n % 3, hint_); }

void Tray::BusyEnd() { ShowAgain(); }

// --- the menu ---

void Tray::Build() {
  if (!p_.fs.FileExists(p_.menuFilePath)) {
    p_.log.Line("menu file missing: " + p_.menuFilePath);
    p_.boxes.Show(T("Файл конфигурации меню (ZIRMgr.config) не найден.") + "\n" + T("Требуется переустановить ZIR."),
                  kErrorBox);
    ports_.commands->Quit();
    return;
  }
  LoadEntries();
  built_ = true;
}

void Tray::LoadEntries() {
  std::string bytes;
  entries_.clear();
  if (!p_.fs.ReadFile(p_.menuFilePath, bytes)) {
    p_.log.Line("menu file could not be read: " + p_.menuFilePath);
  } else {
    const int level = static_cast<int>(ReadInt(p_.settings, setting::DefInterface));
    MenuFileResult r = ReadMenuFile(bytes, level);
    for (const std::string& problem : r.problems) p_.log.Line(problem);
    entries_ = std::move(r.entries);
  }
  AddCodeEntries();
}

void Tray::AddCodeEntries() {
  auto add = [&](const std::string& name, const std::string& caption, const std::string& state, bool value) {
    if (entries_.size() >= kMaxMenuEntries) return;
    MenuItm m;
    m.name = name;
    m.caption = caption;
    m.state = state;
    m.isValueRow = value ? 1 : 0;
    entries_.push_back(std::move(m));
  };
  // With more than one device the GPU switch becomes the choice of one: its values come right after it,
  // "off" and then each named device by its number (the first is 1).
  const std::vector<std::string> devices = ports_.performance->GpuDevices();
  if (devices.size() > 1) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].isValueRow || StripInterfaceTag(entries_[i].name) != "zir_libflowgpu") continue;
      std::vector<MenuItm> rows;
      MenuItm off;
      off.name = "0";
      off.caption = "Выключено";
      off.state = "default";
      off.isValueRow = 1;
      rows.push_back(off);
      for (size_t d = 0; d < devices.size(); ++d) {
        if (Trim(devices[d]).empty()) continue;
        MenuItm row;
        row.name = std::to_string(d + 1);
        row.caption = devices[d];
        row.isValueRow = 1;
        rows.push_back(row);
      }
      entries_[i].state.clear();
      entries_.insert(entries_.begin() + static_cast<long>(i) + 1, rows.begin(), rows.end());
      if (entries_.size() > kMaxMenuEntries) entries_.resize(kMaxMenuEntries);
      break;
    }
  }
  add(kMenuSeparatorKey, "", "", false);
  LanguageMenu languages = p_.language.MenuEntries(p_.settings.Settings());
  add(languages.key, languages.caption, "", false);
  for (const LanguageChoice& c : languages.rows) add(c.fileName, c.displayName, c.inForce ? "default" : "", true);
  add(SpecOf(setting::PriorityPlayer).key, "Приоритет плеера", "", false);
  const char* priorities[] = {"Не изменять", "Средний", "Выше среднего", "Высокий"};
  for (int v = 0; v < 4; ++v) add(std::to_string(v), priorities[v], v == 0 ? "default" : "", true);
}

// The profiles, each opening its window; the active one is the default item.
MenuNode Tray::ProfileMenu() {
  MenuNode profiles;
  profiles.kind = MenuNode::Submenu;
  profiles.caption = T(kProfilesMenu);
  const std::string active = ports_.profiles->ActiveProfile();
  for (const std::string& name : ports_.profiles->ProfileNames()) {
    MenuNode n;
    n.caption = name + " ...";
    n.isDefault = !active.empty() && name == active;
    n.command = static_cast<int>(TrayCommand::ShowProfile);
    n.argument = name;
    profiles.children.push_back(n);
  }
  profiles.children.push_back(SeparatorNode());
  for (TrayCommand c : {TrayCommand::AddProfile, TrayCommand::DeleteProfile}) {
    MenuNode n;
    n.caption = T(RowOf(static_cast<int>(c))->caption);
    n.command = static_cast<int>(c);
    profiles.children.push_back(n);
  }
  return profiles;
}

// The interface levels of ZIRMgr.ini's [interfaces], the one in force checked.
MenuNode Tray::InterfaceMenu() {
  IniFile& mgr = p_.settings.Manager();
  MenuNode iface;
  iface.kind = MenuNode::Submenu;
  iface.caption = T(kInterfaceMenu);
  const int current = static_cast<int>(ReadInt(p_.settings, setting::DefInterface));
  for (const std::string& line : mgr.Keys("interfaces")) {
    MenuNode n;
    n.kind = MenuNode::Radio;
    n.caption = T(line);
    n.checked = mgr.ReadInt("interfaces", line, -1) == current;
    n.command = static_cast<int>(TrayCommand::InterfaceLevel);
    n.argument = line;
    iface.children.push_back(n);
  }
  return iface;
}

std::vector<MenuNode> Tray::Compose() {
  if (!built_) LoadEntries(), built_ = true;
  std::vector<MenuNode> menu;
  menu.push_back(ProfileMenu());
  if (!p_.settings.Manager().Keys("interfaces").empty()) menu.push_back(InterfaceMenu());
  menu.push_back(SeparatorNode());
  std::vector<MenuNode> entries = EntryNodes(entries_, p_.settings.Settings(), p_.settings.Manager(), p_.language);
  for (MenuNode& n : entries) menu.push_back(std::move(n));
  std::vector<std::string> captions;
  for (const CommandRow& row : Commands())
    captions.push_back(row.caption && !CodeBuilt(row.command) ? T(row.caption) : std::string());
  AssignCommands(menu, captions);
  SetCheckMarks(menu);
  // A stereo layout the frame cannot be split into is shown, greyed.
  if (MenuNode* stereo = FindCaption(menu, T(kStereoMenu)))
    for (MenuNode& n : stereo->children)
      if (n.entry >= 0)
        n.disabled = !ports_.commands->StereoModeAllowed(
            static_cast<int>(ParseIntLenient(Trim(StripInterfaceTag(entries_[static_cast<size_t>(n.entry)].name)))));
  // Without an OpenCL device the GPU switch is shown, greyed.
  if (!GpuAvailable()) {
    std::function<void(std::vector<MenuNode>&)> grey = [&](std::vector<MenuNode>& level) {
      for (MenuNode& n : level) {
        if (n.entry >= 0 && !entries_[static_cast<size_t>(n.entry)].isValueRow &&
            Trim(StripInterfaceTag(entries_[static_cast<size_t>(n.entry)].name)) == "zir_libflowgpu")
          n.disabled = true;
        grey(n.children);
      }
    };
    grey(menu);
  }
  HideByInterface(menu, static_cast<int>(ReadInt(p_.settings, setting::DefInterface)),
                  p_.fs.FileExists(p_.folders.program + "rizevedu.exe"), p_.language);
  NumberNodes(menu, kFirstCommandId);
  shown_ = menu;
  return menu;
}

// The entries of the menu file take the command of the first row whose caption they show.
void Tray::AssignCommands(std::vector<MenuNode>& nodes, const std::vector<std::string>& captions) {
  const std::vector<CommandRow>& rows = Commands();
  for (MenuNode& n : nodes) {
    if (n.command == 0 && n.kind != MenuNode::Separator) {
      for (size_t i = 0; i < rows.size(); ++i)
        if (!captions[i].empty() && n.caption == captions[i]) {
          n.command = static_cast<int>(rows[i].command);
          break;
        }
    }
    AssignCommands(n.children, captions);
  }
}

// Marks the program keeps outside settings.ini: the fixed switches of ZIRMgr.ini (the deinterlacing as the
// connected decoder reports it), the stopped manager and the autostart entry.
void Tray::SetCheckMarks(std::vector<MenuNode>& nodes) {
  for (MenuNode& n : nodes) {
    const CommandRow* row = RowOf(n.command);
    const TrayCommand c = row ? row->command : TrayCommand::None;
    if (row && row->switchKey) {
      n.kind = MenuNode::Check;
      n.checked = c == TrayCommand::Deinterlace && ports_.commands->DecoderConnected()
                      ? deinterlace_
                      : ManagerSwitch(row->switchKey, row->switchDefault);
    } else if (c == TrayCommand::JitterTest) {
      n.kind = MenuNode::Check;
      n.checked = jitter_;
    } else if (c == TrayCommand::StopOrResume) {
      n.kind = MenuNode::Check;
      n.checked = stopped_;
    } else if (c == TrayCommand::Autostart) {
      n.kind = MenuNode::Check;
      n.checked = ports_.program->Autostart();
    }
    SetCheckMarks(n.children);
  }
}

void Tray::SyncSwitches() {
  // A damaged settings.ini (binary bytes) is the user's to repair: writing the menu into it would lose
  // what it still holds.
  std::string bytes;
  if (p_.fs.ReadFile(p_.settings.Settings().Path(), bytes) && bytes.find('\0') != std::string::npos) {
    p_.log.Line("settings.ini is damaged; the menu's values are not written into it");
    return;
  }
  const std::vector<MenuNode> menu = Compose();
  WriteMenuState(entries_, menu, p_.settings);
}

void Tray::OnRightClick() {
  if (ports_.commands->DecoderConnected()) deinterlace_ = ports_.commands->DecoderParam(ffparam::kDeinterlace) != 0;
  const std::vector<MenuNode> menu = Compose();
  const int id = p_.popup.Track(menu);
  if (id) Command(id);
}

void Tray::OnDoubleClick() { RunDefaultItem(); }

void Tray::RunDefaultItem() {
  const std::vector<MenuNode> menu = Compose();
  std::function<const MenuNode*(const std::vector<MenuNode>&)> find = [&](const std::vector<MenuNode>& l) {
    for (const MenuNode& n : l) {
      if (n.isDefault) return &n;
      if (const MenuNode* c = find(n.children)) return c;
    }
    return static_cast<const MenuNode*>(nullptr);
  };
  if (const MenuNode* n = find(menu)) Command(n->id);
}

void Tray::Command(int id) {
  const MenuNode* parent = nullptr;
  const MenuNode* node = FindNode(shown_, id, &parent);
  if (!node) return;
  const MenuNode chosen = *node;  // the handlers rebuild shown_
  const MenuNode parentCopy = parent ? *parent : MenuNode{};
  const SaveWatch before = WatchSaves();
  Run(chosen, parent ? &parentCopy : nullptr);
  TellUnsaved(before);
}

// --- changes the settings files did not keep ---

Tray::SaveWatch Tray::WatchSaves() {
  return {p_.settings.Settings().FailedWrites(), p_.settings.Manager().FailedWrites(),
          p_.settings.Defaults().FailedWrites()};
}

// A change the user asked for that a settings file refused (read-only, a full disk) would be lost at the
// next start, or at once: the user is told which file, not only the log.
void Tray::TellUnsaved(const SaveWatch& before) {
  const SaveWatch now = WatchSaves();
  std::vector<std::string> files;
  auto add = [&](uint64_t was, uint64_t is, IniFile& file) {
    if (is != was) files.push_back(file.Path());
  };
  add(before.settings, now.settings, p_.settings.Settings());
  add(before.manager, now.manager, p_.settings.Manager());
  add(before.defaults, now.defaults, p_.settings.Defaults());
  TellUnsavedChange(files, p_.log, p_.boxes, p_.language);
}

// --- hot keys ---

IniFile& Tray::HotKeyIni() {
  const std::string path = p_.folders.Settings() + "hotkey.ini";
  if (!hotkeyIni_ || hotkeyIni_->Path() != path) hotkeyIni_ = std::make_unique<IniFile>(p_.fs, path);
  return *hotkeyIni_;
}

std::vector<HotKeyFormRow> Tray::FormRows() { return FormRowsOf(hotKeys_.Table(), p_.language); }

HotKeySave Tray::SaveForm(const std::vector<HotKeyFormRow>& rows) {
  HotKeySave saved;
  for (size_t i = 0; i < rows.size() && i < kHotKeyCount; ++i) {
    const std::optional<uint8_t> key = KeyOfField(rows[i].key);
    if (!key) continue;  // an empty or unusable key field keeps the row as it was
    HotKeyRow e = hotKeys_.Table()[i];
    e.enabled = rows[i].enabled ? 1 : 0;
    e.modifiers = static_cast<uint8_t>(rows[i].modifiers);
    e.key = *key;
    if (!hotKeys_.Save(HotKeyIni(), i, e)) {
      // The file refused the row: it and the rows after it keep their keys, on disk and in force.
      p_.log.Line("hotkey.ini: " + std::to_string(e.id) + "=" + FormatHotKeyValue(e) + " was not stored in " +
                  HotKeyIni().Path());
      saved.failure = T("Горячие клавиши не сохранены: не удалось записать файл") + "\r\n" + HotKeyIni().Path() +
                      "\r\n" + T(kCheckTheFile);
      break;
    }
  }
  // The playback keys act only while smoothing: a save outside it leaves them unregistered.
  if (!playbackKeys_) hotKeys_.UnregisterPlaybackKeys();
  saved.rows = FormRows();
  return saved;
}

void Tray::Register() {
  hotKeys_.LoadAndRegisterAll(HotKeyIni());
  playbackKeys_ = true;
  // A state shown before the registration keeps the playback keys to smoothing.
  if (state_ >= 0 && !Smoothing()) {
    hotKeys_.UnregisterPlaybackKeys();
    playbackKeys_ = false;
  }
}

void Tray::OnHotKey(int id) {
  const SaveWatch before = WatchSaves();
  RunHotKey(id);
  TellUnsaved(before);
}

void Tray::RunHotKey(int id) {
  using namespace hotkey;
  switch (id) {
    case kToggleManager: ports_.commands->StopOrResume(); break;
    case kActiveProfile:
      if (ports_.profiles->ProfileWindowShown())
        ports_.profiles->CloseProfileWindow();
      else
        RunDefaultItem();
      break;
    case kPerformance: ports_.performance->TogglePerformance(false); break;
    case kDeinterlace: ToggleDeinterlace(); break;
    case kJitterTest: ToggleJitterTest(); break;
    case kOsd: ToggleOsd(); break;
    case kSubtitles: ToggleSubtitles(); break;
    case kFileInfo: ShowFileInfo(); break;
    case kLight: ToggleLight(); break;
    case kRizevedu: ToggleRizevedu(); break;
    case kStereo: NextStereoMode(); break;
    case kGpu: ToggleGpu(); break;
    case kAutoCrop: ToggleAutoCrop(); break;
    default: break;
  }
}

}  // namespace zir
