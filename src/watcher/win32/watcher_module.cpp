/*
 * Wires the decoder link, the three timers, the files and the settings into a PlaybackWatcher when
 * Start runs. The watcher's seams are filled with lambdas that run the hidden play command, check
 * windows, show on-screen text and write the video report. Timer ticks and closing are passed on
 * to the watcher, and nothing happens while Start has not yet built it. The on-screen port reads
 * the watcher's MediaInfo to describe the picture the decoder shows.
 */
#include "watcher/win32/watcher_module.h"

#include <windows.h>

#include "app/video_report.h"
#include "common/codepage.h"

namespace zir {

void WatcherOsdPort::ShowText(int x, int y, int frames, const std::string& bytes) {
  link_.ShowTextBytes(x, y, frames, bytes);
}

OsdPicture WatcherOsdPort::Picture() {
  OsdPicture p;
  p.text8Bit = link_.TextIs8Bit();
  // Before Start hands over the watcher, only the text encoding is known and the rest keeps
  // OsdPicture's defaults.
  if (!watcher_) return p;
  const MediaInfo& m = watcher_->Media();
  // With kAvsOn set in a live decoder, the processed size and result rate are used when known
  // (above 0). Otherwise the source size and the effective rate are used.
  const bool smoothing = link_.Alive() && link_.GetParam(ffparam::kAvsOn) != 0;
  p.width = smoothing && m.WithZuvadavovadWidth > 0 ? m.WithZuvadavovadWidth : m.Xish;
  p.height = smoothing && m.WithZuvadavovadHeight > 0 ? m.WithZuvadavovadHeight : m.Yish;
  // A pixel aspect of 0 or less counts as square.
  p.pixelAspect = m.sarValue > 0 ? m.sarValue : 1.0;
  p.stereoMode = m.stereoMode;
  p.frameRate = smoothing && m.Fres > 0 ? m.Fres : m.EffectiveFps();
  return p;
}

WatcherModule::WatcherModule(PlayerLinkModule& link, Timer& timer1, Timer& timer2, Timer& timer3, FileSystem& fs,
                             Clock& clock, Log& log, Reporter& reporter, SettingsFiles& settings, const Translator& tr,
                             AppState& state)
    : link_(link), t1_(timer1), t2_(timer2), t3_(timer3), fs_(fs), clock_(clock), log_(log), reporter_(reporter),
      settings_(settings), tr_(tr), state_(state), decoder_(link.Link(), link.Players()),
      osdPort_(link.Link(), settings, state.settings), osd_(osdPort_, osdPort_, tr) {
  decoder_.remoteSetup = [this] { link_.RemoteSetup(); };
  // The numeric window id goes through uintptr_t to become an HWND.
  decoder_.windowExists = [](WindowId w) { return IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(w))) != 0; };
}

void WatcherModule::Start() {
  WatcherConfig cfg;
  cfg.folders = state_.folders;
  cfg.global = state_.settings;
  cfg.x64Mode = state_.x64Mode;
  cfg.multiPlayersSupport = state_.settings.multiPlayersSupport;
  cfg.monNum = state_.settings.monNum;
  cfg.exWaitMs = state_.settings.exWaitMs;
  cfg.oemCodePage = GetOEMCP();
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  cfg.logicalProcessors = static_cast<int>(si.dwNumberOfProcessors);
  decoder_.priorityPlayer = state_.settings.priorityPlayer;
  // This runs before the watcher is built, so the script is in place for its first set-up; the
  // result is not checked.
  EnsurePrepareScript(fs_, cfg.folders);

  profile_ = std::make_unique<CurrentProfile>(fs_, cfg.folders.Profiles());
  watcher_ = std::make_unique<PlaybackWatcher>(decoder_, t1_, t2_, t3_, pump_, fs_, clock_, log_, reporter_, settings_,
                                               tr_, *profile_, cfg);
  PlaybackWatcher& w = *watcher_;
  w.seams.ffdshowVersion = [this] { return link_.FfdshowVersion(); };
  // The paths and the wait are captured by value because cfg is a local that ends with Start.
  w.seams.runPlayCommand = [this, root = cfg.folders.settingsRoot, program = cfg.folders.program,
                            waitMs = cfg.exWaitMs](const std::string& args) {
    RunHiddenCommand(program, args, waitMs, root + "Logs\\WSFError.txt", pump_, log_);
  };
  w.seams.windowExists = decoder_.windowExists;
  w.seams.writeVideoReport = [this] { WriteReport(); };
  osdPort_.SetWatcher(&w);
  w.seams.showOsd = [this](const std::string& text, int kind) {
    // Kinds outside 0 to 3 fall back to 0.
    osd_.Show(text, static_cast<OsdKind>(kind < 0 || kind > 3 ? 0 : kind));
  };

  LinkHooks& hooks = link_.Link().hooks;
  // Both hooks go through watcher_, so they are set only once the watcher exists.
  hooks.pumpedWait = [this](int ms) { watcher_->PumpedWait(ms); };
  hooks.suspended = [this] { return watcher_->Suspended(); };
  w.ResetToIdle();
}

// Logs\debuginfo.txt for the video just set up. Stages not built yet leave their sizes equal to the
// frame's, so the report shows no line for them.
void WatcherModule::WriteReport() {
  const MediaInfo& m = watcher_->Media();
  VideoReport r;
  r.fileName = m.fileName;
  r.source = {m.Xish, m.Yish};
  r.ffdshowFps = m.FPS;
  r.softTelecine = m.softTelecine;
  r.stereo = m.stereoMode != 0;
  r.perView = {m.viewWidth, m.viewHeight};
  r.afterAutoCrop = {m.autoCropWidth, m.autoCropHeight};
  r.afterCrop = {m.CBHWidth, m.CBHHeight};
  r.afterDownsize = {m.ResWidth, m.ResHeight};
  r.afterZuvadavovad = {m.WithZuvadavovadWidth, m.WithZuvadavovadHeight};
  // A screen size or D3D rate of 0 falls back to the monitor's values.
  r.screen = {m.screenWidth > 0 ? m.screenWidth : m.MonWidth, m.screenHeight > 0 ? m.screenHeight : m.MonHeight};
  r.refreshHz = m.MonFreqD3D > 0 ? m.MonFreqD3D : m.MonFreq;
  r.num = m.num;
  r.den = m.den;
  r.resultFps = m.Fres;
  r.profileName = profile_->Name();
  std::string text;
  // The profile text is read only when a profile is named, and is converted from ANSI to UTF-8; a
  // failed read leaves it unset.
  if (!r.profileName.empty() && fs_.ReadFile(state_.folders.Profiles() + r.profileName, text))
    r.profileText = AnsiToUtf8(text);
  WriteVideoReport(fs_, state_.folders.Logs(), r, tr_);
}

void WatcherModule::OnTimer(int id) {
  // A tick that arrives before Start is dropped.
  if (watcher_) watcher_->OnTimer(id);
}

void WatcherModule::SetClosing() {
  if (watcher_) watcher_->SetClosing();
}

}  // namespace zir
