// What the tray's items and hot keys do: the command table (caption, command, handler) and the handlers,
// the generic setting of a menu-file entry, and the toggles the hot keys share with the menu. Every key an
// item writes goes through the settings catalogue, which knows the key's file.
#include "app/settings_catalogue.h"
#include "common/decoder_vocabulary.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "ui/tray.h"

namespace zir {

namespace {

const char kMain[] = "main";
const char kGpuKey[] = "zir_libflowgpu";
const char kJitterKey[] = "JitterTest";
constexpr unsigned kErrorBox = 0x10;        // OK, error icon
constexpr unsigned kExclamationBox = 0x30;  // OK, exclamation icon

}  // namespace

const std::vector<Tray::CommandRow>& Tray::Commands() {
  using C = TrayCommand;
  static const std::vector<CommandRow> rows = {
      {"Выход", C::Exit, [](Tray& t, const Chosen&) { t.ports_.commands->Exit(); }},
      {"Графики производительности", C::PerformanceGraphs,
       [](Tray& t, const Chosen&) { t.ports_.performance->TogglePerformance(true); }},
      {"Загружать вместе с Windows", C::Autostart,
       [](Tray& t, const Chosen&) { t.ports_.program->SetAutostart(!t.ports_.program->Autostart()); }},
      {"Выводить OSD сообщения", C::ShowOsd, [](Tray& t, const Chosen&) { t.ToggleOsd(); }, "ShowOSD", true},
      {"ffdShow деинтерлейс", C::Deinterlace, [](Tray& t, const Chosen&) { t.ToggleDeinterlace(); }, "DeInterlace"},
      {"Аварийное удвоение", C::EmergencyDoubling, [](Tray& t, const Chosen& c) { t.FlipSwitch(c.row, false); },
       "EFrameDoubling"},
      // The profile choice reads these three: the playing video is set up again.
      {"Пропустить каждый второй кадр", C::DropEven, [](Tray& t, const Chosen& c) { t.FlipSwitch(c.row, true); },
       "DropEven"},
      {"Фильтровать профили по частоте", C::FilterByFrameRate,
       [](Tray& t, const Chosen& c) { t.FlipSwitch(c.row, true); }, "FPSPriority"},
      {"Ближайший больший по величине потока", C::NearestLarger,
       [](Tray& t, const Chosen& c) { t.FlipSwitch(c.row, true); }, "UPFindMethodProf"},
      {"Проверять обновления", C::CheckForUpdates,
       [](Tray& t, const Chosen& c) {
         const bool on = !t.ManagerSwitch(c.row.switchKey, c.row.switchDefault);
         t.WriteManagerSwitch(c.row.switchKey, on);
         if (on) t.ports_.program->StartUpdateCheck();
       },
       "CheckForUpdates", true},
      // A switch of ZIRMgr.ini that its entry's generic setting writes.
      {"Облегчать настройку при нехватке производительности", C::AutoLighten, nullptr, "AutoLighten"},
      {"Изменить горячие клавиши", C::HotKeys, [](Tray& t, const Chosen&) { t.ports_.program->ShowHotKeyWindow(); }},
      {"Остановить работу ZIR", C::StopOrResume, [](Tray& t, const Chosen&) { t.ports_.commands->StopOrResume(); }},
      {"Дополнительную информацию", C::Diagnostics,
       [](Tray& t, const Chosen&) { t.ports_.commands->WriteDiagnostics(); }},
      {"Журнал последнего запуска", C::LastLog,
       [](Tray& t, const Chosen&) { t.ports_.commands->OpenInEditor(t.p_.folders.Logs() + "Log.txt"); }},
      {"Скрытые настройки", C::HiddenSettings,
       [](Tray& t, const Chosen&) { t.ports_.commands->OpenInEditor(t.p_.settings.Manager().Path()); }},
      {"AVS-скрипт последнего запуска", C::LastScript,
       [](Tray& t, const Chosen&) { t.ports_.scripts->ShowLastScript(); }},
      {"AVS-скрипт для видео", C::ExportScript, [](Tray& t, const Chosen&) { t.ExportScript(1); }},
      {"AVS-фильтр для XviD4PSP5", C::ExportXvid, [](Tray& t, const Chosen&) { t.ExportScript(2); }},
      {"О программе ...", C::About, [](Tray& t, const Chosen&) { t.ports_.program->ShowAbout(); }},
      {"Сбросить профили", C::ResetProfiles, [](Tray& t, const Chosen&) { t.ports_.profiles->ResetProfiles(); }},
      {"Автоподрезка черных краев", C::AutoCrop, [](Tray& t, const Chosen&) { t.ToggleAutoCrop(); }},
      {"Тест дрожания", C::JitterTest, [](Tray& t, const Chosen&) { t.ToggleJitterTest(); }},
      {"Настроить подсветку RIZevedu...", C::ConfigureRizevedu,
       [](Tray& t, const Chosen&) { t.ports_.program->ConfigureRizevedu(); }},
      // The code-built items.
      {nullptr, C::ShowProfile, [](Tray& t, const Chosen& c) { t.ports_.profiles->ShowProfile(c.item.argument); }},
      {"Добавить ...", C::AddProfile, [](Tray& t, const Chosen&) { t.ports_.profiles->AddProfile(); }},
      {"Удалить ...", C::DeleteProfile, [](Tray& t, const Chosen&) { t.DeleteProfile(); }},
      {nullptr, C::InterfaceLevel, [](Tray& t, const Chosen& c) { t.ChooseInterface(c.item); }},
      // Submenus whose values the engine reads itself.
      {"Интерфейс", C::EngineSubmenu, nullptr},
      {"Размер прямого буфера кадров", C::EngineSubmenu, nullptr},
      {"Цветовое пространство", C::EngineSubmenu, nullptr},
      {"Задержка видео", C::EngineSubmenu, nullptr},
      {"BETA: Сила шума", C::EngineSubmenu, nullptr},
      {"Плавность на перемотке", C::EngineSubmenu, nullptr},
  };
  return rows;
}

const Tray::CommandRow* Tray::RowOf(int command) {
  if (command == 0) return nullptr;
  for (const CommandRow& row : Commands())
    if (static_cast<int>(row.command) == command) return &row;
  return nullptr;
}

void Tray::Run(const MenuNode& item, const MenuNode* parent) {
  const CommandRow* row = RowOf(item.command);
  if (row && row->run)
    row->run(*this, Chosen{item, parent, *row});
  else if (item.entry >= 0)
    Setting(item, parent);
}

// An entry of the menu file that no command claims: its value row or switch is stored under its key.
void Tray::Setting(const MenuNode& n, const MenuNode* parent) {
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
    p_.language.Choose(value, p_.settings);
    LoadEntries();
    RefreshTrayText();
    return;
  }
  if (key == kGpuKey && value != "0" && !GpuAvailable()) {
    p_.log.Line("menu: " + key + "=" + value + ": " + T("OpenCL-видеоадаптеров не обнаружено"));
    return;
  }
  if (!WriteKey(p_.settings, key, value)) {
    p_.log.Line("menu: " + key + "=" + value + " was not stored");
    return;
  }
  ports_.commands->RunHook(key, value);
  ChooseLight(key, value);
  if (value == "CustomCrop") {
    // The crop is set in its window; its OK sets the video up again with it.
    ports_.picture->ShowCropWindow();
    return;
  }
  if (key == SpecOf(setting::PriorityPlayer).key) ports_.commands->ApplyPlayerPriority();
  if (parent && parent->command == static_cast<int>(TrayCommand::EngineSubmenu)) {
    ports_.commands->RefreshEngineSettings();
  } else {
    ports_.commands->ReapplyPlayback();
    SyncSwitches();
  }
}

