// The manual crop window: the four sides cropped off the playing view, each an edit field with arrows
// that move it by two pixels, the live mode that shows the crop in the player while the user edits, and
// OK / Отмена. Laid out in the system's message font and the screen's scaling; Tab walks the fields in
// reading order, Enter confirms and Esc cancels. All texts go through the language files.
#pragma once
#include <windows.h>

#include <string>

#include "common/ini_file.h"
#include "common/translate.h"
#include "media/manual_crop.h"

namespace zir {

class Win32ManualCropWindow : public ManualCropWindow {
 public:
  // `managerIni` is ZIRMgr.ini (MgrOnTop keeps the window above the player).
  Win32ManualCropWindow(HINSTANCE instance, ManualCropHost& host, IniFile& managerIni, const Translator& tr);
  ~Win32ManualCropWindow() override;

  // Opens the window on the playing video; without one the user is told there is nothing to crop.
  void Show();
  bool Shown() const override;
  void Refresh() override;
  HWND Handle() const { return hwnd_; }
  // Types a crop text into the four fields, as the user would (the end-to-end tests' way in).
  void TypeCrop(const std::string& crop);
  void ClickLive();

  static constexpr const wchar_t* kClass = L"ZIRManualCrop";

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  bool Create();
  void Layout();
  void ShowValues();
  void ShowValue(CropSide side);
  void Close(bool confirmed);
  int S(int px) const { return MulDiv(px, dpi_, 96); }
  std::string T(const char* russian) const { return tr_.Tr(russian); }

  HINSTANCE instance_;
  ManualCropHost& host_;
  IniFile& ini_;
  const Translator& tr_;
  ManualCropEditor editor_;
  HWND hwnd_ = nullptr;
  HWND size_ = nullptr, live_ = nullptr;
  HWND labels_[4] = {}, edits_[4] = {}, arrows_[4] = {};
  HWND reset_ = nullptr, ok_ = nullptr, cancel_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  bool updating_ = false;  // the fields are being filled by the program, not typed
};

}  // namespace zir
