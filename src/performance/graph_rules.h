// The rules of the performance-analysis window that need no screen: where it stands, what a click in a
// history graph selects, and the figures it shows for a period.
#pragma once
#include <string>

#include "common/ini_file.h"
#include "performance/load_rules.h"

namespace zir {

struct WindowPlace {
  int left = 0, top = 0, width = 0;
  int alpha = 51;
  bool mini = false;
};

// F5Left, F5Top, F5Width, F5Alfa, F5MiniMode of ZIRMgr.ini [main]; missing keys take half the screen and
// the window's own width. A place off the screen is brought back onto it, a width outside
// minWidth..screen width is held at the nearer end, the alpha level at 0..255.
WindowPlace ReadWindowPlace(IniFile& manager, int screenWidth, int screenHeight, int defaultWidth, int minWidth);
void WriteWindowPlace(IniFile& manager, const WindowPlace& place);
// The window's opacity for an alpha level: the level is how far the window lets the desktop through, and
// it is never made so clear that it cannot be read.
int OpacityOfAlpha(int alpha);

// A click `x` pixels into the CPU-load history, whose `groups` graphs stand side by side with 5-pixel gaps
// over `width` pixels, as columns back from the newest sample in the first graph.
int ClickedColumn(int x, int width, int groups);

// The figures the window shows for the selected period (or the current values for the running one).
struct PeriodFigures {
  std::string duration;
  int meanLoad = 0;
  double meanIndex = 0;
};
PeriodFigures FiguresOf(const PeriodRecord& p);

}  // namespace zir