void Tray::ChooseInterface(const MenuNode& item) {
  const int chosen = static_cast<int>(p_.settings.Manager().ReadInt("interfaces", item.argument, 0));
  WriteSetting(p_.settings, setting::DefInterface, static_cast<int64_t>(chosen));
  LoadEntries();
  ports_.commands->RunHook("DefInterface", std::to_string(chosen));
  ports_.commands->RefreshEngineSettings();
}

void Tray::DeleteProfile() {
  if (ports_.profiles->ProfileNames().size() <= 1)
    p_.boxes.Show(T("Нельзя удалить последний оставшийся профиль!"), kErrorBox);
  else
    ports_.profiles->DeleteProfile();
}

// --- switches of ZIRMgr.ini ---

bool Tray::ManagerSwitch(const char* key, bool def) {
  if (std::optional<setting::Id> id = FindSetting(key)) return ReadBool(p_.settings, *id);
  return p_.settings.Manager().ReadBool(kMain, key, def);
}

void Tray::WriteManagerSwitch(const char* key, bool on) { WriteKey(p_.settings, key, on ? "1" : "0"); }

void Tray::FlipSwitch(const CommandRow& row, bool reapply) {
  WriteManagerSwitch(row.switchKey, !ManagerSwitch(row.switchKey, row.switchDefault));
  if (!reapply) return;
  ports_.commands->ReapplyPlayback();
  SyncSwitches();
}

