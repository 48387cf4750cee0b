#include "sequences/startup.h"

#include "app/settings_catalogue.h"
#include "app/web_pages.h"
#include "common/codepage.h"
#include "common/text.h"

namespace zir {

std::string SupportForumUrl() { return BuildWebPage(WebPage::Forum); }

namespace {
const char kZirKey[] = "Software\\ZIR-Team\\ZIR";
const char kReinstall[] = "\r\nPlease reinstall ZIR.";
}  // namespace

Startup::Startup(StartupHost& host, FileSystem& fs, Registry& reg, Log& log, MessageBoxes& boxes, Reporter& reporter,
                 SettingsFiles& settings, const Translator& tr, AppState& state, const StartupPorts& ports)
    : host_(host), fs_(fs), reg_(reg), log_(log), boxes_(boxes), reporter_(reporter), settings_(settings), tr_(tr),
      st_(state), ports_(ports) {}

bool Startup::Fail(const std::string& message) {
  // Shown before any language is loaded, so never translated.
  boxes_.Show(message, mb::kOk | mb::kIconError);
  st_.closing = true;
  st_.exitCode = 1;
  return false;
}

bool Startup::LocateFolders() {
  st_.programFilesFolder = host_.ProgramFilesFolder();
  uint32_t type = 1;
  if (auto v = reg_.ReadDword(RegRoot::LocalMachine, kZirKey, "SettingsFolderType")) type = *v;
  else if (auto u = reg_.ReadDword(RegRoot::CurrentUser, kZirKey, "SettingsFolderType")) type = *u;
  StartupHost::Folder base = host_.AppDataBase(type == 1);
  StartupHost::Folder docs = host_.DocumentsFolder();
  std::string basePath = base.ansi;
  st_.documentsFolder = docs.ansi;
  st_.appDataPathText = "AppDataPath: " + basePath + " (ANSI)";
  if (!fs_.DirExists(basePath)) {
    // The 8-bit form lost characters outside the code page: the short 8.3 form reaches the same folder
    // through any 8-bit program the manager starts.
    basePath = base.shortForm.empty() ? base.wide : base.shortForm;
    st_.documentsFolder = docs.shortForm.empty() ? docs.wide : docs.shortForm;
    st_.appDataPathText += "\r\nAppDataPath: " + basePath + " (UTF8)";
  }
  st_.appDataBase = basePath;
  st_.folders.settingsRoot = WithSlash(WithSlash(basePath) + SettingsRootName(st_.version));
  return true;
}

void Startup::CopyMissing(const std::string& from, const std::string& to) {
  for (const std::string& name : fs_.ListFiles(from)) {
    std::string target = to + name;
    if (!fs_.FileExists(target)) fs_.CopyFile(from + name, target, true);  // a failed copy stays missing
  }
}

void Startup::SeedFolders() {
  const Folders& f = st_.folders;
  for (const char* name : {"AVS", "Logs", "temp"}) {
    std::string dir = f.settingsRoot + name;
    if (!fs_.DirExists(dir)) fs_.CreateDir(dir);
  }
  for (std::string name : {"Settings", "Profiles"}) {
    std::string source = f.Resources() + name + "\\";
    std::string target = f.settingsRoot + name + "\\";
    if (!fs_.DirExists(target)) {
      if (name == "Profiles") {
        std::string sub = ports_.hardware->ProfileSetSubfolder();
        if (!sub.empty() && fs_.DirExists(source + sub)) source = WithSlash(source + sub);
      }
      if (!st_.closing) {
        fs_.CreateDir(target);
        CopyMissing(source, target);
      }
      if (name == "Settings") settings_.ReopenSettingsIni(f.Settings() + "settings.ini");
    } else if (name == "Settings") {
      CopyMissing(source, target);
    }
    if (name == "Profiles") ports_.profiles->Prepare(f.ProfileCfg(), target);
  }
}

std::string Startup::ErrorLogQuestion(const Translator& tr, const std::string& forum) {
  if (forum.empty())
    return tr.Tr("В журнале предыдущего сеанса работы ZIR-менеджера зарегистрированы ошибки.") + "\r\n" +
           tr.Tr("Окно с журналом Вы видите на экране") + ": LastErrorLog.txt";
  return tr.Tr("В журнале предыдущего сеанса работы ZIR-менеджера зарегистрированы ошибки.") + " " +
         tr.Tr("Рекомендуется сообщить о них разработчикам на форум поддержки ZIR: ") + forum + "\r\n" +
         tr.Tr("Вам нужно найти подходящую тему на форуме, скопировать туда содержимое журнала и описать "
               "подробности ошибки.") +
         "\r\n" + tr.Tr("Окно с журналом Вы видите на экране") + ": LastErrorLog.txt" + "\r\n\r\n" +
         tr.Tr("Перейти на форум поддержки ZIR?");
}

void Startup::ReadOnlyFile(const std::string& path) {
  log_.Line(T("Файл настроек доступен только для чтения, изменения в него не записываются") + ": " + path);
}

bool Startup::Run() {
  // One manager at a time: a second start ends silently.
  if (!host_.AcquireSingleInstance()) {
    st_.closing = true;
    return false;
  }
  // The program folder: its VersionInfo.cmd hook runs first, and it becomes the current folder.
  st_.folders.program = WithSlash(host_.ProgramFolder());
  if (fs_.FileExists(st_.folders.program + "VersionInfo.cmd")) ports_.commands->RunVersionInfo(st_.folders.program);
  host_.SetCurrentFolder(st_.folders.program);
  // The version texts and the data folders.
  st_.version = MakeVersionTexts(host_.FileVersion());
  st_.exeDate = "(" + host_.ExeDateText() + ")";
  LocateFolders();
  if (!st_.programFilesFolder.empty()) {
    // Files an older install left redirected by the system's virtualisation would shadow the real ones.
    auto folderName = [](const std::string& p) { return FileNameOf(ParentDir(WithSlash(p) + "x")); };
    std::string store = JoinPath(ParentDir(st_.appDataBase), "Local\\VirtualStore\\" +
                                 folderName(st_.programFilesFolder) + "\\" + folderName(st_.folders.program));
    if (fs_.DirExists(store)) fs_.DeleteTree(store);
  }
  // The settings root and its Logs folder must exist; without them nothing can be kept.
  const std::string& root = st_.folders.settingsRoot;
  if (!fs_.DirExists(root)) fs_.CreateDir(root);
  if (!fs_.DirExists(root)) return Fail("Cannot create folder " + root + kReinstall);
  std::string logs = root + "Logs";
  if (!fs_.DirExists(logs)) fs_.CreateDir(logs);
  if (!fs_.DirExists(logs)) return Fail("Cannot create folder " + logs + kReinstall);
  // The previous log is kept for its errors and deleted: a log that stays means the folder refuses writes.
  std::string logPath = st_.folders.Logs() + "Log.txt";
  if (fs_.FileExists(logPath)) {
    std::string bytes;
    fs_.ReadFile(logPath, bytes);
    st_.previousLog = AnsiToUtf8(bytes);
    fs_.DeleteFile(logPath);
    if (fs_.FileExists(logPath)) return Fail("You have not rights to write to folder " + logs + kReinstall);
  }
  // Every run starts with an empty Logs folder.
  for (const std::string& name : fs_.ListFiles(st_.folders.Logs())) fs_.DeleteFile(st_.folders.Logs() + name);
  // The new log.
  log_.SetPath(logPath);
  log_.Line("Start: ZIRMgr " + st_.version.manager + " (" + st_.version.build + ") starts...");
  log_.Line(st_.appDataPathText);
  log_.Line("Start: read settings file settings.ini");
  // settings.ini (the shipped copy until the settings root is seeded) and the language it names.
  std::string settingsIni = st_.folders.Settings() + "settings.ini";
  if (!fs_.FileExists(settingsIni)) settingsIni = st_.folders.Resources() + "Settings\\settings.ini";
  settings_.Open(settingsIni, st_.folders.Settings(), host_.ExeBaseName());
  settings_.SetReadOnlyNotice(*this);
  reporter_.SetManagerIni(&settings_.Manager());
  ReadEarlySettings(settings_, st_.settings);
  log_.Line("Start: load language file - " + st_.settings.lngFile);
  ports_.language->Load(st_.settings.lngFile);
  // The table of known AviSynth versions, for the environment report.
  std::string versions;
  if (fs_.ReadFile(st_.folders.Resources() + "Avisynth\\versions.txt", versions)) st_.avisynthVersions = AnsiToUtf8(versions);
  // ffdshow's defaults on its first use; a refused check ends the start.
  Line("проверка установленного фреймсервера Avisynth");
  if (!ports_.ffdshow->FirstUseCheck()) st_.closing = true;
  // Errors of the previous run: shown in the editor, with the offer to report them.
  if (!st_.closing && st_.previousLog.find("; Error: ") != std::string::npos) {
    std::string errPath = st_.folders.Logs() + "LastErrorLog.txt";
    fs_.WriteFile(errPath, Utf8ToAnsi(st_.previousLog));
    host_.OpenInNotepad(errPath);
    const std::string forum = SupportForumUrl();
    const unsigned buttons = forum.empty() ? mb::kOk : mb::kYesNo;
    int answer = boxes_.Show(ErrorLogQuestion(tr_, forum), buttons | mb::kIconExclamation | mb::kTopmost);
    if (!forum.empty() && answer == mb::kIdYes) host_.OpenUrl(forum);
  }
  // The watcher's idle values and the processor.
  Line("очистка папки Logs");
  ports_.watcher->ResetToIdle();
  Line("определение процессора и числа потоков");
  ports_.hardware->DetectCpu();
  // The settings root's folders, seeded from the program folder where they are missing.
  Line("подготовка папок ZIRMgr");
  SeedFolders();
  // The manager's own settings (ZIRMgr.ini).
  if (!st_.closing) {
    log_.Line("Start: " + T("чтение файла настроек") + " " + host_.ExeBaseName() + ".ini");
    ReadManagerSettings(settings_, st_.settings);
  }
  // The video adapters, then the command line: an installer's /CopyProfilesAndExit ends here once the
  // profiles are seeded; /x64 marks a 64-bit player's manager.
  Line("определение числа и параметров видеоадаптеров");
  ports_.hardware->DetectAdapters();
  std::vector<std::string> args = host_.Arguments();
  if (!args.empty()) {
    if (EqualsNoCase(args[0], "/CopyProfilesAndExit")) st_.closing = true;
    else if (EqualsNoCase(args[0], "/x64")) st_.x64Mode = true;
  }
  // A closing flag set so far ends the start before anything is registered.
  if (st_.closing) {
    Line("закрытие ZIRMgr");
    return false;
  }
  // Monitors, the process priority, the hot keys, the scale of the windows.
  Line("определение числа и параметров мониторов");
  ports_.monitors->Enumerate();
  Line("отключение записи LNG-файла при включенном контроле учетных записей");
  Line("изменение приоритета ZIR-менеджера");
  host_.SetHighPriority();
  Line("регистрация горячих клавиш в системе");
  ports_.hotKeys->Register();
  st_.effectiveScale = EffectiveScale(host_.ScreenPixelsPerInch(), st_.settings.scaleFactor);
  // The environment check may refuse to go on; the menu is still built below (a missing menu file ends
  // the program on its own) before the start ends.
  bool environmentRefused = false;
  if (!st_.closing) {
    ports_.environment->Check();
    Line("актуализация состояния автостарта ZIRMgr в реестре");
    ports_.environment->UpdateAutostart();
    environmentRefused = st_.closing;
  }
  // ffdshow's and ReClock's registry settings, the user id, the cascaded settings; Timer=ON goes into
  // ZIRMgr.ini as every start has written it (the manager itself does not read it).
  Line("еще работа с реестром");
  ports_.ffdshow->SaveAndConfigure();
  ports_.reclock->ReadSettings();
  ports_.updates->EnsureUserId();
  ports_.reclock->ReadSpeeds();
  ReadCascadedSettings(settings_, st_.settings);
  settings_.Manager().WriteString("main", "Timer", "ON");
  // The tray menu, then settings.ini brought in line with it and the lighting's hardware section.
  Line("формирование меню");
  ports_.menu->Build();
  if (environmentRefused) {
    Line("закрытие ZIRMgr");
    return false;
  }
  Line("обновление файла настроек settings.ini");
  ports_.menu->SyncSwitches();
  ports_.light->WriteHardwareSection();
  // The About window's texts, and the update check of the start.
  log_.Line("Start: " + T("оформление окна ") + "\"" + T("О программе") + "\"");
  st_.settings.checkForUpdates = ReadBool(settings_, setting::CheckForUpdates);
  st_.settings.multiPlayersSupport = ReadBool(settings_, setting::MultiPlayersSupport);
  ports_.updates->AtStartup(st_.settings.checkForUpdates);
  // The watcher waits for a decoder; ffdshow's remote control is set up and the watcher returns to waiting.
  Line("включение режима ожидания ffdShow");
  ports_.watcher->Prepare();
  Line("подготовка к работе завершена");
  log_.ResetInterval();
  ports_.watcher->BeginWaiting();
  ports_.ffdshow->RemoteSetup();
  ports_.watcher->ReturnToWaiting();
  return true;
}

}  // namespace zir
