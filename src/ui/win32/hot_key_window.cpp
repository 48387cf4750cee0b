/*
 * Builds a settings popup with one row per hot key (an enabled box, four modifier boxes, a
 * one-character key field and a caption) and sizes every control from the screen's DPI and the
 * widest caption. Show creates the window on first use and fills it from the editor's rows. Each
 * modifier click or key edit posts kCheckRow, so the duplicate warning runs only after the
 * control's notification has returned. Save reads the controls back, refuses duplicates, hands the
 * rows to the editor and hides the window only when the editor reports no failure. The filling_
 * flag keeps the writes made by Fill from triggering checks.
 */
#include "ui/win32/hot_key_window.h"

#include <algorithm>

#include "platform/win32/dialog_window.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
// Layout in dialog pixels at 96 dots per inch; scaled to the screen.
constexpr int kMargin = 10, kGap = 6, kCheckW = 20, kModW = 64, kKeyW = 28, kButtonW = 110, kButtonH = 26;
constexpr unsigned kWarningBox = 0x30;  // MB_ICONEXCLAMATION with OK
constexpr unsigned kErrorBox = 0x10;    // MB_ICONERROR with OK
// The duplicate check of a row (wParam), run once the control's own change is over: the warning's modal
// loop must not run inside the edit control's notification.
constexpr UINT kCheckRow = WM_APP + 1;
}  // namespace

