#include "manager_app.h"

#include "app/startup.h"
#include "platform/win32/win32_text.h"

namespace zir {

void ManagerApp::Compose() {
  const Translator& tr = *language_;
  pump_.AttachTimers({&windows_.Timer1(), &windows_.Timer2(), &windows_.Timer3()});
  remote_.SetOwnWindow(windows_.Form1());

  players_ = std::make_unique<PlayerTracker>(remote_, processes_, log_, tr);
  link_ = std::make_unique<FfdshowLink>(remote_, *players_, pump_, log_, tr);
  ffdshow_ = std::make_unique<FfdshowSetupOverLink>(reg_, fs_, settings_, state_, *link_, *players_, pump_);
  linkMessages_ = std::make_unique<LinkMessages>(*link_, *ffdshow_);
  router_.Attach(MessageSlot::CopyData, *linkMessages_);

  osdPort_ = std::make_unique<DecoderOsd>(*link_, settings_, state_.settings);
  osd_ = std::make_unique<Osd>(*osdPort_, *osdPort_, tr);
  commands_ = std::make_unique<Win32CommandRunner>(state_, pump_, log_);
  // The tray is the playback's view, start-up's menu and hot keys.
  trayIcon_ = std::make_unique<Win32TrayIcon>(instance_, windows_.Form1(), router_);
  hotKeys_ = std::make_unique<Win32HotKeys>(windows_.Form1());
  trayAdapter_ = std::make_unique<TrayAdapter>(*link_, *commands_, windows_, fs_, state_);
  std::string exe = Win32StartupHost::ExePath();
  const size_t dot = exe.find_last_of('.');
  if (dot != std::string::npos && dot > exe.find_last_of('\\')) exe.erase(dot);
  TrayParts trayParts{*trayIcon_, *trayIcon_, *hotKeys_, fs_, settings_, *language_, *osd_,
                      log_,       boxes_,     state_.folders, exe + ".config"};
  view_ = std::make_unique<Tray>(trayParts, *trayAdapter_, *trayAdapter_);
  trayIcon_->Listen(*view_);
  hotKeys_->Listen(*view_);
  router_.Attach(MessageSlot::Tray, *trayIcon_);
  router_.Attach(MessageSlot::HotKey, *hotKeys_);
  profiles_ = std::make_unique<ProfileFolderScan>(fs_, log_, tr);

  // The watcher's ports; those of subsystems not built yet keep their stand-ins.
  WatcherPorts ports;
  ports.ffdshow = ffdshow_.get();
  ports.commands = commands_.get();
  ports.view = view_.get();
  WatcherHostParts parts{*link_,   *players_, windows_.Timer1(), windows_.Timer2(), windows_.Timer3(), pump_, fs_,
                         clock_,   log_,      reporter_,         settings_,         tr,                state_};
  watcher_ = std::make_unique<WatcherHost>(parts, ports, *osdPort_);
  link_->Listen(*watcher_);
  players_->Listen(*watcher_);
  router_.Attach(MessageSlot::Timer, *watcher_);

  exit_ = std::make_unique<ManagerExit>(tr, ExitPorts{*watcher_, *link_, pump_, *view_, *ffdshow_, boxes_, *this});
  trayAdapter_->Bind(*view_, *watcher_, *exit_);
}

void ManagerApp::OnAppletClose() {
  state_.closing = true;
  if (watcher_) watcher_->SetClosing();
  if (exit_) exit_->Finish();
  windows_.Timer1().SetEnabled(false);
  windows_.Timer2().SetEnabled(false);
  windows_.Timer3().SetEnabled(false);
}

void ManagerApp::CloseWindows() {
  // The About window is the only one so far; the profile and performance windows join here.
  ShowWindow(windows_.Form1(), SW_HIDE);
  if (trayIcon_) trayIcon_->Remove();
}

int ManagerApp::Run(HINSTANCE instance) {
  InstallAnsiCodePage();
  instance_ = instance;
  if (!windows_.Create(instance, router_, *this)) return 1;
  language_ = std::make_unique<Language>(fs_, WithSlash(ParentDir(Win32StartupHost::ExePath())) + "Language\\");
  language_->SetLog(&log_);
  Compose();
  log_.SetTranslator(language_.get());

  StartupPorts steps;
  steps.commands = commands_.get();
  steps.language = language_.get();
  steps.ffdshow = ffdshow_.get();
  steps.watcher = watcher_.get();
  steps.profiles = profiles_.get();
  steps.menu = view_.get();
  steps.hotKeys = view_.get();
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
  about.link = kSupportForumUrl;
  windows_.SetAbout(about, state_.effectiveScale);
  return windows_.RunMessageLoop();
}

}  // namespace zir
