/*
 * Shows each box with MessageBoxW after widening the UTF-8 text, returning MessageBoxW's result.
 */
#include "app/win32/win32_message_boxes.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace zir {

int Win32MessageBoxes::Show(const std::string& text, unsigned flags) {
  return MessageBoxW(nullptr, Wide(text).c_str(), L"ZIR Manager", flags);
}

}  // namespace zir
