/*
 * A Win32 tool window that draws the index sampler's figures. In full view it shows a caption with
 * the CPU load and per-group load bars, followed by three history graphs: CPU load per thread
 * group, decoder and script index, and player memory, each with a title, a value and a scale on
 * the right. In mini view it shows only the three graphs. The sampler is read through a const
 * reference whenever the window paints, which Refresh, a resize, a click or the mini toggle
 * trigger by invalidating it. Position, width, opacity and the mini flag are read from the
 * manager's ini in Show and written back in Close. A click on a graph selects the filed period
 * under that column, and the figures and shading then show that period until another click.
 */
#include "performance/win32/performance_window.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
const wchar_t kClass[] = L"ZirPerformanceWindow";
constexpr int kMinWidth = 360;
// Used shifted left by four as the system-menu command, because the low four bits of a
// WM_SYSCOMMAND value are masked off on receipt.
constexpr int kMiniMenuId = 1;
// These values index graphs_ and serve as the graph kind passed to DrawHistory and Click.
enum History { kCpu = 0, kIndex = 1, kMemory = 2 };

const COLORREF kBack = RGB(250, 250, 250), kPanel = RGB(255, 255, 255), kGrid = RGB(222, 222, 222),
               kAxis = RGB(120, 120, 120), kText = RGB(20, 20, 20), kLoad = RGB(32, 120, 200),
               kIndexLine = RGB(0, 150, 60), kScriptLine = RGB(230, 120, 0), kMemoryLine = RGB(150, 60, 170),
               kBaseline = RGB(200, 40, 40), kBoundary = RGB(160, 160, 160), kSelected = RGB(255, 244, 200);

// ExtTextOutW with ETO_OPAQUE and no text fills the rectangle in the background colour without a
// brush. The colour stays set on the device context afterwards.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The UTF-8 text is widened for the wide-character API, and TA_TOP is always added so that y marks
// the top of the text.
void Text(HDC dc, int x, int y, const std::string& utf8, UINT align = TA_LEFT) {
  const std::wstring w = Wide(utf8);
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, x, y, w.c_str(), static_cast<int>(w.size()));
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}
}  // namespace

