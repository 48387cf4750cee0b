// The reporters' message boxes as Windows shows them: owned by no window, titled "ZIR Manager".
#pragma once
#include "app/reporter.h"

namespace zir {

class Win32MessageBoxes : public MessageBoxes {
 public:
  int Show(const std::string& text, unsigned flags) override;
};

}  // namespace zir
