#include "ui/tray.h"

#include <cstdio>
#include <functional>

#include "app/settings_catalogue.h"
#include "common/decoder_vocabulary.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zir {

namespace {

const char kMain[] = "main";
const char kProfilesMenu[] = "Профили настроек алгоритмов";
const char kInterfaceMenu[] = "Интерфейс";
const char kPriorityKey[] = "PriorityPlayer";
constexpr int kFirstCommandId = 100;
constexpr unsigned kErrorBox = 0x10;  // OK, error icon
constexpr unsigned kExclamationBox = 0x30;  // OK, exclamation icon

// Parents whose values the engine reads itself: the engine settings are refreshed instead of setting the
// whole video up again.
const char* const kEngineParents[] = {"Интерфейс", "Размер прямого буфера кадров", "Цветовое пространство",
                                      "Задержка видео", "BETA: Сила шума", "Плавность на перемотке"};

// The fixed switches kept in ZIRMgr.ini, by their menu captions.
struct FixedSwitch {
  const char* caption;
  const char* key;
};
const FixedSwitch kFixedSwitches[] = {
    {"Выводить OSD сообщения", "ShowOSD"},          {"ffdShow деинтерлейс", "DeInterlace"},
    {"Аварийное удвоение", "EFrameDoubling"},       {"Пропустить каждый второй кадр", "DropEven"},
    {"Проверять обновления", "CheckForUpdates"},    {"Фильтровать профили по частоте", "FPSPriority"},
    {"Ближайший больший по величине потока", "UPFindMethodProf"},
    {"Облегчать настройку при нехватке производительности", "AutoLighten"},
};

MenuNode SeparatorNode() {
  MenuNode n;
  n.kind = MenuNode::Separator;
  return n;
}

bool DefaultOn(const char* key) {
  const std::string k = key;
  return k == "ShowOSD" || k == "CheckForUpdates";
}

}  // namespace