PerformanceWindow::PerformanceWindow(HINSTANCE instance, const IndexSampler& sampler, IniFile& managerIni,
                                     const Translator& tr)
    : instance_(instance), sampler_(sampler), ini_(managerIni), tr_(tr) {
  HDC screen = GetDC(nullptr);
  // The vertical screen DPI, never taken below 96, sets the font size in Show.
  dpi_ = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

PerformanceWindow::~PerformanceWindow() {
  // Close saves the placement and destroys the window before the fonts it uses are deleted.
  Close();
  if (font_) DeleteObject(font_);
  if (bold_) DeleteObject(bold_);
}

int PerformanceWindow::ClientHeight() const { return place_.mini ? S(150) : S(560); }

void PerformanceWindow::Show() {
  // A second Show only restores the existing window and brings it forward.
  if (hwnd_) {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    return;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class is registered only once per instance; GetClassInfoExW finds it on later calls.
  if (!GetClassInfoExW(instance_, kClass, &wc)) {
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
  }
  if (!font_) {
    // A negative height asks for the character height in pixels: 9 points at 96 DPI is -12.
    font_ = CreateFontW(-MulDiv(9, dpi_, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                        L"Tahoma");
    bold_ = CreateFontW(-MulDiv(9, dpi_, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                        L"Tahoma");
  }
  place_ = ReadWindowPlace(ini_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), S(520), S(kMinWidth));
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  // The saved width and ClientHeight are client sizes, and AdjustWindowRectEx turns them into the
  // outer window size.
  RECT r{0, 0, place_.width, ClientHeight()};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
  // `this` travels as the creation parameter, and Proc picks it up on WM_NCCREATE.
  hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST, kClass,
                          Wide(T("Анализ производительности")).c_str(), style, place_.left, place_.top,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
  // After a failed creation hwnd_ is null, so a later Show starts over.
  if (!hwnd_) return;
  // Opacity depends on the WS_EX_LAYERED style given at creation.
  SetLayeredWindowAttributes(hwnd_, 0, static_cast<BYTE>(OpacityOfAlpha(place_.alpha)), LWA_ALPHA);
  HMENU sys = GetSystemMenu(hwnd_, FALSE);
  AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(sys, MF_STRING | (place_.mini ? MF_CHECKED : 0), kMiniMenuId << 4,
              Wide(T("Уменьшенный вид")).c_str());
  // The window is shown without activation, so the active window keeps the focus.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

void PerformanceWindow::Close() {
  // Close does nothing without a window, so the destructor can call it after the user has closed
  // the window.
  if (!hwnd_) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  RECT client;
  GetClientRect(hwnd_, &client);
  place_.left = r.left;
  place_.top = r.top;
  // The client width is stored, matching what Show later feeds to AdjustWindowRectEx.
  place_.width = client.right;
  WriteWindowPlace(ini_, place_);
  HWND h = hwnd_;
  // hwnd_ is cleared before DestroyWindow, so Proc's hwnd_ check sends the destruction messages to
  // default handling.
  hwnd_ = nullptr;
  DestroyWindow(h);
}

void PerformanceWindow::Refresh() {
  if (hwnd_ && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK PerformanceWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Messages that arrive before WM_NCCREATE find no pointer stored and fall through to
  // DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<PerformanceWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = h;
  }
  auto* self = reinterpret_cast<PerformanceWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self || self->hwnd_ != h) return DefWindowProcW(h, msg, w, l);
  return self->OnMessage(msg, w, l);
}

LRESULT PerformanceWindow::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // The whole layout depends on the client size, so the entire window is repainted.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      // The coordinates go through short so they keep their sign.
      Click(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
      return 0;
    case WM_SYSCOMMAND:
      // Toggling mini view keeps the client width and resizes to the new ClientHeight in
      // outer-window terms.
      if ((w & 0xFFF0) == (kMiniMenuId << 4)) {
        place_.mini = !place_.mini;
        CheckMenuItem(GetSystemMenu(hwnd_, FALSE), kMiniMenuId << 4, place_.mini ? MF_CHECKED : MF_UNCHECKED);
        RECT client;
        GetClientRect(hwnd_, &client);
        RECT r{0, 0, client.right, ClientHeight()};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        return 0;
      }
      // Every other system command gets default handling.
      break;
    case WM_CLOSE:
      // Closing goes through Close so the placement is saved; the default handling would not save
      // it.
      Close();
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, w, l);
}

void PerformanceWindow::Paint() {
  PAINTSTRUCT ps;
  // The drawing goes into a memory bitmap that is copied in one BitBlt, so the window never shows
  // a half-drawn frame.
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  HDC mem = CreateCompatibleDC(dc);
  // Each side is at least 1, so a zero-size client still gets a bitmap to draw into.
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  Draw(mem, client.right, client.bottom);
  BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  // The old object is selected back before the bitmap and DC are deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd_, &ps);
}

void PerformanceWindow::DrawCaption(HDC dc, int x, int y, const std::string& text, bool bold) {
  SelectObject(dc, bold ? bold_ : font_);
  Text(dc, x, y, text);
}

void PerformanceWindow::Draw(HDC dc, int width, int height) {
  Fill(dc, {0, 0, width, height}, kBack);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kText);
  SelectObject(dc, font_);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  const int lineH = tm.tmHeight + S(2);
  const int m = S(8);
  const GraphGrouping g = sampler_.Grouping();
  const Periods& periods = sampler_.PeriodRecords();

  // The figures: the current ones, or those of the period a click selected.
  std::string load = std::to_string(static_cast<long long>(RoundHalfEven(sampler_.TotalLoad() / g.groups))) + "%";
  std::string index = FormatDecimal(sampler_.CurrentIndex(), 2) + "x";
  std::string extra;
  // Click never leaves selected_ at 0, so this branch only shows a filed period's mean figures and
  // duration.
  if (selected_ >= 0) {
    const PeriodFigures f = FiguresOf(periods.At(selected_));
    load = std::to_string(f.meanLoad) + "%";
    index = FormatDecimal(f.meanIndex, 2) + "x";
    extra = "  " + T("Длительность:") + " " + f.duration;
  }
  const std::string memory = FormatDecimal(sampler_.MemoryMb(), 0) + " " + T("МБ");
  int y = m;
  const int labelW = S(118);
  // The graphs start after the label column and keep S(34) free on the right for the scale, but
  // are never narrower than S(60).
  const int gx = m + labelW, gw = std::max(S(60), width - gx - m - S(34));  // room for the scale on the right

  if (!place_.mini) {
    // Group bars of the latest sample.
    std::string caption = T("Загрузка ЦП") + ": " + load + extra;
    if (g.perGroup > 1) caption += "  (" + T("сгруппировано по") + " " + std::to_string(g.perGroup) + ")";
    DrawCaption(dc, m, y, caption, true);
    y += lineH;
    const int barH = S(10);
    const HistoryRecord& latest = sampler_.History().Latest();
    // The width left after S(3) gaps is shared equally among the groups, at least one pixel each.
    const int barW = std::max(1, (width - 2 * m - (g.groups - 1) * S(3)) / g.groups);
    for (int i = 0; i < g.groups; ++i) {
      RECT r{m + i * (barW + S(3)), y, m + i * (barW + S(3)) + barW, y + barH};
      Fill(dc, r, kGrid);
      // The filled part is the group's load percentage of the bar, so a 40-pixel bar at 80 % fills
      // 32 pixels.
      r.right = r.left + barW * latest.groupLoad[i] / 100;
      Fill(dc, r, kLoad);
    }
    y += barH + S(6);
  }
  const int histories = 3;
  const int captionsH = place_.mini ? 0 : lineH;
  // The remaining height is split among the three graphs after each graph's caption line and S(8)
  // gap, with at least S(24) per graph.
  const int graphH = std::max(S(24), (height - y - m - histories * (captionsH + S(8))) / histories);
  const struct {
    const char* caption;
    const char* title;
    std::string value;
  } rows[3] = {{"Хронология загрузки ЦП", "Загрузка ЦП", load},
               {"Хронология производительности скрипта", "ZIR-индекс", index},
               {"Хронология использования памяти плеером", "Исп. памяти", memory}};
  for (int k = 0; k < histories; ++k) {
    if (!place_.mini) {
      DrawCaption(dc, gx, y, T(rows[k].caption), false);
      y += captionsH;
    }
    DrawCaption(dc, m, y + graphH / 2 - lineH, T(rows[k].title), true);
    DrawCaption(dc, m, y + graphH / 2, rows[k].value, false);
    // The rectangle is kept so Click can hit-test against what was last drawn.
    graphs_[k] = {gx, y, gx + gw, y + graphH};
    DrawHistory(dc, graphs_[k], k);
    y += graphH + S(8);
  }
}

void PerformanceWindow::DrawHistory(HDC dc, const RECT& r, int kind) {
  const HistoryRing& ring = sampler_.History();
  const GraphGrouping g = sampler_.Grouping();
  // Only the CPU graph is split into one panel per group; the other graphs use a single panel.
  const int groups = kind == kCpu ? g.groups : 1;
  const int gap = 5;  // the click rule counts 5-pixel gaps at every scaling
  const int total = r.right - r.left;
  const int each = std::max(1, (total - (groups - 1) * gap) / groups);
  // The top of the scale is 100 for load and 2.0 for the index. For memory it is the largest
  // total, at least 1, so yOf never divides by zero.
  const double top = kind == kCpu ? 100 : kind == kIndex ? 2.0 : std::max(1, sampler_.LargestMemoryTotal());
  const int h = r.bottom - r.top;
  // The value is mapped as a clamped share of h - 2 above the bottom edge. With h = 100, an index
  // of 1.0 against a top of 2.0 lies 49 pixels above bottom - 1.
  auto yOf = [&](double v) { return r.bottom - 1 - static_cast<int>(std::clamp(v / top, 0.0, 1.0) * (h - 2)); };
  HPEN grid = CreatePen(PS_SOLID, 1, kGrid), axis = CreatePen(PS_SOLID, 1, kAxis),
       boundary = CreatePen(PS_DOT, 1, kBoundary), base = CreatePen(PS_DASH, 1, kBaseline);
  HPEN lineA = CreatePen(PS_SOLID, std::max(1, S(1)), kind == kCpu ? kLoad : kind == kIndex ? kIndexLine : kMemoryLine);
  HPEN lineB = CreatePen(PS_SOLID, std::max(1, S(1)), kScriptLine);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  SelectObject(dc, font_);
  SetTextColor(dc, kAxis);
  for (int gi = 0; gi < groups; ++gi) {
    RECT gr{r.left + gi * (each + gap), r.top, r.left + gi * (each + gap) + each, r.bottom};
    Fill(dc, gr, kPanel);
    // The selected period, shaded.
    if (selected_ > 0) {
      const PeriodRecord& p = sampler_.PeriodRecords().At(selected_);
      // Each sample takes two pixels, so the shaded band runs from samples × 2 to age × 2 pixels
      // left of the panel's right edge, clamped at the panel's left edge.
      RECT sr{std::max(gr.left, gr.right - p.samples * 2), gr.top, std::max(gr.left, gr.right - p.age * 2), gr.bottom};
      Fill(dc, sr, kSelected);
    }
    SelectObject(dc, grid);
    // Three grid lines divide the panel into quarters.
    for (int q = 1; q < 4; ++q) Line(dc, gr.left, r.top + h * q / 4, gr.right, r.top + h * q / 4);
    // Records backwards from the newest, two columns each; kind 2 marks a period boundary.
    const int samples = std::min(kHistorySize, each / 2);
    // An x of -1 means there is no earlier point yet, so the first sample drawn starts a line
    // without a segment.
    POINT prevA{-1, 0}, prevB{-1, 0};
    for (int i = 0; i < samples; ++i) {
      const HistoryRecord& rec = ring.Back(i);
      const int x = gr.right - 1 - i * 2;
      if (rec.kind == SampleKind::PeriodBoundary) {
        SelectObject(dc, boundary);
        Line(dc, x, r.top, x, r.bottom);
      }
      // A skipped record leaves prevA unchanged, so the line bridges straight across the gap.
      if (rec.interval == 0 && rec.kind != SampleKind::PeriodBoundary) continue;  // never written
      // A b of -1 means there is no second line; only the index graph draws the script index.
      double a = 0, b = -1;
      if (kind == kCpu) a = rec.groupLoad[gi];
      if (kind == kIndex) {
        // Indexes are stored in percent, so 50 plots as 0.5.
        a = rec.index / 100.0;
        b = rec.scriptIndex / 100.0;
      }
      if (kind == kMemory) a = rec.memory;
      SelectObject(dc, lineA);
      if (prevA.x >= 0) Line(dc, prevA.x, prevA.y, x, yOf(a));
      prevA = {x, yOf(a)};
      if (b >= 0) {
        SelectObject(dc, lineB);
        if (prevB.x >= 0) Line(dc, prevB.x, prevB.y, x, yOf(b));
        prevB = {x, yOf(b)};
      }
    }
    if (kind == kIndex) {
      SelectObject(dc, base);
      // The dashed line at 1.0 marks full speed.
      Line(dc, gr.left, yOf(1.0), gr.right, yOf(1.0));
    }
    // The dashed baseline appears once the running period has a baseline memory.
    if (kind == kMemory && sampler_.PeriodRecords().Running().baselineMemory > 0) {
      SelectObject(dc, base);
      const int yb = yOf(sampler_.PeriodRecords().Running().baselineMemory);
      Line(dc, gr.left, yb, gr.right, yb);
    }
    SelectObject(dc, axis);
    // The null brush makes Rectangle draw only the outline.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, gr.left, gr.top, gr.right, gr.bottom);
  }
  // The scale on the right: top and middle values.
  const std::string topText = kind == kCpu ? "100%" : kind == kIndex ? "2.0" : std::to_string(static_cast<int>(top));
  const std::string midText = kind == kCpu ? "50%" : kind == kIndex ? "1.0" : std::to_string(static_cast<int>(top / 2));
  Text(dc, r.right + S(3), r.top - S(2), topText);
  Text(dc, r.right + S(3), r.top + h / 2 - S(7), midText);
  Text(dc, r.right + S(3), r.bottom - S(14), "0");
  SetTextColor(dc, kText);
  // The original pen is selected back before the created pens are deleted, because one of them is
  // still selected.
  SelectObject(dc, oldPen);
  for (HPEN p : {grid, axis, boundary, base, lineA, lineB}) DeleteObject(p);
}

void PerformanceWindow::Click(int x, int y) {
  for (int k = 0; k < 3; ++k) {
    const RECT& r = graphs_[k];
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    const int groups = k == kCpu ? sampler_.Grouping().groups : 1;
    // ClickedColumn turns the offset into a column counting back from the right, allowing for the
    // panels and their 5-pixel gaps, and SelectAt maps that column to the period it falls in.
    const int column = ClickedColumn(x - r.left, r.right - r.left, groups);
    selected_ = sampler_.PeriodRecords().SelectAt(column);
    if (selected_ == 0) selected_ = -1;  // the running period: the current values
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  // A click outside every graph returns to the current values.
  selected_ = -1;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

}  // namespace zir