// The controls hold the font handle passed by WM_SETFONT, so the font is deleted only after the
// window and its children are destroyed.
HotKeyWindow::~HotKeyWindow() {
  if (window_) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

bool HotKeyWindow::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!EnsureDialogClass(kClassName, Proc, LoadIconW(instance, L"MAINICON"))) return false;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Scales dialog pixels to the screen: at 144 DPI px(10) is MulDiv(10, 144, 96) = 15, and at 96
  // DPI values stay as they are.
  auto px = [dpi](int v) { return MulDiv(v, dpi, 96); };
  font_ = CreateDialogFont();
  // When CreateDialogFont yields nothing, the stock GUI font is used and font_ stays null, so the
  // destructor deletes nothing.
  HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT);

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // Passing this as the creation parameter lets Proc find the object from WM_NCCREATE on; the 100
  // by 100 size is replaced by SetWindowPos once the content is laid out.
  window_ = CreateWindowExW(exStyle, kClassName, Wide(tr_.Tr("Настройка горячих клавиш")).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, this);
  if (!window_) return false;

  // The caption column is as wide as the longest translated caption.
  const std::vector<HotKeyFormRow> initial = editor_.FormRows();
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font);
  // Starts at 200 by 20 dialog pixels and only grows: a caption measuring 250 by 16 at 96 DPI
  // makes captionW 258 and lineH 22.
  int captionW = px(200), lineH = px(20);
  for (const HotKeyFormRow& r : initial) {
    const std::wstring w = Wide(r.caption);
    SIZE s = {};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &s);
    captionW = std::max(captionW, static_cast<int>(s.cx) + px(8));
    lineH = std::max(lineH, static_cast<int>(s.cy) + px(6));
  }
  SelectObject(dc, old);
  ReleaseDC(window_, dc);

  // Created in tab order: each row left to right, then the buttons.
  auto control = [&](const wchar_t* cls, const std::wstring& text, DWORD st, int id, int x, int y, int w, int h) {
    // Only edit controls get the sunken client edge; cls is compared by text, not by pointer.
    HWND c = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, text.c_str(),
                             WS_CHILD | WS_VISIBLE | st, x, y, w, h, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  int y = px(kMargin);
  for (size_t r = 0; r < initial.size(); ++r) {
    // Ids step by ten per row, so row 2 uses 1020 for its enabled box, 1021 to 1024 for Alt,
    // Control, Shift, Win and 1025 for the key; Proc decodes them with / 10 and % 10.
    const int id = kRowIds + 10 * static_cast<int>(r);
    int x = px(kMargin);
    RowControls c{};
    c.enabled = control(L"BUTTON", L"", check | WS_GROUP, id, x, y, px(kCheckW), lineH);
    x += px(kCheckW) + px(kGap);
    const wchar_t* mods[] = {L"Alt", L"Control", L"Shift", L"Win"};
    HWND* modControls[] = {&c.alt, &c.ctrl, &c.shift, &c.win};
    for (int m = 0; m < 4; ++m) {
      *modControls[m] = control(L"BUTTON", mods[m], check, id + 1 + m, x, y, px(kModW), lineH);
      x += px(kModW);
    }
    c.key = control(L"EDIT", L"", ES_UPPERCASE | ES_CENTER | WS_TABSTOP, id + 5, x, y, px(kKeyW), lineH);
    // The key is a single character, and ES_UPPERCASE stores letters in upper case.
    SendMessageW(c.key, EM_LIMITTEXT, 1, 0);
    x += px(kKeyW) + px(kGap);
    c.caption = control(L"STATIC", Wide(initial[r].caption), SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, -1, x, y,
                        captionW, lineH);
    rows_.push_back(c);
    y += lineH + px(2);
  }
  // Two margins, the check box, the gaps after the check box and after the key, four modifiers,
  // the key and the caption column: 20 + 20 + 12 + 256 + 28 + 200 = 536 at 96 DPI.
  const int width = px(kMargin) * 2 + px(kCheckW) + px(kGap) * 2 + 4 * px(kModW) + px(kKeyW) + captionW;
  y += px(kGap);
  // Save sits to the left of Cancel, whose right edge is one margin in from the client area's
  // right edge.
  save_ = control(L"BUTTON", Wide(tr_.Tr("Сохранить")), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK,
                  width - 2 * (px(kButtonW) + px(kMargin)) + px(kMargin), y, px(kButtonW), px(kButtonH));
  cancel_ = control(L"BUTTON", Wide(tr_.Tr("Отмена")), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL,
                    width - px(kMargin) - px(kButtonW), y, px(kButtonW), px(kButtonH));
  y += px(kButtonH) + px(kMargin);

  RECT rc = {0, 0, width, y};
  // Turns the client size into the outer window size, adding caption and frame.
  AdjustWindowRectEx(&rc, style, FALSE, exStyle);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Centred on the primary screen and kept topmost; SWP_NOACTIVATE leaves activation to Show.
  SetWindowPos(window_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               w, h, SWP_NOACTIVATE);
  return true;
}

void HotKeyWindow::Fill(const std::vector<HotKeyFormRow>& rows) {
  // SetWindowTextW on a key field raises EN_CHANGE; with the flag set, Proc posts no check for it.
  filling_ = true;
  // Only rows present both in the data and in the controls are written; extra entries on either
  // side are ignored.
  for (size_t r = 0; r < rows.size() && r < rows_.size(); ++r) {
    const RowControls& c = rows_[r];
    auto set = [](HWND box, bool on) { SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); };
    set(c.enabled, rows[r].enabled);
    set(c.alt, rows[r].modifiers & hotkey::kAlt);
    set(c.ctrl, rows[r].modifiers & hotkey::kCtrl);
    set(c.shift, rows[r].modifiers & hotkey::kShift);
    set(c.win, rows[r].modifiers & hotkey::kWin);
    SetWindowTextW(c.key, Wide(rows[r].key).c_str());
    SetWindowTextW(c.caption, Wide(rows[r].caption).c_str());
  }
  filling_ = false;
}

