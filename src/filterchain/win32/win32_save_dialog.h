// The main window's save and open dialogs, as the common file dialog shows them.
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

class Win32OpenDialog : public OpenFileDialog {
 public:
  explicit Win32OpenDialog(HWND owner) : owner_(owner) {}
  bool Choose(const OpenDialogRequest& request, std::string& file) override;

 private:
  HWND owner_;
};

}  // namespace zir
