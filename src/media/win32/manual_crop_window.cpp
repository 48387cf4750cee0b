/*
 * Runs the Win32 dialog where the user sets the four crop sides of the playing video by hand.
 * ManualCropHost supplies the view: Show calls Begin, and each failure in Show and each Close of
 * an open edit ends in Finish, with the crop text on OK and null otherwise. editor_, built on the
 * host's preview, holds the values and their limits. The edit fields and up-down arrows only feed
 * it text or steps and then show what it kept, and updating_ stops those displays from being fed
 * back as typing. Refresh reopens the editor when the view size changes while the window is shown.
 */
#include "media/win32/manual_crop_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/dialog_window.h"
#include "platform/win32/win32_text.h"

namespace zir {
namespace {

// The four edit fields and the four arrows take consecutive ids from their base, so the handlers
// subtract the base to get the side index.
constexpr int kEditId = 200, kArrowId = 210, kLiveId = 220, kResetId = 221;
// Reading order of the fields: the horizontal pair, then the vertical one.
constexpr CropSide kSides[4] = {CropSide::Left, CropSide::Right, CropSide::Top, CropSide::Bottom};
// The captions follow kSides order; the & marks the mnemonic that moves focus to the field created
// right after the label.
constexpr const char* kCaptions[4] = {"&Слева:", "С&права:", "С&верху:", "С&низу:"};
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// WS_EX_CONTROLPARENT lets Tab and the mnemonics reach the child controls.
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Gives a side's index in kSides and so in the control arrays; an unlisted value falls to 0, the
// first field.
int IndexOf(CropSide side) {
  for (int i = 0; i < 4; ++i)
    if (kSides[i] == side) return i;
  return 0;
}

}  // namespace

Win32ManualCropWindow::Win32ManualCropWindow(HINSTANCE instance, ManualCropHost& host, IniFile& managerIni,
                                             const Translator& tr)
    : instance_(instance), host_(host), ini_(managerIni), tr_(tr), editor_(host.Preview()) {
  HDC screen = GetDC(nullptr);
  // The screen's vertical DPI is read once here, and never below 96.
  dpi_ = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

Win32ManualCropWindow::~Win32ManualCropWindow() {
  // The window is destroyed before the font its controls use is deleted.
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

bool Win32ManualCropWindow::Shown() const { return hwnd_ && IsWindowVisible(hwnd_); }

bool Win32ManualCropWindow::Create() {
  // The up-down class must be registered before the arrows are created.
  INITCOMMONCONTROLSEX cc{sizeof cc, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&cc);
  if (!EnsureDialogClass(kClass, Proc)) return false;
  if (!font_) font_ = CreateDialogFont();
  // MgrOnTop is read from the manager ini, default true, and makes the dialog topmost.
  const DWORD ex = kExStyle | (ini_.ReadBool("main", "MgrOnTop", true) ? WS_EX_TOPMOST : 0);
  // this goes in as the creation parameter so Proc can store it at WM_NCCREATE; the size here is
  // provisional and Layout sets the real one.
  hwnd_ = CreateWindowExW(ex, kClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, S(300), S(200), nullptr, nullptr,
                          instance_, this);
  if (!hwnd_) return false;
  auto control = [this](const wchar_t* cls, DWORD style, int id, const std::string& text) {
    // Only edit fields get the sunken client edge; every control gets the dialog font, or the
    // stock GUI font when that font could not be made.
    HWND c = CreateWindowExW(lstrcmpW(cls, WC_EDITW) == 0 ? WS_EX_CLIENTEDGE : 0, cls, Wide(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return c;
  };
  // Created in tab order: each label just before its field, so its mnemonic moves to the field.
  size_ = control(WC_STATICW, SS_LEFT | SS_NOPREFIX, -1, "");
  for (int i = 0; i < 4; ++i) {
    labels_[i] = control(WC_STATICW, SS_LEFT, -1, T(kCaptions[i]));
    edits_[i] = control(WC_EDITW, ES_NUMBER | ES_RIGHT | WS_TABSTOP | WS_GROUP, kEditId + i, "0");
    arrows_[i] = control(UPDOWN_CLASSW, UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, kArrowId + i, "");
    SendMessageW(arrows_[i], UDM_SETBUDDY, reinterpret_cast<WPARAM>(edits_[i]), 0);
    // This range only bounds the control, because UDN_DELTAPOS handling steps the editor and never
    // uses the control's own count.
    SendMessageW(arrows_[i], UDM_SETRANGE32, 0, 16384);
  }
  live_ = control(WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kLiveId, T("Показывать подрезку в п&леере"));
  reset_ = control(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kResetId, T("Сбр&осить"));
  // OK is the default push button, matching the id DM_GETDEFID reports.
  ok_ = control(WC_BUTTONW, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, "OK");
  cancel_ = control(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, T("Отмена"));
  Layout();
  return true;
}

// Sizes everything from the measured caption widths: a size line on top, two columns of label and
// field in two rows, the live checkbox, then Reset on the left and OK and Cancel on the right.
void Win32ManualCropWindow::Layout() {
  HDC dc = GetDC(hwnd_);
  // Measuring with the controls' own font makes the widths match what is drawn.
  HGDIOBJ old = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
  auto width = [dc](HWND c) {
    wchar_t text[256] = {};
    GetWindowTextW(c, text, 256);
    SIZE s{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &s);
    return static_cast<int>(s.cx);
  };
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int line = tm.tmHeight, field = line + S(8), margin = S(12), gap = S(8);
  int label = 0;
  for (HWND l : labels_) label = std::max(label, width(l));
  const int editW = S(72), column = label + gap + editW + S(18);
  // Buttons take the widest of a minimum and the Reset and Cancel captions plus padding, so all
  // three are the same width.
  const int buttonW = std::max({S(88), width(reset_) + S(24), width(cancel_) + S(24)}), buttonH = line + S(12);
  // The client is as wide as the widest of the field grid, the checkbox, three buttons with gaps,
  // and the size line.
  int client = std::max({2 * column + S(24) + 2 * margin, width(live_) + S(28) + 2 * margin, 3 * buttonW + 2 * gap + 2 * margin});
  client = std::max(client, width(size_) + 2 * margin);
  int y = margin;
  MoveWindow(size_, margin, y, client - 2 * margin, line, FALSE);
  y += line + gap;
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row, so left and right share the first row and top and
    // bottom the second.
    const int x = margin + (i % 2) * (column + S(24)), row = y + (i / 2) * (field + gap);
    MoveWindow(labels_[i], x, row + (field - line) / 2, label, line, FALSE);
    MoveWindow(edits_[i], x + label + gap, row, editW, field, FALSE);
    SendMessageW(arrows_[i], UDM_SETBUDDY, reinterpret_cast<WPARAM>(edits_[i]), 0);  // re-docks the arrows
  }
  y += 2 * (field + gap);
  MoveWindow(live_, margin, y, client - 2 * margin, line + S(6), FALSE);
  y += line + S(6) + 2 * gap;
  MoveWindow(reset_, margin, y, buttonW, buttonH, FALSE);
  MoveWindow(cancel_, client - margin - buttonW, y, buttonW, buttonH, FALSE);
  MoveWindow(ok_, client - margin - 2 * buttonW - gap, y, buttonW, buttonH, FALSE);
  y += buttonH + margin;
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  RECT r{0, 0, client, y};
  // Converts the client size to a window size for the same styles before resizing.
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

void Win32ManualCropWindow::Show() {
  // Already shown: brought forward without starting a new edit or calling Begin.
  if (Shown()) {
    SetForegroundWindow(hwnd_);
    return;
  }
  const ManualCropHost::View v = host_.Begin();
  // Without a playing video the host is finished at once with no crop, and an information box is
  // shown.
  if (!v.playing) {
    host_.Finish(nullptr);
    MessageBoxW(nullptr, Wide(T("Подрезку краев можно задать только во время воспроизведения видео с эффектом плавности.")).c_str(),
                L"ZIR Manager", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    return;
  }
  // A window that cannot be created also ends the edit with no crop.
  if (!hwnd_ && !Create()) {
    host_.Finish(nullptr);
    return;
  }
  // The editor opens on the view size and the crop text the host had stored.
  editor_.Open(v.width, v.height, v.stored);
  SetWindowTextW(hwnd_, Wide(T("Подрезка краев вручную")).c_str());
  // Each opening starts with the live preview box unchecked.
  SendMessageW(live_, BM_SETCHECK, BST_UNCHECKED, 0);
  ShowValues();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the primary screen using the window size Layout set.
  SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetFocus(edits_[0]);
  // The first field's text is selected, so typing replaces it.
  SendMessageW(edits_[0], EM_SETSEL, 0, -1);
}

void Win32ManualCropWindow::Refresh() {
  if (!Shown()) return;
  const ManualCropHost::View v = host_.Current();
  // Nothing is done unless the window is shown and a playing view has a new size.
  if (!v.playing || (v.width == editor_.ViewWidth() && v.height == editor_.ViewHeight())) return;
  // Another view (a new video or stereo layout): the same crop, brought within the new limits.
  const bool live = editor_.Live();
  // The values are saved before Cancel, reopening with them brings them within the new limits, and
  // the live flag is restored afterwards.
  const CropValues kept = editor_.Values();
  editor_.Cancel();
  editor_.Open(v.width, v.height, CropText(kept));
  editor_.SetLive(live);
  ShowValues();
}

void Win32ManualCropWindow::ShowValue(CropSide side) {
  // Setting updating_ keeps the EN_CHANGE this text change raises from reaching the editor as
  // typing.
  updating_ = true;
  SetWindowTextW(edits_[IndexOf(side)], std::to_wstring(editor_.Value(side)).c_str());
  updating_ = false;
}

void Win32ManualCropWindow::ShowValues() {
  SetWindowTextW(size_, Wide(T("Размер кадра:") + " " + std::to_string(editor_.ViewWidth()) + "x" +
                             std::to_string(editor_.ViewHeight()))
                            .c_str());
  for (CropSide side : kSides) ShowValue(side);
}

// Each parsed value is written with updating_ unset, so its EN_CHANGE passes it to the editor as
// typing would.
void Win32ManualCropWindow::TypeCrop(const std::string& crop) {
  if (!Shown()) return;
  const CropValues c = ParseCropText(crop);
  const int32_t values[4] = {c.h1, c.h2, c.t, c.b};
  // The horizontal pair first and the vertical pair next, so each side's limit already sees the other.
  for (int i = 0; i < 4; ++i) SetWindowTextW(edits_[i], std::to_wstring(values[i]).c_str());
  ShowValues();  // as when the user leaves a field: the values kept
}

void Win32ManualCropWindow::ClickLive() {
  // BM_CLICK toggles the box and sends the same WM_COMMAND as a mouse click, so the editor's live
  // flag follows it.
  if (Shown()) SendMessageW(live_, BM_CLICK, 0, 0);
}

void Win32ManualCropWindow::Close(bool confirmed) {
  // With no edit open the window is only hidden, and the host is not told.
  if (!editor_.IsOpen()) {
    ShowWindow(hwnd_, SW_HIDE);
    return;
  }
  // A field still being typed counts as typed.
  for (int i = 0; i < 4; ++i) {
    wchar_t text[32] = {};
    GetWindowTextW(edits_[i], text, 32);
    editor_.SetText(kSides[i], Narrow(text));
  }
  // The window is hidden before the host gets the result.
  ShowWindow(hwnd_, SW_HIDE);
  if (confirmed) {
    // Confirm gives the crop text handed to the host, while Cancel drops the edit and the host
    // gets null.
    const std::string crop = editor_.Confirm();
    host_.Finish(&crop);
  } else {
    editor_.Cancel();
    host_.Finish(nullptr);
  }
}

LRESULT CALLBACK Win32ManualCropWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // WM_NCCREATE carries the pointer passed to CreateWindowExW; messages before it, and those sent
  // before hwnd_ is assigned, go to DefWindowProcW.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<Win32ManualCropWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self && self->hwnd_ == h) return self->OnMessage(msg, w, l);
  return DefWindowProcW(h, msg, w, l);
}

LRESULT Win32ManualCropWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // Reports OK as the dialog's default button.
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMUPDOWN*>(l);
      const int i = static_cast<int>(n->hdr.idFrom) - kArrowId;
      if (n->hdr.code == UDN_DELTAPOS && i >= 0 && i < 4) {
        // The arrows move by the editor's step, within its limits; the control's own count is not used.
        editor_.Step(kSides[i], n->iDelta > 0 ? +1 : -1);
        ShowValue(kSides[i]);
        // A nonzero return stops the control changing its own position.
        return 1;
      }
      break;
    }
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id >= kEditId && id < kEditId + 4) {
        wchar_t text[32] = {};
        GetWindowTextW(edits_[id - kEditId], text, 32);
        // Text typed in a field reaches the editor as it changes, but text shown by ShowValue does
        // not.
        if (code == EN_CHANGE && !updating_) editor_.SetText(kSides[id - kEditId], Narrow(text));
        if (code == EN_KILLFOCUS) ShowValue(kSides[id - kEditId]);  // the value kept, even and within the view
        return 0;
      }
      switch (id) {
        case kLiveId:
          editor_.SetLive(SendMessageW(live_, BM_GETCHECK, 0, 0) == BST_CHECKED);
          return 0;
        case kResetId:
          editor_.Reset();
          ShowValues();
          return 0;
        case IDOK:
          Close(true);
          return 0;
        case IDCANCEL:
          Close(false);
          return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Closing from the caption counts as Cancel.
      Close(false);
      return 0;
  }
  // Every message not handled above gets the default window behaviour.
  return DefWindowProcW(hwnd_, msg, w, l);
}

}  // namespace zir