std::vector<HotKeyFormRow> HotKeyWindow::Read() const {
  // Starts from the editor's rows so the captions come along, then overwrites only the enabled
  // flag, the modifiers and the key.
  std::vector<HotKeyFormRow> rows = editor_.FormRows();  // the captions
  for (size_t r = 0; r < rows.size() && r < rows_.size(); ++r) {
    const RowControls& c = rows_[r];
    auto on = [](HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    rows[r].enabled = on(c.enabled);
    rows[r].modifiers = (on(c.alt) ? hotkey::kAlt : 0) | (on(c.ctrl) ? hotkey::kCtrl : 0) |
                        (on(c.shift) ? hotkey::kShift : 0) | (on(c.win) ? hotkey::kWin : 0);
    wchar_t key[8] = {};
    // The field holds at most one character, so eight wide characters are enough; an empty field
    // gives an empty key.
    GetWindowTextW(c.key, key, 8);
    rows[r].key = Narrow(key);
  }
  return rows;
}

bool HotKeyWindow::WarnOfDuplicate(size_t row, const std::vector<HotKeyFormRow>& rows) {
  const std::optional<size_t> other = DuplicateRow(rows, row);
  if (!other) return false;
  // The window waits while the warning shows, so nothing is saved with the clash.
  EnableWindow(window_, FALSE);
  boxes_.Show(DuplicateWarning(rows, row, *other, tr_), kWarningBox);
  EnableWindow(window_, TRUE);
  SetForegroundWindow(window_);
  return true;
}

void HotKeyWindow::RowChanged(size_t row) {
  if (filling_) return;
  WarnOfDuplicate(row, Read());
}

void HotKeyWindow::Save() {
  const std::vector<HotKeyFormRow> rows = Read();
  // Two rows with one combination would leave one of them unregistered: not saved until changed.
  if (const std::optional<size_t> row = FirstDuplicate(rows); row && WarnOfDuplicate(*row, rows)) return;
  const HotKeySave saved = editor_.SaveForm(rows);
  if (!saved.failure.empty()) {
    // Not kept: the window stays open with the user's rows, to try again or cancel.
    EnableWindow(window_, FALSE);
    boxes_.Show(saved.failure, kErrorBox);
    EnableWindow(window_, TRUE);
    SetForegroundWindow(window_);
    return;
  }
  // The controls take the rows as the editor kept them before the window hides.
  Fill(saved.rows);
  ShowWindow(window_, SW_HIDE);
}

void HotKeyWindow::Show() {
  // If creation fails nothing is shown, and window_ stays null, so a later Show tries again.
  if (!window_ && !Create()) return;
  Fill(editor_.FormRows());
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // Focus goes to the first row's enabled box, or to Save when there are no rows.
  SetFocus(rows_.empty() ? save_ : rows_[0].enabled);
}

void HotKeyWindow::Close() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK HotKeyWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Messages that arrive before WM_NCCREATE find no pointer and go straight to DefWindowProcW.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<HotKeyWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self) {
    switch (msg) {
      case WM_COMMAND: {
        const int id = LOWORD(w);
        if (id == IDOK) return self->Save(), 0;
        if (id == IDCANCEL) return ShowWindow(h, SW_HIDE), 0;  // the rows' changes are dropped
        // Example: id 1023 gives offset 3 (Shift) and row (1023 - 1000) / 10 = 2; the enabled box
        // (offset 0) posts no check.
        const int offset = (id - kRowIds) % 10;
        const bool modifier = HIWORD(w) == BN_CLICKED && offset >= 1 && offset <= 4;
        const bool key = HIWORD(w) == EN_CHANGE && offset == 5;
        if (id >= kRowIds && (modifier || key) && !self->filling_)
          PostMessageW(h, kCheckRow, static_cast<WPARAM>((id - kRowIds) / 10), 0);
        return 0;
      }
      case kCheckRow:
        self->RowChanged(static_cast<size_t>(w));
        return 0;
      case WM_CLOSE:
        // Hiding instead of destroying keeps window_ and the controls valid for the next Show.
        ShowWindow(h, SW_HIDE);
        return 0;
    }
  }
  return DefWindowProcW(h, msg, w, l);
}

}  // namespace zir
