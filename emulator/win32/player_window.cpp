/*
 * Runs the emulated player's video window on the GUI thread. Its 15 ms timer drives the rest: the
 * decoder's tick, the chain's frames, the engine pipe's frame and journal drain, a registry poll
 * that keeps the remote window in step, and a periodic repaint. Test tools send commands as
 * WM_COPYDATA with kControlRecord. Each command is answered by a WM_COPYDATA back to the sender,
 * and then the shell action the decoder returned is carried out. SetEngine and SetChain are meant
 * to be called before messages are pumped. Paint draws the whole client into a memory bitmap and
 * copies it out at once.
 */
#include "emulator/win32/player_window.h"

#include <cmath>
#include <cstring>
#include <string>

#include "emulator/model/control_channel.h"
#include "emulator/model/osd_dump.h"
#include "emulator/model/remote_settings.h"
#include "platform/win32/win32_text.h"

namespace zir::emu {

namespace {
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameTimerMs = 15;
constexpr int kRegistryPollTicks = 20;  // about every 300 ms
constexpr int kRepaintTicks = 13;       // about every 200 ms

// Floors the seconds and prints h:mm:ss, e.g. 3725.9 gives 3725, which is "1:02:05"; hours are not
// wrapped.
std::string Clock(double sec) {
  const auto s = static_cast<long long>(std::floor(sec));
  char buf[32];
  snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

const char* StateName(PlayState s) {
  return s == PlayState::Playing ? "playing" : s == PlayState::Paused ? "paused" : "stopped";
}
}  // namespace

PlayerWindow::PlayerWindow(HINSTANCE instance, const EmuOptions& options, Decoder& decoder, RemoteWindow& remote,
                           Registry& registry, Journal& journal)
    : instance_(instance), options_(options), decoder_(decoder), remote_(remote), registry_(registry),
      journal_(journal) {
  // Fetched once and handed to RemoteMessageNumber along with the registry settings on each sync.
  registeredMessage_ = RegisterWindowMessageW(Wide(kRemoteMessageName).c_str());
}

bool PlayerWindow::Create(int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlayerWindow::Proc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const std::wstring cls = Wide(kPlayerClass);
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);

