// The main window's save dialog, as the common file dialog shows it.
#pragma once
#include <windows.h>

#include "filterchain/encode_script_export.h"

namespace zir {

class Win32SaveDialog : public SaveFileDialog {
 public:
  explicit Win32SaveDialog(HWND owner) : owner_(owner) {}
  bool Choose(const SaveDialogRequest& request, std::string& file) override;

 private:
  HWND owner_;
};

}  // namespace zir
