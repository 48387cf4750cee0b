#include "manager_app.h"

#include "platform/win32/win32_text.h"
#include "profiles/profile_store.h"

namespace zir {

void ManagerApp::WireSteps() {
  steps_.loadLanguage = [this](const std::string& file) { language_->Load(file); };
  steps_.profileScan = [this](const std::string& cfg, const std::string& dir) {
    PrepareProfileFolder(fs_, log_, cfg, dir, language_.get());
  };
  steps_.enableTimer1 = [this] { windows_.Timer1().SetEnabled(true); };
  steps_.ffdshowFirstUseCheck = [this] { return link_->FirstUseCheck(); };
  steps_.ffdshowRegistrySetup = [this] { link_->RegistrySetup(); };
  steps_.remoteSetup = [this] { link_->RemoteSetup(); };
  steps_.resetWatcher = [this] {
    if (watcher_->Watcher()) watcher_->Watcher()->ResetToIdle();
  };
  steps_.watcherIdle = [this] { watcher_->Start(); };
  steps_.forgetFrameSample = [this] { watcher_->Watcher()->ForgetFrameSample(); };
  steps_.returnToWaiting = [this] { watcher_->Watcher()->ReturnToWaiting(); };
  link_->Exit().hooks.askYesNo = [this](const std::string& text) {
    return boxes_.Show(text, mb::kYesNo | mb::kIconExclamation) == mb::kIdYes;
  };
  link_->Exit().hooks.closeApplication = [this] { windows_.CloseApplet(); };
}

void ManagerApp::OnClose() {
  state_.closing = true;
  if (watcher_) watcher_->SetClosing();
  if (link_) link_->OnClose();
  windows_.Timer1().SetEnabled(false);
  windows_.Timer2().SetEnabled(false);
  windows_.Timer3().SetEnabled(false);
}

int ManagerApp::Run(HINSTANCE instance) {
  InstallAnsiCodePage();
  if (!windows_.Create(instance)) return 1;
  windows_.onAppletClose = [this] { OnClose(); };
  language_ = std::make_unique<Language>(fs_, WithSlash(ParentDir(Win32StartupHost::ExePath())) + "Language\\");
  language_->SetLog(&log_);
  link_ = std::make_unique<PlayerLinkModule>(reg_, fs_, settings_, log_, *language_, state_);
  link_->Attach(windows_.Form1());
  windows_.onMessage = [this](UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    return link_->OnMessage(msg, w, l, result);
  };
  watcher_ = std::make_unique<WatcherModule>(*link_, windows_.Timer1(), windows_.Timer2(), windows_.Timer3(), fs_,
                                             clock_, log_, reporter_, settings_, *language_, state_);
  windows_.onTimer = [this](int id) { watcher_->OnTimer(id); };
  WireSteps();
  log_.SetTranslator(language_.get());
  Startup startup(host_, fs_, reg_, log_, boxes_, reporter_, settings_, *language_, state_, steps_);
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
