// What the manager's own small windows (notices, the hot-key window) share: a window class registered
// once with the dialog background, and the system's dialog font.
#pragma once
#include <windows.h>

namespace zir {

// Registers `className` with `proc` unless this program already has it; false when it cannot.
bool EnsureDialogClass(const wchar_t* className, WNDPROC proc, HICON icon = nullptr);
// The font the system uses for message boxes, at the screen's scale; null when the system gives none
// (callers then take DEFAULT_GUI_FONT).
HFONT CreateDialogFont();

}  // namespace zir
