// The performance-analysis window: the load of each group of threads, the CPU-load, index and memory
// histories of the running performance index. Drawn into a memory bitmap and copied at once (no
// flicker), laid out in pixels of the screen's scaling; a click in a history graph shows the period it
// falls in. Its place, width, alpha level and reduced form live in ZIRMgr.ini.
#pragma once
#include <windows.h>

#include "common/ini_file.h"
#include "common/translate.h"
#include "performance/graph_rules.h"
#include "performance/index_sampler.h"
#include "performance/performance_graphs.h"

namespace zir {

class PerformanceWindow : public PerformanceGraphs {
 public:
  PerformanceWindow(HINSTANCE instance, const IndexSampler& sampler, IniFile& managerIni, const Translator& tr);
  ~PerformanceWindow() override;

  void Show() override;
  void Close() override;
  void Refresh() override;
  HWND Handle() const { return hwnd_; }
  // Draws the whole client area into `dc` (width x height); the paint and the benchmark use it.
  void Draw(HDC dc, int width, int height);

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  int S(int px) const { return MulDiv(px, dpi_, 96); }
  int ClientHeight() const;
  void Paint();
  void Click(int x, int y);
  void DrawHistory(HDC dc, const RECT& r, int kind);
  void DrawCaption(HDC dc, int x, int y, const std::string& text, bool bold);
  std::string T(const char* russian) const { return tr_.Tr(russian); }

  HINSTANCE instance_;
  const IndexSampler& sampler_;
  IniFile& ini_;
  const Translator& tr_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  int dpi_ = 96;
  WindowPlace place_;
  int selected_ = -1;  // the period a click selected; -1 the current values
  RECT graphs_[3]{};   // the CPU-load, index and memory histories, for the clicks
};

}  // namespace zir