std::string ClockText(int64_t s) {
  if (s < 0) s = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

Tray::Tray(const TrayParts& parts, TrayCommands& commands, TrayWindows& windows)
    : p_(parts), commands_(commands), windows_(windows), hotKeys_(parts.registrar, parts.log) {}

// --- state and hint ---

void Tray::TrayState(int state, const std::string& text) {
  const std::string shown = T(text);
  if (state == state_ && shown == text_) return;
  state_ = state;
  ruText_ = text;
  text_ = shown;
  icon_ = state;
  p_.icon.Show(icon_, TrayHint(text_));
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

void Tray::RefreshTrayText() {
  if (state_ < 0) return;
  text_ = T(ruText_);
  p_.icon.Show(icon_, TrayHint(text_));
}

void Tray::ShowAgain() {
  if (icon_ >= 0) p_.icon.Show(icon_, TrayHint(text_));
}

// The busy pictures are icons 3, 4 and 5 in turn.
void Tray::BusyFrame(int n) { p_.icon.Show(3 + n % 3, TrayHint(text_)); }

void Tray::BusyEnd() { ShowAgain(); }

// --- the menu ---

void Tray::Build() {
  if (!p_.fs.FileExists(p_.menuFilePath)) {
    p_.log.Line("menu file missing: " + p_.menuFilePath);
    p_.boxes.Show(T("Файл конфигурации меню (ZIRMgr.config) не найден.") + "\n" + T("Требуется переустановить ZIR."),
                  kErrorBox);
    commands_.Quit();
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
  // The GPU devices come right after the zir_libflowgpu switch, as its values.
  const std::vector<std::string> devices = windows_.GpuDevices();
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
  add(kPriorityKey, "Приоритет плеера", "", false);
  const char* priorities[] = {"Не изменять", "Средний", "Выше среднего", "Высокий"};
  for (int v = 0; v < 4; ++v) add(std::to_string(v), priorities[v], v == 0 ? "default" : "", true);
}

std::vector<MenuNode> Tray::Compose() {
  if (!built_) LoadEntries(), built_ = true;
  std::vector<MenuNode> menu;
  // The profiles, each opening its window; the active one is the default item.
  MenuNode profiles;
  profiles.kind = MenuNode::Submenu;
  profiles.caption = T(kProfilesMenu);
  const std::string active = windows_.ActiveProfile();
  for (const std::string& name : windows_.ProfileNames()) {
    MenuNode n;
    n.caption = name + " ...";
    n.isDefault = !active.empty() && name == active;
    profiles.children.push_back(n);
  }
  profiles.children.push_back(SeparatorNode());
  for (const char* c : {"Добавить ...", "Удалить ..."}) {
    MenuNode n;
    n.caption = T(c);
    profiles.children.push_back(n);
  }
  menu.push_back(std::move(profiles));
  // Interface levels from ZIRMgr.ini's [interfaces].
  IniFile& mgr = p_.settings.Manager();
  const std::vector<std::string> levels = mgr.Keys("interfaces");
  if (!levels.empty()) {
    MenuNode iface;
    iface.kind = MenuNode::Submenu;
    iface.caption = T(kInterfaceMenu);
    const int current = static_cast<int>(ReadInt(p_.settings, setting::DefInterface));
    for (const std::string& caption : levels) {
      MenuNode n;
      n.kind = MenuNode::Radio;
      n.caption = T(caption);
      n.checked = mgr.ReadInt("interfaces", caption, -1) == current;
      iface.children.push_back(n);
    }
    menu.push_back(std::move(iface));
  }
  menu.push_back(SeparatorNode());
  std::vector<MenuNode> entries = EntryNodes(entries_, p_.settings.Settings(), p_.language);
  for (MenuNode& n : entries) menu.push_back(std::move(n));
  // Marks the program keeps outside settings.ini.
  for (const FixedSwitch& f : kFixedSwitches)
    if (MenuNode* n = FindCaption(menu, T(f.caption))) {
      n->kind = MenuNode::Check;
      n->checked = f.key == std::string("DeInterlace") && commands_.DecoderConnected() ? deinterlace_
                                                                                        : ManagerSwitch(f.key, DefaultOn(f.key));
    }
  if (MenuNode* n = FindCaption(menu, T("Остановить работу ZIR"))) n->kind = MenuNode::Check, n->checked = stopped_;
  if (MenuNode* n = FindCaption(menu, T("Загружать вместе с Windows")))
    n->kind = MenuNode::Check, n->checked = windows_.Autostart();
  HideByInterface(menu, static_cast<int>(ReadInt(p_.settings, setting::DefInterface)),
                  p_.fs.FileExists(p_.folders.program + "rizevedu.exe"), p_.language);
  NumberNodes(menu, kFirstCommandId);
  shown_ = menu;
  return menu;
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
  WriteMenuState(entries_, menu, p_.settings.Settings());
}

void Tray::OnRightClick() {
  if (commands_.DecoderConnected()) deinterlace_ = commands_.DecoderParam(ffparam::kDeinterlace) != 0;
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
  if (!Act(chosen, parent ? &parentCopy : nullptr) && chosen.entry >= 0) Generic(chosen, parent ? &parentCopy : nullptr);
}

bool Tray::Act(const MenuNode& n, const MenuNode* parent) {
  const std::string& c = n.caption;
  const std::string up = parent ? parent->caption : "";
  if (c == T("Выход")) return commands_.Exit(), true;
  if (c == T("Графики производительности")) return windows_.TogglePerformance(true), true;
  if (c == T("Загружать вместе с Windows")) return windows_.SetAutostart(!windows_.Autostart()), true;
  if (c == T("Выводить OSD сообщения")) return ToggleOsd(), true;
  if (c == T("ffdShow деинтерлейс")) return ToggleDeinterlace(), true;
  if (c == T("Аварийное удвоение")) {
    bool on = ManagerSwitch("EFrameDoubling", false);
    return ToggleManagerSwitch("EFrameDoubling", on), true;
  }
  if (c == T("Пропустить каждый второй кадр") || c == T("Фильтровать профили по частоте") ||
      c == T("Ближайший больший по величине потока")) {
    const char* key = c == T("Пропустить каждый второй кадр") ? "DropEven"
                      : c == T("Фильтровать профили по частоте") ? "FPSPriority"
                                                                  : "UPFindMethodProf";
    bool on = ManagerSwitch(key, false);
    ToggleManagerSwitch(key, on);
    commands_.ReapplyPlayback();
    SyncSwitches();
    return true;
  }
  if (c == T("Проверять обновления")) {
    bool on = ManagerSwitch("CheckForUpdates", true);
    ToggleManagerSwitch("CheckForUpdates", on);
    if (on) windows_.StartUpdateCheck();
    return true;
  }
  if (c == T("Изменить горячие клавиши")) return windows_.ShowHotKeyWindow(), true;
  if (c == T("Остановить работу ZIR")) return commands_.StopOrResume(), true;
  if (c == T("Дополнительную информацию")) return commands_.WriteDiagnostics(), true;
  if (c == T("Журнал последнего запуска")) return commands_.OpenInEditor(p_.folders.Logs() + "Log.txt"), true;
  if (c == T("Скрытые настройки")) return commands_.OpenInEditor(p_.settings.Manager().Path()), true;
  if (c == T("AVS-скрипт последнего запуска")) return windows_.ShowLastScript(), true;
  if (c == T("AVS-скрипт для видео") || c == T("AVS-фильтр для XviD4PSP5")) return ExportScript(c), true;
  if (c == T("О программе ...")) return windows_.ShowAbout(), true;
  if (up == T(kProfilesMenu)) {
    if (c == T("Удалить ...")) {
      if (windows_.ProfileNames().size() <= 1)
        p_.boxes.Show(T("Нельзя удалить последний оставшийся профиль!"), kErrorBox);
      else
        windows_.DeleteProfile();
    } else if (c == T("Добавить ...")) {
      windows_.AddProfile();
    } else if (EndsWith(c, " ...")) {
      windows_.ShowProfile(c.substr(0, c.size() - 4));
    }
    return true;
  }
  if (c == T("Сбросить профили")) return windows_.ResetProfiles(), true;
  if (c == T("Автоподрезка черных краев")) return ToggleAutoCrop(), true;
  if (c == T("Тест дрожания")) return windows_.ToggleJitterTest(), true;
  if (up == T(kInterfaceMenu) && n.entry < 0) {
    const int level = static_cast<int>(p_.settings.Manager().ReadInt("interfaces", c, 0));
    // The caption was translated for the menu: find its line by the translated text.
    int chosen = level;
    for (const std::string& k : p_.settings.Manager().Keys("interfaces"))
      if (T(k) == c) chosen = static_cast<int>(p_.settings.Manager().ReadInt("interfaces", k, 0));
    WriteSetting(p_.settings, setting::DefInterface, static_cast<int64_t>(chosen));
    LoadEntries();
    commands_.RunHook("DefInterface", std::to_string(chosen));
    commands_.RefreshEngineSettings();
    return true;
  }
  return false;
}

void Tray::Generic(const MenuNode& n, const MenuNode* parent) {
  const MenuItm& item = entries_[static_cast<size_t>(n.entry)];
  std::string key, value;
  if (item.isValueRow) {
    if (!parent || parent->entry < 0) return;
    key = Trim(StripInterfaceTag(entries_[static_cast<size_t>(parent->entry)].name));
    value = Trim(StripInterfaceTag(item.name));
  } else if (n.kind == MenuNode::Check) {
    key = Trim(StripInterfaceTag(item.name));
    value = n.checked ? "0" : "1";
  } else {
    return;  // a caption the program does not know and no setting: nothing to do
  }
  if (key == kLanguageSettingKey) {
    p_.language.Choose(value, p_.settings.Settings());
    LoadEntries();
    RefreshTrayText();
    return;
  }
  bool written;
  if (std::optional<setting::Id> id = FindSetting(key))
    written = WriteSetting(p_.settings, *id, value);
  else
    written = p_.settings.Settings().WriteString(kMain, key, value);
  if (!written) {
    p_.log.Line("menu: " + key + "=" + value + " was not stored");
    return;
  }
  commands_.RunHook(key, value);
  if (value == "CustomCrop") {
    // The crop is set in its window; its OK sets the video up again with it.
    windows_.ShowCropWindow();
    return;
  }
  if (key == kPriorityKey) commands_.ApplyPlayerPriority();
  const std::string up = parent ? parent->caption : "";
  bool engine = false;
  for (const char* e : kEngineParents) engine = engine || up == T(e);
  if (engine) {
    commands_.RefreshEngineSettings();
  } else {
    commands_.ReapplyPlayback();
    SyncSwitches();
  }
}

// --- switches of ZIRMgr.ini ---

bool Tray::ManagerSwitch(const char* key, bool def) {
  if (std::optional<setting::Id> id = FindSetting(key)) return ReadBool(p_.settings, *id);
  return p_.settings.Manager().ReadBool(kMain, key, def);
}

void Tray::WriteManagerSwitch(const char* key, bool on) {
  if (std::optional<setting::Id> id = FindSetting(key))
    WriteSetting(p_.settings, *id, static_cast<int64_t>(on));
  else
    p_.settings.Manager().WriteBool(kMain, key, on);
}

void Tray::ToggleManagerSwitch(const char* key, bool& on) {
  on = !on;
  WriteManagerSwitch(key, on);
}

void Tray::Toast(const std::string& ru, const std::string& state) { p_.osd.Show(T(ru) + state, OsdKind::Plain); }

// The export takes the smoothing of the playing video. With no video at all the manager opens one itself
// and exports once it plays smoothed; a video that plays without smoothing has nothing to export from,
// and a second player beside it would only compete for the decoder.
void Tray::ExportScript(const std::string& caption) {
  const int mode = caption == T("AVS-скрипт для видео") ? 1 : 2;
  if (commands_.SmoothingActive()) {
    windows_.ExportScript(mode);
  } else if (!commands_.DecoderConnected()) {
    windows_.OpenVideoForExport(mode);
  } else {
    p_.boxes.Show(T("Сформировать AVS-скрипт можно только во время воспроизведения видео с эффектом плавности."),
                  kExclamationBox);
  }
}

void Tray::ToggleOsd() {
  bool on = ManagerSwitch("ShowOSD", true);
  ToggleManagerSwitch("ShowOSD", on);
  // The confirmation of "off" must still reach the screen.
  p_.osd.ForceNext();
  p_.osd.Show(T(on ? "OSD Вкл." : "OSD Выкл."), OsdKind::Plain);
}

void Tray::ToggleDeinterlace() {
  bool on = commands_.DecoderConnected() ? deinterlace_ : ManagerSwitch("DeInterlace", false);
  ToggleManagerSwitch("DeInterlace", on);
  deinterlace_ = on;
  if (commands_.DecoderConnected()) commands_.SetDecoderParam(ffparam::kDeinterlace, on ? 1 : 0);
  p_.osd.Show(T(on ? "Деинтерлейс Вкл." : "Деинтерлейс Выкл."), OsdKind::Plain);
}

void Tray::ToggleAutoCrop() {
  const bool on = !ReadBool(p_.settings, setting::AutoCrop);
  WriteSetting(p_.settings, setting::AutoCrop, static_cast<int64_t>(on));
  commands_.RunHook("AutoCrop", on ? "1" : "0");
  p_.osd.Show(T(on ? "Автоподрезка Вкл." : "Автоподрезка Выкл."), OsdKind::Plain);
  commands_.ReapplyPlayback();
  SyncSwitches();
}

void Tray::ToggleLight() {
  const std::string def = Trim(p_.settings.Manager().ReadString(kMain, "DefaultZuvadavovad", ""));
  const std::string now = Trim(p_.settings.Settings().ReadString(kMain, "Zuvadavovad", ""));
  const std::string next = (!def.empty() && now != def) ? def : "None";
  p_.settings.Settings().WriteString(kMain, "Zuvadavovad", next);
  commands_.ReapplyPlayback();
  SyncSwitches();
}

void Tray::NextStereoMode() {
  if (!commands_.DecoderConnected()) return;
  std::vector<MenuNode> menu = Compose();
  MenuNode* stereo = FindCaption(menu, T("Стерео режим (3D)"));
  if (!stereo || stereo->children.empty() || stereo->entry < 0) return;
  size_t current = 0;
  for (size_t i = 0; i < stereo->children.size(); ++i)
    if (stereo->children[i].checked) current = i;
  const MenuNode& next = stereo->children[(current + 1) % stereo->children.size()];
  if (next.entry < 0) return;
  const std::string value = Trim(StripInterfaceTag(entries_[static_cast<size_t>(next.entry)].name));
  p_.settings.Settings().WriteString(kMain, "StereoMode", value);
  p_.settings.Settings().WriteString(kMain, "StereoMode_AutoDetect", value);
  p_.osd.Show(next.caption, OsdKind::Plain);
  commands_.ReapplyPlayback();
}

void Tray::ToggleGpu() {
  const bool on = !ReadBool(p_.settings, setting::zir_libflowgpu);
  p_.settings.Settings().WriteBool(kMain, "zir_libflowgpu", on);
  p_.osd.Show(T("GPU-ускорение (OpenCL)") + ": " + T(on ? "Вкл." : "Выкл."), OsdKind::Plain);
}

void Tray::ToggleSubtitles() {
  if (!commands_.AvisynthOn()) return;
  const bool on = commands_.DecoderParam(ffparam::kSubtitles) == 0;
  commands_.SetDecoderParam(ffparam::kSubtitles, on ? 1 : 0);
  p_.osd.Show(T(on ? "Субтитры Вкл." : "Субтитры Выкл."), OsdKind::Plain);
}

void Tray::ShowFileInfo() {
  std::string file;
  int64_t pos = 0, duration = 0;
  if (!commands_.PlaybackPosition(file, pos, duration)) return;
  p_.osd.Show("<font color=#FF9900><b>" + file + "</b></font> <b>" + ClockText(pos) + " / " + ClockText(duration) +
                  "</b>",
              OsdKind::Plain);
}

// --- hot keys ---

IniFile& Tray::HotKeyIni() {
  const std::string path = p_.folders.Settings() + "hotkey.ini";
  if (!hotkeyIni_ || hotkeyIni_->Path() != path) hotkeyIni_ = std::make_unique<IniFile>(p_.fs, path);
  return *hotkeyIni_;
}

std::vector<HotKeyFormRow> Tray::FormRows() { return FormRowsOf(hotKeys_.Table(), p_.language); }

std::vector<HotKeyFormRow> Tray::SaveForm(const std::vector<HotKeyFormRow>& rows) {
  for (size_t i = 0; i < rows.size() && i < kHotKeyCount; ++i) {
    const std::optional<uint8_t> key = KeyOfField(rows[i].key);
    if (!key) continue;  // an empty or unusable key field keeps the row as it was
    HotKeyRow e = hotKeys_.Table()[i];
    e.enabled = rows[i].enabled ? 1 : 0;
    e.modifiers = static_cast<uint8_t>(rows[i].modifiers);
    e.key = *key;
    hotKeys_.Save(HotKeyIni(), i, e);
  }
  // The playback keys act only while smoothing: a save outside it leaves them unregistered.
  if (!playbackKeys_) hotKeys_.UnregisterPlaybackKeys();
  return FormRows();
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
  using namespace hotkey;
  switch (id) {
    case kToggleManager: commands_.StopOrResume(); break;
    case kActiveProfile:
      if (windows_.ProfileWindowShown())
        windows_.CloseProfileWindow();
      else
        RunDefaultItem();
      break;
    case kPerformance: windows_.TogglePerformance(false); break;
    case kDeinterlace: ToggleDeinterlace(); break;
    case kJitterTest: windows_.ToggleJitterTest(); break;
    case kOsd: ToggleOsd(); break;
    case kSubtitles: ToggleSubtitles(); break;
    case kFileInfo: ShowFileInfo(); break;
    case kLight: ToggleLight(); break;
    case kRizevedu: {
      const bool on = !p_.settings.Settings().ReadBool(kMain, "EnableHWZuvadavovad", false);
      WriteSetting(p_.settings, setting::EnableHWZuvadavovad, static_cast<int64_t>(on));
      commands_.ReapplyPlayback();
      break;
    }
    case kStereo: NextStereoMode(); break;
    case kGpu: ToggleGpu(); break;
    case kAutoCrop: ToggleAutoCrop(); break;
    default: break;
  }
}

}  // namespace zir