// The export takes the smoothing of the playing video. With no video at all the manager opens one itself
// and exports once it plays smoothed; a video that plays without smoothing has nothing to export from,
// and a second player beside it would only compete for the decoder.
void Tray::ExportScript(int mode) {
  if (ports_.commands->SmoothingActive()) {
    ports_.scripts->ExportScript(mode);
  } else if (!ports_.commands->DecoderConnected()) {
    ports_.scripts->OpenVideoForExport(mode);
  } else {
    p_.boxes.Show(T("Сформировать AVS-скрипт можно только во время воспроизведения видео с эффектом плавности."),
                  kExclamationBox);
  }
}

void Tray::ToggleOsd() {
  const bool on = !ManagerSwitch("ShowOSD", true);
  WriteManagerSwitch("ShowOSD", on);
  // The confirmation of "off" must still reach the screen.
  p_.osd.ForceNext();
  p_.osd.Show(T(on ? "OSD Вкл." : "OSD Выкл."), OsdKind::Plain);
}

void Tray::ToggleDeinterlace() {
  const bool on = !(ports_.commands->DecoderConnected() ? deinterlace_ : ManagerSwitch("DeInterlace", false));
  WriteManagerSwitch("DeInterlace", on);
  deinterlace_ = on;
  if (ports_.commands->DecoderConnected()) ports_.commands->SetDecoderParam(ffparam::kDeinterlace, on ? 1 : 0);
  p_.osd.Show(T(on ? "Деинтерлейс Вкл." : "Деинтерлейс Выкл."), OsdKind::Plain);
}

void Tray::ToggleAutoCrop() {
  const bool on = !ReadBool(p_.settings, setting::AutoCrop);
  WriteSetting(p_.settings, setting::AutoCrop, static_cast<int64_t>(on));
  ports_.commands->RunHook("AutoCrop", on ? "1" : "0");
  p_.osd.Show(T(on ? "Автоподрезка Вкл." : "Автоподрезка Выкл."), OsdKind::Plain);
  ports_.commands->ReapplyPlayback();
  SyncSwitches();
}

// The edge light chosen in the menu: the light itself is remembered as the one the light hot key switches
// on; a new light type is logged and announced, and the custom type opens its window.
void Tray::ChooseLight(const std::string& key, const std::string& value) {
  if (EqualsNoCase(key, "Zuvadavovad")) {
    if (!EqualsNoCase(value, "None")) WriteKey(p_.settings, "DefaultZuvadavovad", value);
  } else if (EqualsNoCase(key, "ZuvadavovadType")) {
    WriteKey(p_.settings, "DefaultZuvadavovadType", value);
    p_.log.Line(T("Смена подсветки") + ": " + value);
    if (value == "CustomLight") ports_.picture->ShowCustomLightWindow();
    p_.osd.Show(T("Подсветка зафиксирована в скипте"), OsdKind::Plain);
  }
}

