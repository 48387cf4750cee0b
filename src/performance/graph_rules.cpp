/*
 * Screen-free rules of the performance window: its place and alpha in the manager's [main]
 * section, the sample that a click in the load history points at, and the figures shown for a
 * period. Reading clamps each value into the screen, so a written place that already fits comes
 * back unchanged.
 */
#include "performance/graph_rules.h"

#include <algorithm>

namespace zir {

namespace {
const char kMain[] = "main";
constexpr int kLeastOpacity = 96;
}  // namespace

WindowPlace ReadWindowPlace(IniFile& manager, int screenWidth, int screenHeight, int defaultWidth, int minWidth) {
  WindowPlace p;
  p.width = static_cast<int>(manager.ReadInt(kMain, "F5Width", defaultWidth));
  p.width = std::clamp(p.width, minWidth, std::max(minWidth, screenWidth));
  p.left = static_cast<int>(std::clamp<int64_t>(manager.ReadInt(kMain, "F5Left", screenWidth / 2), 0,
                                                std::max(0, screenWidth - p.width)));
  p.top = static_cast<int>(std::clamp<int64_t>(manager.ReadInt(kMain, "F5Top", screenHeight / 2), 0,
                                               std::max(0, screenHeight - 40)));
  p.alpha = static_cast<int>(std::clamp<int64_t>(manager.ReadInt(kMain, "F5Alfa", 51), 0, 255));
  p.mini = manager.ReadInt(kMain, "F5MiniMode", 0) != 0;
  return p;
}

void WriteWindowPlace(IniFile& manager, const WindowPlace& p) {
  manager.WriteString(kMain, "F5Left", std::to_string(p.left));
  manager.WriteString(kMain, "F5Top", std::to_string(p.top));
  manager.WriteString(kMain, "F5Width", std::to_string(p.width));
  manager.WriteString(kMain, "F5Alfa", std::to_string(p.alpha));
  manager.WriteString(kMain, "F5MiniMode", p.mini ? "1" : "0");
}

// Example: the default level 51 gives 204, while a level of 200 would give 55 and is raised to the
// floor of 96.
int OpacityOfAlpha(int alpha) { return std::max(kLeastOpacity, 255 - std::clamp(alpha, 0, 255)); }

int ClickedColumn(int x, int width, int groups) {
  groups = std::max(1, groups);
  const int each = std::max(1, (width - (groups - 1) * 5) / groups);
  x = std::clamp(x, 0, std::max(0, width - 1));
  // Example: width 200 with 3 groups makes each graph 63 pixels, and x 70 lies 2 pixels into the
  // second graph, giving column 60. A pixel in a gap is held at the graph's last pixel and gives
  // 0.
  const int inGraph = std::min(x % (each + 5), each - 1);
  return each - 1 - inGraph;  // the newest sample stands at the right edge
}

PeriodFigures FiguresOf(const PeriodRecord& p) {
  return {DurationText(p.seconds), PeriodMeanLoad(p), PeriodMeanIndex(p)};
}

}  // namespace zir
