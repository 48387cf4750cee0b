/*
 * Lets the user replace the whole profile folder with one of the prepared reference sets, chosen
 * by performance class and by whether frames are built on the CPU or the GPU. The window and its
 * controls are made by hand on the first Show and afterwards only hidden and shown again; Proc
 * routes messages to OnMessage through the pointer stored at WM_NCCREATE. Each Show starts a short
 * timer whose first tick runs the quick test, sets the suggested class and accelerator from its
 * mark and selects them in the lists. SelectionChanged keeps the chosen label and note in step
 * with the lists. OK asks for confirmation and calls ReplaceProfileSet, closing the window only
 * when that succeeds.
 */
#include "profiles/win32/reset_profiles_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "app/settings_catalogue.h"
#include "app/web_pages.h"
#include "common/text.h"
#include "platform/win32/dialog_window.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
const wchar_t kClass[] = L"ZirResetProfiles";
// One-shot: QuickTest kills it first, so each Show runs the test once.
constexpr UINT_PTR kQuickTestTimer = 1;
enum Ids { kClassList = 101, kAccelList = 102, kMarkLink = 103 };
// The benchmark's description; the English page for the English texts, the Russian one for the rest.
constexpr int kWidth = 700, kMargin = 12, kRow = 24, kCaptionW = 250, kQuickW = 100;

// Entry i describes class i + 1; its index is the list index that Chosen and QuickTest use.
const char* const kClassEntries[kPerformanceClasses] = {
    "1. Intel Core2 Duo 2.0 GHz, AMD Athlon X2 2.2 GHz, AMD A4-series APU",
    "2. Core2 Quad Q6600, Intel Mobile Core i5, Athlon II X3 2.7 GHz",
    "3. Intel Core i3-2120, AMD Phenom II X4, AMD A8-series APU, AMD FX-4100",
    "4. Intel Core i5-2300, Core i7 920, AMD Phenom II X6 3.0 GHz, AMD FX-6100",
    "5. Intel Core i7-2600, i7 980, i7-3xxx, AMD FX-8150",
};
}  // namespace

ResetProfilesWindow::~ResetProfilesWindow() {
  // The window, and with it the controls, goes before the fonts they were given are deleted.
  if (window_) DestroyWindow(window_);
  for (HFONT f : {font_, bold_, link_})
    if (f) DeleteObject(f);
}

