/*
 * Registers the applet and Form1 window classes, creates the hidden tool-window applet and the
 * topmost About window, and gives Form1 five centred labels, an OK button and three timers. Each
 * window procedure stores the MainWindows pointer from the creation parameters at WM_NCCREATE.
 * Form1 hides itself on close, OK, Esc and minimise, and passes everything else to the router and
 * then to default processing. Closing the applet runs the listener once and destroys the applet,
 * whose WM_DESTROY posts the quit that ends RunMessageLoop. Create must succeed before the other
 * members are used.
 */
#include "main_windows.h"

#include "platform/win32/win32_text.h"

namespace zir {

namespace {
const wchar_t kAppletClass[] = L"ZIRMgrApplet";
const wchar_t kForm1Class[] = L"ZIRMgrForm1";
// Control id of the OK button; WM_COMMAND with this id or IDCANCEL hides Form1.
constexpr int kOkId = 1;
}  // namespace

bool MainWindows::Create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, L"MAINICON");
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpfnWndProc = AppletProc;
  wc.lpszClassName = kAppletClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = Form1Proc;
  wc.lpszClassName = kForm1Class;
  // Only Form1's class gets the button-face background; the applet class was already registered
  // without one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassExW(&wc);

  // Zero-sized and never shown here; WS_EX_TOOLWINDOW keeps it off the taskbar.
  applet_ = CreateWindowExW(WS_EX_TOOLWINDOW, kAppletClass, L"ZIR Manager", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                            instance, this);
  // The initial client size is converted to an outer size; SetAbout later resizes Form1 to fit its
  // texts.
  RECT r{0, 0, 309, 243};
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
  form1_ = CreateWindowExW(WS_EX_TOPMOST, kForm1Class, Wide("О Программе ...").c_str(), style, CW_USEDEFAULT,
                           CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, this);
  // On failure the classes stay registered, and no labels, button or timers exist.
  if (!applet_ || !form1_) return false;
  for (int i = 0; i < 5; ++i)
    labels_[i] = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 0, 0, form1_, nullptr,
                                 instance, nullptr);
  ok_ = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 0, 0, form1_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), instance, nullptr);
  timer1_ = std::make_unique<Win32Timer>(form1_, 1, 500);
  timer2_ = std::make_unique<Win32Timer>(form1_, 2, 300);
  timer3_ = std::make_unique<Win32Timer>(form1_, 3, 90);
  return true;
}

void MainWindows::SetAbout(const AboutTexts& t, int scalePpi) {
  SetWindowTextW(form1_, Wide(t.caption).c_str());
  const std::string* texts[5] = {&t.title, &t.date, &t.years, &t.authors, &t.link};
  // The previous font is deleted first, so repeated SetAbout calls do not accumulate fonts.
  if (font_) DeleteObject(font_);
  // A negative height asks for character height: at 96 ppi, MulDiv(9, 96, 72) = 12 pixels.
  font_ = CreateFontW(-MulDiv(9, scalePpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  // The window follows its labels: measure each text, stack them, centre the OK button below.
  HDC dc = GetDC(form1_);
  HGDIOBJ old = SelectObject(dc, font_);
  // A 10-pixel margin on each side: at 96 ppi the width is 289, at 144 ppi 463 - 20 = 443.
  int width = MulDiv(309, scalePpi, 96) - 20, y = 10;
  int heights[5];
  for (int i = 0; i < 5; ++i) {
    RECT rc{0, 0, width, 0};
    std::wstring w = Wide(*texts[i]);
    // DT_CALCRECT only measures: it sets rc.bottom to the wrapped text's height without drawing.
    DrawTextW(dc, w.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    heights[i] = rc.bottom - rc.top;
  }
  SelectObject(dc, old);
  ReleaseDC(form1_, dc);
  for (int i = 0; i < 5; ++i) {
    SendMessageW(labels_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    SetWindowTextW(labels_[i], Wide(*texts[i]).c_str());
    MoveWindow(labels_[i], 10, y, width, heights[i], TRUE);
    y += heights[i] + 8;
  }
  int bw = MulDiv(75, scalePpi, 96), bh = MulDiv(25, scalePpi, 96);
  SendMessageW(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  // Centred in the client area: at 96 ppi, (289 + 20 - 75) / 2 = 117.
  MoveWindow(ok_, (width + 20 - bw) / 2, y, bw, bh, TRUE);
  RECT r{0, 0, width + 20, y + bh + 10};
  AdjustWindowRectEx(&r, GetWindowLongW(form1_, GWL_STYLE), FALSE, WS_EX_TOPMOST);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the primary screen; SWP_NOACTIVATE keeps the resize from taking focus.
  SetWindowPos(form1_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               w, h, SWP_NOACTIVATE);
}

void MainWindows::ShowAbout() {
  ShowWindow(form1_, SW_SHOWNORMAL);
  SetForegroundWindow(form1_);
}

void MainWindows::CloseApplet() {
  // WM_CLOSE and WM_ENDSESSION on either window, and the start-up failure path, can all call this;
  // the guard makes the listener run only once.
  if (closed_) return;
  closed_ = true;
  closing_.OnAppletClose();
  DestroyWindow(applet_);
}

int MainWindows::RunMessageLoop() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    // Every top-level window of ours gets the dialog keys (Tab, Enter, Esc), the notices as Form1.
    HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    // Messages without a window go to Form1's dialog handling.
    if (!IsDialogMessageW(root ? root : form1_, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // On WM_QUIT, wParam holds the code given to PostQuitMessage.
  return static_cast<int>(m.wParam);
}

LRESULT CALLBACK MainWindows::AppletProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Messages sent before WM_NCCREATE find no pointer stored yet, hence the null checks.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<MainWindows*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_CLOSE:
      if (self) self->CloseApplet();
      return 0;
    case WM_ENDSESSION:
      // Log-off or shut-down: the same orderly end, so ffdshow gets the user's settings back.
      if (w && self) self->CloseApplet();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

LRESULT CALLBACK MainWindows::Form1Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<MainWindows*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, w, l);
  switch (msg) {
    case WM_CLOSE:
      ShowWindow(h, SW_HIDE);  // closing the About window only hides it
      return 0;
    case WM_SIZE:
      // Minimising hides the window instead; the break lets the message still reach the router and
      // default processing.
      if (w == SIZE_MINIMIZED) ShowWindow(h, SW_HIDE);
      break;
    case WM_COMMAND:
      if (LOWORD(w) == kOkId || LOWORD(w) == IDCANCEL) {
        ShowWindow(h, SW_HIDE);
        return 0;
      }
      break;
    case WM_ENDSESSION:
      if (w) self->CloseApplet();
      return 0;
  }
  LRESULT result = 0;
  // A message the router handles returns the router's result and skips default processing.
  if (self->router_.Route(msg, w, l, result)) return result;
  return DefWindowProcW(h, msg, w, l);
}

}  // namespace zir