// The light hot key: the default light of ZIRMgr.ini (the screen's shape until the user chose one), or
// none when it is already in force.
void Tray::ToggleLight() {
  std::string def = Trim(p_.settings.Manager().ReadString(kMain, "DefaultZuvadavovad", ""));
  if (def.empty() || EqualsNoCase(def, "None")) def = "MON";
  const std::string now = Trim(p_.settings.Settings().ReadString(kMain, "Zuvadavovad", ""));
  const std::string next = now != def ? def : "None";
  WriteKey(p_.settings, "Zuvadavovad", next);
  ports_.commands->ReapplyPlayback();
  SyncSwitches();
}

void Tray::ToggleRizevedu() {
  const bool on = !p_.settings.Settings().ReadBool(kMain, "EnableHWZuvadavovad", false);
  WriteSetting(p_.settings, setting::EnableHWZuvadavovad, static_cast<int64_t>(on));
  ports_.commands->ReapplyPlayback();
}

// The stereo hot key: the next layout of the order made for the connected decoder's video (the layouts its
// frame can be split into), announced by its caption in the stereo submenu.
void Tray::NextStereoMode() {
  if (!ports_.commands->DecoderConnected()) return;
  uint64_t window = 0;
  const std::string cycle = ports_.commands->StereoCycle(window);
  if (window != stereoWindow_ || stereoCycle_.empty()) {
    stereoCycle_ = cycle;
    stereoWindow_ = window;
  }
  int next = -1;
  for (size_t tries = 0; tries < stereoCycle_.size() && next < 0; ++tries) {
    const char c = stereoCycle_[0];
    stereoCycle_ = stereoCycle_.substr(1) + c;
    if (ports_.commands->StereoModeAllowed(c - '0')) next = c - '0';
  }
  if (next < 0) return;
  WriteKey(p_.settings, "StereoMode", std::to_string(next));
  std::vector<MenuNode> menu = Compose();
  if (const MenuNode* stereo = FindCaption(menu, T("Стерео режим (3D)")))
    for (const MenuNode& n : stereo->children)
      if (n.checked) p_.osd.Show(n.caption, OsdKind::Plain);
  ports_.commands->ReapplyPlayback();
  SyncSwitches();
}

bool Tray::GpuAvailable() { return !ports_.performance->GpuDevices().empty(); }

void Tray::ToggleGpu() {
  const bool on = !ReadBool(p_.settings, setting::zir_libflowgpu);
  if (on && !GpuAvailable()) {
    p_.osd.Show(T("GPU-ускорение (OpenCL)") + ": " + T("OpenCL-видеоадаптеров не обнаружено"), OsdKind::Plain);
    return;
  }
  WriteSetting(p_.settings, setting::zir_libflowgpu, static_cast<int64_t>(on));
  p_.osd.Show(T("GPU-ускорение (OpenCL)") + ": " + T(on ? "Вкл." : "Выкл."), OsdKind::Plain);
}

// The jitter test: the "play" command draws a bar that steps evenly from one output frame to the next over
// the picture, so frames shown unevenly are seen as the bar jerking. The playing video is set up again to
// take it in or out.
void Tray::ToggleJitterTest() {
  jitter_ = !jitter_;
  WriteKey(p_.settings, kJitterKey, jitter_ ? "1" : "0");
  p_.osd.Show(T(jitter_ ? "Тест дрожания Вкл." : "Тест дрожания Выкл."), OsdKind::Plain);
  ports_.commands->ReapplyPlayback();
  SyncSwitches();
}

void Tray::ToggleSubtitles() {
  if (!ports_.commands->AvisynthOn()) return;
  const bool on = ports_.commands->DecoderParam(ffparam::kSubtitles) == 0;
  ports_.commands->SetDecoderParam(ffparam::kSubtitles, on ? 1 : 0);
  p_.osd.Show(T(on ? "Субтитры Вкл." : "Субтитры Выкл."), OsdKind::Plain);
}

void Tray::ShowFileInfo() {
  std::string file;
  int64_t pos = 0, duration = 0;
  if (!ports_.commands->PlaybackPosition(file, pos, duration)) return;
  p_.osd.Show("<font color=#FF9900><b>" + file + "</b></font> <b>" + ClockText(pos) + " / " + ClockText(duration) +
                  "</b>",
              OsdKind::Plain);
}

}  // namespace zir