  // AdjustWindowRect grows the rectangle by the frame, so the client area, not the outer window,
  // gets the size from the options.
  RECT r{0, 0, options_.windowWidth, options_.windowHeight};
  const DWORD style = WS_OVERLAPPEDWINDOW;
  AdjustWindowRect(&r, style, FALSE);
  // `this` rides along as the create parameter; Proc stores it on WM_NCCREATE.
  hwnd_ = CreateWindowExW(0, cls.c_str(), Wide(DefaultTitle(options_)).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
  if (!hwnd_) return false;
  journal_.Write("event", {{"what", "video-window"}, {"hwnd", FormatHandle(reinterpret_cast<uintptr_t>(hwnd_))},
                           {"pid", std::to_string(GetCurrentProcessId())}});
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  // The order is ReClock window, then remote window per registry, then the timer; nothing ticks
  // before the window is shown.
  if (options_.reclock) SetReClock(true);
  SyncRemote(false);
  SetTimer(hwnd_, kFrameTimer, kFrameTimerMs, nullptr);
  return true;
}

void PlayerWindow::SetReClock(bool on) {
  // Does nothing when the window already matches the request.
  if (on == (reclock_ != nullptr)) return;
  if (!on) {
    DestroyWindow(reclock_);
    reclock_ = nullptr;
    journal_.Write("event", {{"what", "reclock"}, {"state", "destroyed"}});
    return;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance_;
  wc.lpszClassName = L"ReClock Tray Window";
  RegisterClassExW(&wc);
  // A hidden top-level window without a size: never taken for the video window.
  reclock_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"ReClock", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             instance_, nullptr);
  journal_.Write("event", {{"what", "reclock"}, {"state", reclock_ ? "created" : "failed"}});
}

void PlayerWindow::SyncRemote(bool reopen) {
  const RemoteSettings s = ReadRemoteSettings(registry_);
  // A test command's "remote off" overrides the registry switch until "remote on" or a reopen.
  const bool want = s.enabled && !remoteForcedOff_;
  if (!want) {
    remote_.Destroy();
    return;
  }
  // An existing window is kept as it is, so a new message number in the registry only takes effect
  // on a reopen.
  if (remote_.Handle() && !reopen) return;
  remote_.Create(RemoteMessageNumber(s, registeredMessage_), s.userMessage);
}

LRESULT CALLBACK PlayerWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE is the first message that carries the create parameter; earlier messages find no
  // pointer and go to DefWindowProcW. hwnd_ is set here so Handle works before CreateWindowExW
  // returns.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    reinterpret_cast<PlayerWindow*>(cs->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<PlayerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) return self->Handle(msg, wp, lp);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT PlayerWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kFrameTimer) {
        decoder_.Tick();
        if (avs_ && avs_->Pump()) InvalidateRect(hwnd_, nullptr, FALSE);
        if (engine_) {
          // The engine counts as on only while AviSynth is on and playing; a pause makes it go
          // quiet.
          engine_->Update(decoder_.Avs().On() && decoder_.Transport().State() == PlayState::Playing,
                          decoder_.Transport().Frame());
          engine_->Drain(journal_);
        }
        ++ticks_;
        // At 15 ms a tick, 20 ticks is about 300 ms and 13 ticks about 195 ms.
        if (ticks_ % kRegistryPollTicks == 0) SyncRemote(false);
        if (ticks_ % kRepaintTicks == 0) InvalidateRect(hwnd_, nullptr, FALSE);
      }
      return 0;
    case WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      // For WM_COPYDATA, wParam is the sending window, which gets the answer.
      if (cds && cds->dwData == kControlRecord) return OnControl(reinterpret_cast<HWND>(wp), *cds);
      return 0;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Nonzero says the background is done; Paint covers the whole client, so skipping the erase
      // avoids flicker.
      return 1;
    case WM_CLOSE:
      journal_.Write("event", {{"what", "close"}});
      // The remote window goes first, then this window; its WM_DESTROY ends the message loop.
      remote_.Destroy();
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kFrameTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT PlayerWindow::OnControl(HWND from, const COPYDATASTRUCT& cds) {
  std::string command;
  // Trailing NULs are stripped, so "pause\0" and "pause" are the same command.
  if (cds.lpData && cds.cbData) command.assign(static_cast<const char*>(cds.lpData), cds.cbData);
  while (!command.empty() && command.back() == '\0') command.pop_back();
  // rfind at 0 is a prefix test: "avs rate 30" goes to the chain as "rate 30". Without a chain,
  // "avs " commands go to the decoder.
  if (avs_ && command.rfind("avs ", 0) == 0) {
    // The AviSynth host's own commands (output rate, frame strip).
    const ControlResult a = avs_->Control(command.substr(4));
    journal_.Write("control", {{"cmd", command}, {"result", a.ok ? "ok" : "error"}, {"value", std::to_string(a.value)}});
    const std::string answer = a.ok ? "ok " + std::to_string(a.value) : "error " + a.error;
    // The text answer is sent while the sender still waits in its SendMessage, and the LRESULT of
    // 1 or 0 repeats the result.
    if (from) SendCopyData(from, hwnd_, kControlRecord, answer.data(), static_cast<DWORD>(answer.size()));
    return a.ok ? 1 : 0;
  }
  const ControlResult r = decoder_.Control(command);
  const std::string answer = r.ok ? "ok " + std::to_string(r.value) : "error " + r.error;
  // The answer goes out before the action, so a close command is answered before the window
  // closes.
  if (from) SendCopyData(from, hwnd_, kControlRecord, answer.data(), static_cast<DWORD>(answer.size()));
  switch (r.action) {
    case ShellAction::Close:
      // Posted rather than handled here, so this handler returns to the sender first.
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case ShellAction::RemoteOff:
      remoteForcedOff_ = true;
      SyncRemote(false);
      break;
    case ShellAction::RemoteOn:
      remoteForcedOff_ = false;
      SyncRemote(false);
      break;
    case ShellAction::RemoteReopen:
      remoteForcedOff_ = false;
      SyncRemote(true);
      {
        EmuOptions renamed = options_;
        // The title is rebuilt from the decoder's current file, not the one given on the command
        // line.
        renamed.decoder.video.file = decoder_.Video().file;
        SetWindowTextW(hwnd_, Wide(DefaultTitle(renamed)).c_str());
      }
      break;
    case ShellAction::HideVideo:
      ShowWindow(hwnd_, SW_HIDE);
      break;
    case ShellAction::ShowVideo:
      ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
      break;
    case ShellAction::PipeKill:
      if (engine_) engine_->Kill();
      break;
    case ShellAction::GrowMemory:
      // A leaking filter graph: private memory that is written, so that it counts (Wine's figure of another
      // process is its resident private memory; committed pages nobody touched are not in it).
      for (int64_t mb = 0; mb < r.growMb; mb += 16) {
        // Counting in 16 MB steps rounds up: growMb 40 takes mb = 0, 16 and 32, which is three
        // blocks or 48 MB. The blocks are kept, and a failed allocation returns 0 without a
        // repaint.
        void* block = VirtualAlloc(nullptr, 16 << 20, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!block) return 0;
        memset(block, 0x5A, 16 << 20);
      }
      break;
    case ShellAction::ReClockOn:
      SetReClock(true);
      break;
    case ShellAction::ReClockOff:
      SetReClock(false);
      break;
    case ShellAction::None:
      break;
  }
  // Repaint at once, so the new state shows before the next periodic repaint.
  InvalidateRect(hwnd_, nullptr, FALSE);
  return r.ok ? 1 : 0;
}

void PlayerWindow::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT rc;
  GetClientRect(hwnd_, &rc);
  HDC mem = CreateCompatibleDC(dc);
  // Sized like the screen DC, not the memory DC, which would give a monochrome bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  // The chain's latest frame when the real engine plays, else a plain background.
  if (!avs_ || !avs_->Paint(mem, rc)) {
    HBRUSH bg = CreateSolidBrush(RGB(24, 28, 36));
    FillRect(mem, &rc, bg);
    DeleteObject(bg);
  }
  SetBkMode(mem, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));

  Playback& t = decoder_.Transport();
  const VideoSpec& v = decoder_.Video();
  // Six lines; the last one is empty when there is no chain.
  const std::string lines[] = {
      v.file,
      std::to_string(v.width) + "x" + std::to_string(v.height) + "  " + FormatShortDecimal(t.Rate()) + " fps  SAR " +
          std::to_string(v.sarNum) + "/" + std::to_string(v.sarDen),
      std::string(StateName(t.State())) + "  " + Clock(t.PositionSec()) + " / " + Clock(t.DurationSec()) +
          "  frame " + std::to_string(decoder_.GetParam(param::kFrameCounter)),
      remote_.Handle() ? "ffdshow remote: message " + std::to_string(remote_.MessageNumber()) : "ffdshow remote: off",
      std::string("AviSynth: ") + (decoder_.Avs().On() ? "on" : "off") + "  builds " +
          std::to_string(decoder_.Avs().Builds()),
      avs_ ? avs_->Status() : std::string(),
  };
  SetTextColor(mem, RGB(170, 180, 190));
  int y = 8;
  for (const auto& line : lines) {
    const std::wstring w = Wide(line);
    TextOutW(mem, 8, y, w.c_str(), static_cast<int>(w.size()));
    y += 16;
  }
  // The on-screen text sits at its position in frame pixels, scaled to the window.
  const OsdText osd = decoder_.CurrentOsd();
  if (osd.visible && v.width > 0 && v.height > 0) {
    SetTextColor(mem, RGB(255, 255, 255));
    // Integer math with the multiply first: x 960 on a 1920-wide video in a 640-px window gives
    // 960*640/1920 = 320.
    RECT tr{osd.x * rc.right / v.width, osd.y * rc.bottom / v.height, rc.right, rc.bottom};
    const std::wstring w = Wide(osd.text);
    DrawTextW(mem, w.c_str(), static_cast<int>(w.size()), &tr, DT_LEFT | DT_TOP | DT_NOPREFIX);
  }
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  // The original objects are selected back before the bitmap and DC are deleted.
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd_, &ps);
}

}  // namespace zir::emu
