#include "manager_app.h"

#include <cstdlib>
#include <cstring>

#include "playerlink/test_commands.h"

#include "sequences/startup.h"
#include "platform/win32/win32_text.h"

namespace zir {

void ManagerApp::Compose() {
  const Translator& tr = *language_;
  pump_.AttachTimers({&windows_.Timer1(), &windows_.Timer2(), &windows_.Timer3()});
  remote_.SetOwnWindow(windows_.Form1());

  // The player link, and the watcher it reports to. The watcher is made by start-up; its host is made here,
  // first, so that everything that asks about the playback takes it in its constructor.
  players_ = std::make_unique<PlayerTracker>(remote_, processes_, log_, tr);
  link_ = std::make_unique<FfdshowLink>(remote_, *players_, pump_, clock_, log_, tr);
  ffdshow_ = std::make_unique<FfdshowSetupOverLink>(reg_, fs_, settings_, state_, *link_, *players_, pump_);
  watcher_ = std::make_unique<WatcherHost>(WatcherHostParts{*link_, *players_, windows_.Timer1(), windows_.Timer2(),
                                                            windows_.Timer3(), pump_, fs_, clock_, log_, reporter_,
                                                            settings_, tr, state_});
  link_->Listen(*watcher_);
  players_->Listen(*watcher_);

  // The tray is the playback's view, start-up's menu and hot keys; what its items reach is connected below.
  osdPort_ = std::make_unique<DecoderOsd>(*link_, settings_, state_.settings, *watcher_);
  osd_ = std::make_unique<Osd>(*osdPort_, *osdPort_, tr);
  trayIcon_ = std::make_unique<Win32TrayIcon>(instance_, windows_.Form1(), router_);
  hotKeys_ = std::make_unique<Win32HotKeys>(windows_.Form1());
  std::string exe = Win32StartupHost::ExePath();
  const size_t dot = exe.find_last_of('.');
  if (dot != std::string::npos && dot > exe.find_last_of('\\')) exe.erase(dot);
  TrayParts trayParts{*trayIcon_, *trayIcon_, *hotKeys_, fs_, settings_, *language_, *osd_,
                      log_,       boxes_,     state_.folders, exe + ".config"};
  view_ = std::make_unique<Tray>(trayParts, TrayPorts{});
  trayIcon_->Listen(*view_);
  hotKeys_->Listen(*view_);
  busy_ = std::make_unique<TrayBusyAnimation>(*view_, pump_);
  exit_ = std::make_unique<ManagerExit>(tr, ExitPorts{*watcher_, *link_, pump_, *view_, *ffdshow_, boxes_, *this});

  commands_ = std::make_unique<Win32CommandRunner>(
      CommandRunnerParts{state_, settings_, fs_, pump_, log_, reporter_, boxes_, tr, *busy_, *watcher_});
  HardwareParts hardware{reg_, probe_, assist_, pump_, settings_, log_, boxes_, reporter_, tr, state_, *busy_};
  // The end-to-end tests run on shared, loaded machines: there the benchmark does not wait for idleness.
  // A test knob like the others: only with the test channel switched on.
  const char* hooks = std::getenv(kTestHooksVariable);
  const char* level = std::getenv("ZIR_TEST_IDLE_LEVEL");
  const char* mark = std::getenv("ZIR_TEST_CPU_MARK");
  if (hooks && std::strcmp(hooks, "1") == 0 && level) hardware.idleLevel = std::atoi(level);
  if (hooks && std::strcmp(hooks, "1") == 0 && mark) hardware.givenMark = std::atoi(mark);
  hardware_ = std::make_unique<HardwareDetection>(hardware);
  profiles_ = std::make_unique<ProfileFolderScan>(fs_, log_, tr);
  cropScripts_ = std::make_unique<CommandCropScripts>(*commands_, fs_, state_);
  crop_ = std::make_unique<CropDetector>(settings_, fs_, log_, state_.folders, *cropScripts_);
  light_ = std::make_unique<EdgeLight>(settings_);
  environment_ = std::make_unique<Win32EnvironmentCheck>(reg_, fs_, log_, tr, state_, Win32StartupHost::ExePath());
  updates_ = std::make_unique<Win32UpdateCheck>(UpdateCheckParts{windows_.Form1(), reg_, settings_,
                                                                 updateClock_, log_, reporter_, boxes_, tr,
                                                                 state_, *this, *environment_});

  display_ = std::make_unique<Win32Display>(windows_.Form1(), pump_, clock_, Win32StartupHost::ExePath(), *busy_);
  playerForMonitors_ = std::make_unique<PlayerForMonitors>(*players_);
  monitors_ = std::make_unique<MonitorTable>(
      MonitorTableParts{*display_, *playerForMonitors_, settings_, log_, tr, busy_.get()});
  reclock_ = std::make_unique<RegistryReClock>(reg_, *playerForMonitors_);
  rateMonitor_ = std::make_unique<RateMonitor>(log_, clock_, tr);

  // The performance index; its window draws the samples it reports.
  samplerPlayback_ = std::make_unique<PlaybackForSampler>(*link_, *watcher_, *view_, reporter_, *crop_, *reclock_);
  loadReadings_ = std::make_unique<Win32LoadReadings>(*hardware_);
  sampler_ = std::make_unique<IndexSampler>(IndexSamplerParts{clock_, log_, tr, *hardware_, *loadReadings_,
                                                              *samplerPlayback_, *samplerPlayback_, state_.settings});
  graphs_ = std::make_unique<PerformanceWindow>(GetModuleHandleW(nullptr), *sampler_, settings_.Manager(), tr);
  samplerPlayback_->Listen(*graphs_);
  // The engine's pipe; a record the engine took starts the load's measuring afresh.
  engineWrites_ = std::make_unique<SamplerOverEngineWrites>(*sampler_);
  engine_ = std::make_unique<EngineLink>(pipeChannel_, settings_, pump_, log_, *engineWrites_);

  // The encode export, of the playing video or of one the user opens for it.
  saveDialog_ = std::make_unique<Win32SaveDialog>(windows_.Form1());
  encodeHost_ = std::make_unique<EncodeExportOverManager>(*commands_, *environment_, *players_);
  encode_ = std::make_unique<EncodeScriptExport>(
      EncodeExportParts{state_.folders, fs_, reg_, log_, reporter_, boxes_, tr, *encodeHost_, *saveDialog_});
  openDialog_ = std::make_unique<Win32OpenDialog>(windows_.Form1());
  videoOpener_ = std::make_unique<ExportVideoOpener>(
      ExportVideoOpenerParts{state_.folders, fs_, log_, boxes_, tr, *openDialog_, *commands_, *encode_, *environment_});
  trayScripts_ = std::make_unique<TrayEncodeExport>(*encode_, *videoOpener_, *watcher_, *commands_, state_.folders);

  // The windows: the profile windows, the profile-set reset, the hot keys, the manual crop.
  profileHost_ =
      std::make_unique<ProfileWindowsAdapter>(*watcher_, *trayScripts_, *graphs_, *engine_, *link_, settings_);
  profileWindows_ = std::make_unique<Win32ProfileWindows>(
      ProfileWindowsParts{instance_, fs_, settings_, state_, log_, boxes_, tr, *profileHost_});
  resetListener_ =
      std::make_unique<ProfileSetAfterReset>(*profiles_, *profileWindows_, *watcher_, *view_, state_.folders);
  machineClass_ = std::make_unique<MachineClassOverBenchmark>(assist_, state_.folders);
  resetWindow_ = std::make_unique<ResetProfilesWindow>(
      ResetProfilesParts{fs_, *machineClass_, settings_, boxes_, log_, tr, state_.folders, *resetListener_});
  hotKeyWindow_ = std::make_unique<HotKeyWindow>(*view_, boxes_, tr);
  cropHost_ = std::make_unique<ManualCropHostAdapter>(*crop_, *engine_, *watcher_, log_, boxes_, tr);
  cropWindow_ = std::make_unique<Win32ManualCropWindow>(GetModuleHandleW(nullptr), *cropHost_, settings_.Manager(), tr);
  crop_->Listen(*cropWindow_);

  // What the tray's items reach, one adapter per service.
  trayPlayback_ = std::make_unique<TrayPlayback>(TrayPlaybackParts{*link_, *commands_, windows_, fs_, settings_,
                                                                   state_, *watcher_, *exit_, *view_});
  trayProfiles_ =
      std::make_unique<TrayProfileWindows>(fs_, state_, *watcher_, *profileWindows_, *resetWindow_);
  trayPerformance_ = std::make_unique<TrayPerformanceWindow>(*graphs_, *hardware_);
  trayPicture_ = std::make_unique<TrayCropWindow>(*cropWindow_, *profileWindows_);
  trayProgram_ = std::make_unique<TrayProgramWindows>(TrayProgramParts{
      windows_, *environment_, *updates_, *hotKeyWindow_, *commands_, *language_, state_.folders});
  TrayPorts trayPorts;
  trayPorts.commands = trayPlayback_.get();
  trayPorts.profiles = trayProfiles_.get();
  trayPorts.performance = trayPerformance_.get();
  trayPorts.scripts = trayScripts_.get();
  trayPorts.picture = trayPicture_.get();
  trayPorts.program = trayProgram_.get();
  view_->Connect(trayPorts);

  // The watcher's ports, each part's record on its own.
  WatcherPorts ports;
  ports.shared.load = sampler_.get();
  ports.shared.view = view_.get();
  ports.waiting.updates = updates_.get();
  ports.waiting.environment = environment_.get();
  ports.waiting.reclock = reclock_.get();
  ports.waiting.ffdshow = ffdshow_.get();
  ports.waiting.monitors = monitors_.get();
  ports.setUp.crop = crop_.get();
  ports.setUp.light = light_.get();
  ports.setUp.monitors = monitors_.get();
  ports.setUp.reclock = reclock_.get();
  ports.setUp.ffdshow = ffdshow_.get();
  ports.setUp.commands = commands_.get();
  ports.setUp.environment = environment_.get();
  ports.setUp.profileWindows = profileWindows_.get();
  ports.setUp.rateMonitor = rateMonitor_.get();
  ports.guard.encode = encode_.get();
  ports.guard.commands = commands_.get();
  ports.guard.monitors = monitors_.get();
  ports.guard.pipe = engine_.get();
  ports.guard.crop = crop_.get();
  ports.watch.pipe = engine_.get();
  ports.watch.crop = crop_.get();
  ports.watch.rateMonitor = rateMonitor_.get();
  ports.watch.light = light_.get();
  watcher_->Connect(ports);

  // Form1's message slots.
  linkMessages_ = std::make_unique<LinkMessages>(LinkMessagesParts{
      *link_, *ffdshow_, *commands_, *environment_, *graphs_, *resetWindow_, *cropWindow_, *profileWindows_});
  formMessages_ = std::make_unique<FormMessages>(*watcher_);
  router_.Attach(MessageSlot::CopyData, *linkMessages_);
  router_.Attach(MessageSlot::Tray, *trayIcon_);
  router_.Attach(MessageSlot::HotKey, *hotKeys_);
  router_.Attach(MessageSlot::Socket, *updates_);
  router_.Attach(MessageSlot::Timer, *watcher_);
  router_.Attach(MessageSlot::Power, *formMessages_);
  router_.Attach(MessageSlot::Display, *formMessages_);
}

void ManagerApp::OnAppletClose() {
  state_.closing = true;
  if (watcher_) watcher_->SetClosing();
  if (exit_) exit_->Finish();
  windows_.Timer1().SetEnabled(false);
  windows_.Timer2().SetEnabled(false);
  windows_.Timer3().SetEnabled(false);
  // A refresh measurement still running ends with the manager: its process runs our own executable, which
  // an uninstaller closing the manager must be able to delete. Only the process ends here: a set-up may be
  // waiting for it inside this very message, and it still owns the handle.
  if (display_) display_->EndMeasuringProcess();
}

void ManagerApp::CloseWindows() {
  // The About window and the performance window; the profile windows join here.
  ShowWindow(windows_.Form1(), SW_HIDE);
  if (graphs_) graphs_->Close();
  if (resetWindow_) resetWindow_->Close();
  if (hotKeyWindow_) hotKeyWindow_->Close();
  if (profileWindows_) profileWindows_->CloseAll();
  if (trayIcon_) trayIcon_->Remove();
}

int ManagerApp::Run(HINSTANCE instance) {
  InstallAnsiCodePage();
  instance_ = instance;
  if (!windows_.Create(instance)) return 1;
  language_ = std::make_unique<Language>(fs_, WithSlash(ParentDir(Win32StartupHost::ExePath())) + "Language\\");
  language_->SetLog(&log_);
  Compose();
  log_.SetTranslator(*language_);

  StartupPorts steps;
  steps.commands = commands_.get();
  steps.language = language_.get();
  steps.ffdshow = ffdshow_.get();
  steps.watcher = watcher_.get();
  steps.profiles = profiles_.get();
  steps.light = light_.get();
  steps.hardware = hardware_.get();
  steps.environment = environment_.get();
  steps.updates = updates_.get();
  steps.menu = view_.get();
  steps.hotKeys = view_.get();
  steps.monitors = monitors_.get();
  steps.reclock = reclock_.get();
  Startup startup(host_, fs_, reg_, log_, boxes_, reporter_, settings_, *language_, state_, steps);
  if (!startup.Run()) {
    windows_.CloseApplet();
    windows_.RunMessageLoop();
    return state_.exitCode;
  }
  AboutTexts about;
  about.caption = language_->Tr("О Программе ...");
  about.title = "ZIR Manager " + state_.version.manager;
  about.date = state_.exeDate;
  about.years = "2009-2026";
  about.authors = "Authors: ZIR-Team";
  about.link = SupportForumUrl();  // empty in a build that names no web site
  windows_.SetAbout(about, state_.effectiveScale);
  return windows_.RunMessageLoop();
}

}  // namespace zir
