/*
 * Builds a reusable popup question window and routes its buttons to a NoticeActions owner. Create
 * runs once and makes the frame, the check box and the two buttons; each Show passes the texts to
 * Layout, which rebuilds the line labels, sizes the window to the widest text and centres it as a
 * topmost window. Proc finds the object through the pointer that WM_NCCREATE stores in
 * GWLP_USERDATA. Go, cancel and close only hide the window, so the same window and controls serve
 * every later Show.
 */
#include "maintenance/win32/notice_window.h"

#include <algorithm>

#include "platform/win32/dialog_window.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
// The check box's control id; the buttons use the standard IDOK and IDCANCEL ids, which Proc tells
// apart.
constexpr int kCheckId = 100;
constexpr int kMargin = 12, kLineGap = 4, kButtonW = 130, kButtonH = 26, kMinWidth = 380;
}  // namespace

NoticeWindow::~NoticeWindow() {
  if (window_) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

bool NoticeWindow::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The class is registered with Proc as its window procedure; `this` is passed as the create
  // parameter so that Proc can reach the object.
  if (!EnsureDialogClass(className_, Proc)) return false;
  font_ = CreateDialogFont();
  // The 400 by 200 size is only a placeholder: Layout sets the real size and position before the
  // window is shown.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, className_, L"",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 400, 200, nullptr,
                            nullptr, instance, this);
  if (!window_) return false;
  // Children are made at 10 by 10 in the corner and placed by Layout; the stock GUI font stands in
  // when no dialog font was created.
  auto control = [this, instance](const wchar_t* cls, DWORD style, int id) {
    HWND c = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return c;
  };
  check_ = control(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kCheckId);
  go_ = control(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
  cancel_ = control(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
  return true;
}

void NoticeWindow::Layout(const NoticeTexts& texts) {
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  auto measure = [dc](const std::string& text) {
    std::wstring w = Wide(text);
    SIZE s = {};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &s);
    return s;
  };
  int width = kMinWidth;
  // "Ag" gives the height of a line with both ascender and descender.
  int lineH = measure("Ag").cy;
  for (const std::string& l : texts.lines) width = std::max(width, static_cast<int>(measure(l).cx) + 2 * kMargin);
  width = std::max(width, static_cast<int>(measure(texts.check).cx) + 40 + 2 * kMargin);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);

  // The labels of the previous Show are destroyed, so a shorter list of lines leaves none behind.
  for (HWND l : lines_) DestroyWindow(l);
  lines_.clear();
  int y = kMargin;
  for (const std::string& text : texts.lines) {
    // SS_NOPREFIX shows an ampersand literally instead of underlining the next letter.
    HWND l = CreateWindowExW(0, L"STATIC", Wide(text).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                             kMargin, y, width - 2 * kMargin, lineH, window_, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    lines_.push_back(l);
    y += lineH + kLineGap;
  }
  y += kLineGap;
  SetWindowTextW(check_, Wide(texts.check).c_str());
  SendMessageW(check_, BM_SETCHECK, texts.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  MoveWindow(check_, kMargin, y, width - 2 * kMargin, lineH + 6, FALSE);
  y += lineH + 6 + 2 * kLineGap;
  SetWindowTextW(go_, Wide(texts.go).c_str());
  EnableWindow(go_, texts.goEnabled);
  SetWindowTextW(cancel_, Wide(texts.cancel).c_str());
  // Cancel sits at the right margin and go directly to its left. With width 380, cancel starts at
  // x 238 and go at x 108.
  MoveWindow(cancel_, width - kMargin - kButtonW, y, kButtonW, kButtonH, FALSE);
  MoveWindow(go_, width - 2 * (kMargin + kButtonW) + kMargin, y, kButtonW, kButtonH, FALSE);
  y += kButtonH + kMargin;

  RECT r = {0, 0, width, y};
  // The client size is turned into the outer window size using the same styles that Create used.
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowTextW(window_, Wide(texts.title).c_str());
  SetWindowPos(window_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               w, h, 0);
}

void NoticeWindow::Show(const NoticeTexts& texts) {
  // Create runs only the first time; if it fails, nothing is shown.
  if (!window_ && !Create()) return;
  Layout(texts);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // A disabled window cannot take the focus, so cancel gets it when go is greyed.
  SetFocus(texts.goEnabled ? go_ : cancel_);
}

LRESULT CALLBACK NoticeWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<NoticeWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self) {
    switch (msg) {
      case WM_COMMAND:
        switch (LOWORD(w)) {
          case kCheckId:
            // Only a click counts. The auto check box has already toggled, so its current state is
            // reported.
            if (HIWORD(w) == BN_CLICKED)
              self->actions_.CheckChanged(SendMessageW(self->check_, BM_GETCHECK, 0, 0) == BST_CHECKED);
            return 0;
          case IDOK:
            // The window is hidden before Go runs, so a Go that shows the window again leaves it
            // visible.
            ShowWindow(h, SW_HIDE);
            self->actions_.Go();
            return 0;
          case IDCANCEL:
            ShowWindow(h, SW_HIDE);
            return 0;
        }
        break;
      case WM_CLOSE:
        // The default handling would destroy the window; hiding it keeps it and its controls for
        // the next Show.
        ShowWindow(h, SW_HIDE);
        return 0;
    }
  }
  return DefWindowProcW(h, msg, w, l);
}

}  // namespace zir