HWND ResetProfilesWindow::Control(const wchar_t* cls, DWORD style, int id, DWORD exStyle) {
  // Controls start at 10 by 10 and get their real place from Place in Create.
  HWND c = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // Without a message font the stock GUI font is used.
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

void ResetProfilesWindow::SetText(HWND c, const std::string& utf8) { SetWindowTextW(c, Wide(utf8).c_str()); }

bool ResetProfilesWindow::Create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The progress bar class must be registered before the bar is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  if (!EnsureDialogClass(kClass, Proc)) return false;
  HDC screen = GetDC(nullptr);
  // dpi_ is never below 96, even if the screen reports less.
  dpi_ = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  // The system's dialog font, as the user's scaling sizes it.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    LOGFONTW lf = metrics.lfMessageFont;
    lf.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&lf);
    lf = metrics.lfMessageFont;
    lf.lfUnderline = TRUE;
    link_ = CreateFontIndirectW(&lf);
  }
  // this travels as the creation parameter so Proc can store it at WM_NCCREATE; the 400 by 300
  // size is replaced at the end of Create.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClass, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, this);
  if (!window_) return false;
  // Created in the order Tab walks them: the two lists, OK, "Отмена".
  intro_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  classCaption_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  classes_ = Control(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, kClassList);
  accelCaption_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  accels_ = Control(L"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, kAccelList);
  currentCaption_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  current_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  chosenCaption_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  chosen_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  note_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  progress_ = Control(PROGRESS_CLASSW, 0, 0);
  quick_ = Control(L"STATIC", SS_RIGHT | SS_NOPREFIX, 0);
  mark_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, kMarkLink);
  vivizod_ = Control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  ok_ = Control(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
  cancel_ = Control(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
  // The two set labels are bold when the bold font exists.
  for (HWND c : {chosen_, current_})
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(bold_ ? bold_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // The mark links to the benchmark page only in a build that names the maker's site.
  if (link_ && !BuildWebPage(WebPage::Benchmark).empty())
    SendMessageW(mark_, WM_SETFONT, reinterpret_cast<WPARAM>(link_), FALSE);
  // Range 0 to 3: Show sets 1, and QuickTest sets 2 and 3 after its first and second runs.
  SendMessageW(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, 3));
  for (const char* entry : kClassEntries)
    SendMessageW(classes_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
  for (const char* entry : {"c. CPU", "g. GPU"})
    SendMessageW(accels_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
  // Until the quick test runs, the lists show the suggestion suggested_ holds.
  SendMessageW(classes_, CB_SETCURSEL, suggested_.classIndex, 0);
  SendMessageW(accels_, CB_SETCURSEL, suggested_.accel, 0);
  SetText(chosen_, "3g");
  SetText(note_, T("автоматически определен"));
  SetText(quick_, "Fast ");
  SetText(vivizod_, "VIVizod ");
  SetText(mark_, "Performance test");

  // Two columns: the captions, then the lists and labels.
  const int x2 = kMargin + kCaptionW, w2 = kWidth - x2 - kMargin;
  // With these constants the second column starts at 12 + 250 = 262 and is 700 - 262 - 12 = 426
  // wide.
  int y = kMargin;
  Place(intro_, kMargin, y, kWidth - 2 * kMargin, 2 * 16);
  y += 2 * 16 + 8;
  Place(classCaption_, kMargin, y + 3, kCaptionW - 6, 16);
  Place(classes_, x2, y, w2, 200);
  SendMessageW(classes_, CB_SETDROPPEDWIDTH, S(500), 0);  // the longest processor list shows whole when open
  y += kRow + 4;
  Place(accelCaption_, kMargin, y + 3, kCaptionW - 6, 16);
  Place(accels_, x2, y, 120, 80);
  y += kRow + 10;
  Place(currentCaption_, kMargin, y, kCaptionW - 6, 16);
  Place(current_, x2, y, w2, 16);
  y += kRow;
  Place(chosenCaption_, kMargin, y, kCaptionW - 6, 16);
  Place(chosen_, x2, y, 40, 16);
  Place(note_, x2 + 44, y, w2 - 44, 16);
  y += kRow + 6;
  // The progress bar shares its row with the quick test, mark and trailing labels: the bar shows
  // during the test and the three labels after it.
  Place(progress_, kMargin, y, kWidth - 2 * kMargin, 14);
  Place(quick_, kMargin, y, kQuickW, 16);
  Place(mark_, kMargin + kQuickW, y, 150, 16);
  Place(vivizod_, kMargin + kQuickW + 160, y, kWidth - kQuickW - 172 - kMargin, 16);
  y += kRow + 4;
  // OK starts at 700 - 224 + 12 = 488 and ends at 588, where cancel begins; cancel ends at the
  // right margin, 688.
  Place(ok_, kWidth - 2 * (kMargin + 100) + kMargin, y, 100, 26);
  Place(cancel_, kWidth - kMargin - 100, y, 100, 26);
  y += 26 + kMargin;
  // Rows end at y = 234, so the client area is 700 by 234 as passed through S; AdjustWindowRectEx
  // turns it into the outer window size.
  RECT r{0, 0, S(kWidth), S(y)};
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  return true;
}

void ResetProfilesWindow::Show() {
  if (!window_ && !Create()) return;
  // Texts are set on every Show, so they follow the current translation.
  SetText(window_, T("Выбор стандартных профилей"));
  SetText(intro_, T("Выберите один из предварительно настроенных стандартных наборов профилей."));
  SetText(classCaption_, T("Уровень производительности системы:"));
  SetText(accelCaption_, T("Построение кадров:"));
  SetText(currentCaption_, T("Текущий набор профилей:"));
  SetText(chosenCaption_, T("Выбран набор профилей:"));
  SetText(quick_, T("Быстрый тест") + " ");
  SetText(ok_, "OK");
  SetText(cancel_, T("Отмена"));
  const std::string recognised = RecogniseProfileSet(p_.fs, Sets(), p_.folders.Profiles());
  // Only the custom label is translated; a recognised set's label is shown as it is.
  SetText(current_, recognised == "пользовательский" ? T("пользовательский") : recognised);
  RECT r;
  GetWindowRect(window_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the primary screen and kept above other windows.
  SetWindowPos(window_, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               0, 0, SWP_NOSIZE);
  SendMessageW(progress_, PBM_SETPOS, 1, 0);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(classes_);
  // The 10 ms delay lets the window paint before the test, which runs on this thread.
  SetTimer(window_, kQuickTestTimer, 10, nullptr);
}

void ResetProfilesWindow::Close() {
  if (!window_) return;
  KillTimer(window_, kQuickTestTimer);
  ShowWindow(window_, SW_HIDE);
  // The next opening starts with the progress and without the last result.
  SetText(mark_, "");
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  ShowWindow(progress_, SW_SHOW);
  for (HWND c : {quick_, mark_, vivizod_}) ShowWindow(c, SW_HIDE);
}

void ResetProfilesWindow::QuickTest() {
  KillTimer(window_, kQuickTestTimer);
  // Hiding the labels, plus UpdateWindow after each run, repaints the bar while the runs keep
  // messages from being handled.
  for (HWND c : {quick_, mark_, vivizod_}) ShowWindow(c, SW_HIDE);
  UpdateWindow(window_);
  // The mark is the best of three runs.
  int mark = p_.machine.QuickTest();
  SendMessageW(progress_, PBM_SETPOS, 2, 0);
  UpdateWindow(window_);
  mark = std::max(mark, p_.machine.QuickTest());
  SendMessageW(progress_, PBM_SETPOS, 3, 0);
  UpdateWindow(window_);
  mark = std::max(mark, p_.machine.QuickTest());
  const bool gpu = ParseIntLenient(p_.settings.Cascade("zir_libflowgpu", "0")) != 0;
  // The class from the mark is clamped into 1..kPerformanceClasses and made zero-based, so a class
  // of 0 gives index 0 and any class above the last gives the last; the accelerator is the GPU
  // when zir_libflowgpu parses to non-zero.
  suggested_ = SetChoice{std::clamp(p_.machine.ClassOfMark(mark), 1, kPerformanceClasses) - 1, gpu ? 1 : 0};
  SendMessageW(classes_, CB_SETCURSEL, suggested_.classIndex, 0);
  SendMessageW(accels_, CB_SETCURSEL, suggested_.accel, 0);
  SelectionChanged();
  // The mark is kept in the manager settings as CPU_mark.
  p_.settings.Manager().WriteInt("main", "CPU_mark", mark);
  // The mark comes last: once it shows, the suggestion beside it is the one it gave.
  SetText(mark_, ": " + std::to_string(mark));
  ShowWindow(progress_, SW_HIDE);
  for (HWND c : {quick_, mark_, vivizod_}) ShowWindow(c, SW_SHOW);
  InvalidateRect(window_, nullptr, TRUE);
}

std::vector<ReferenceSet> ResetProfilesWindow::Sets() const {
  std::vector<ReferenceSet> sets;
  // Two sets per class, CPU first, each labelled by SetLabelOf, the same label shown for a choice
  // in the window.
  for (int c = 1; c <= kPerformanceClasses; ++c)
    for (bool gpu : {false, true})
      sets.push_back({SetLabelOf(SetChoice{c - 1, gpu ? 1 : 0}), p_.machine.ReferenceSetFolder(c, gpu)});
  return sets;
}

SetChoice ResetProfilesWindow::Chosen() const {
  SetChoice c;
  // No selection (-1) counts as the first class; anything but the second accelerator item counts
  // as CPU.
  c.classIndex = std::clamp(static_cast<int>(SendMessageW(classes_, CB_GETCURSEL, 0, 0)), 0, kPerformanceClasses - 1);
  c.accel = SendMessageW(accels_, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
  return c;
}

void ResetProfilesWindow::SelectionChanged() {
  const SetChoice c = Chosen();
  SetText(chosen_, SetLabelOf(c));
  // The note compares the choice with the suggestion and is translated through p_.tr.
  SetText(note_, "(" + p_.tr.Tr(SuggestionNoteOf(c, suggested_)) + ")");
}

void ResetProfilesWindow::Reset() {
  const SetChoice c = Chosen();
  const std::string label = SetLabelOf(c);
  // Any answer but Yes leaves everything as it was.
  if (p_.boxes.Show(ResetQuestionOf(label, p_.tr), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The class index is zero-based in SetChoice but one-based for ReferenceSetFolder.
  const std::string reference = p_.machine.ReferenceSetFolder(c.classIndex + 1, c.accel == 1);
  p_.listener.CloseProfileEditor();
  const ResetResult r = ReplaceProfileSet(p_.fs, reference, p_.folders.Profiles(), p_.folders.Temp());
  if (r.outcome != ResetOutcome::Done) {
    // The user's profiles are as they were (or kept in the named backup): say so and leave the window open.
    const std::string text = ResetFailureTextOf(r, reference, p_.tr);
    p_.log.Line(text);
    p_.boxes.Show(text, MB_OK | MB_ICONERROR);
    return;
  }
  p_.log.Line(T("Установлен набор профилей") + " " + label);
  // The listener hears of the new set only after a full replacement, and then the window hides.
  p_.listener.ProfileSetReplaced();
  Close();
}

LRESULT CALLBACK ResetProfilesWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // WM_NCCREATE carries the this pointer given to CreateWindowExW; messages before it find no
  // pointer and get the default handling.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* self = reinterpret_cast<ResetProfilesWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self) {
    // window_ is set here because CreateWindowExW has not yet returned while creation messages
    // arrive, and OnMessage passes unhandled ones to DefWindowProcW(window_).
    if (!self->window_) self->window_ = h;
    return self->OnMessage(msg, w, l);
  }
  return DefWindowProcW(h, msg, w, l);
}

LRESULT ResetProfilesWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_TIMER:
      if (w == kQuickTestTimer) QuickTest();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case kClassList:
        case kAccelList:
          if (HIWORD(w) == CBN_SELCHANGE) SelectionChanged();
          return 0;
        case kMarkLink:
          if (HIWORD(w) == STN_CLICKED) {
            // The English page is used only when the language file setting is English; an empty
            // page address opens nothing.
            const bool english = EqualsNoCase(Trim(ReadText(p_.settings, setting::LNGFile)), "English");
            const std::string page = BuildWebPage(english ? WebPage::BenchmarkEnglish : WebPage::Benchmark);
            if (!page.empty()) ShellExecuteW(nullptr, L"open", Wide(page).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
          }
          return 0;
        case IDOK:
          Reset();
          return 0;
        case IDCANCEL:
          Close();
          return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // Only the mark is coloured: blue while the cursor is over it, the button text colour
      // otherwise, on the button face brush.
      if (reinterpret_cast<HWND>(l) == mark_) {
        HDC dc = reinterpret_cast<HDC>(w);
        SetTextColor(dc, linkHot_ ? RGB(0, 0, 255) : GetSysColor(COLOR_BTNTEXT));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_SETCURSOR:
      // wParam names the window under the cursor: entering the mark makes it hot and shows a hand,
      // and any other cursor message clears the hot state, so the mark repaints once per change.
      if (reinterpret_cast<HWND>(w) == mark_) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        if (!linkHot_) {
          linkHot_ = true;
          InvalidateRect(mark_, nullptr, TRUE);
        }
        return TRUE;
      }
      if (linkHot_) {
        linkHot_ = false;
        InvalidateRect(mark_, nullptr, TRUE);
      }
      break;
    case WM_CLOSE:
      // Closing from the caption only hides the window, as Cancel does.
      Close();
      return 0;
  }
  return DefWindowProcW(window_, msg, w, l);
}

}  // namespace zir
