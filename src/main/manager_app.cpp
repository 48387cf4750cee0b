#include "manager_app.h"

#include "platform/win32/win32_text.h"

namespace zir {

void ManagerApp::WireSteps() {
  steps_.enableTimer1 = [this] { windows_.Timer1().SetEnabled(true); };
}

void ManagerApp::OnClose() {
  state_.closing = true;
  windows_.Timer1().SetEnabled(false);
  windows_.Timer2().SetEnabled(false);
  windows_.Timer3().SetEnabled(false);
}

int ManagerApp::Run(HINSTANCE instance) {
  InstallAnsiCodePage();
  if (!windows_.Create(instance)) return 1;
  windows_.onAppletClose = [this] { OnClose(); };
  WireSteps();
  log_.SetTranslator(&translator_);
  Startup startup(host_, fs_, reg_, log_, boxes_, reporter_, settings_, translator_, state_, steps_);
  if (!startup.Run()) {
    windows_.CloseApplet();
    windows_.RunMessageLoop();
    return 0;
  }
  AboutTexts about;
  about.caption = translator_.Tr("О Программе ...");
  about.title = "ZIR Manager " + state_.version.manager;
  about.date = state_.exeDate;
  about.years = "2009-2026";
  about.authors = "Authors: ZIR-Team";
  about.link = kSupportForumUrl;
  windows_.SetAbout(about, state_.effectiveScale);
  return windows_.RunMessageLoop();
}

}  // namespace zir
