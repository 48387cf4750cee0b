// "Настройка горячих клавиш": one row per hot key (enabled, Alt, Control, Shift, Win, the key, the
// caption), "Сохранить" and "Отмена". The duplicate check runs after each change of a row; saving goes
// through the tray, which writes hotkey.ini and registers the keys again. Keyboard usable (Tab, Enter,
// Esc), in the system's dialog font at the screen's scale; closing only hides it.
//
// Control ids, for the robot of the tests: row r's enabled box is kRowIds + 10 * r, then Alt, Control,
// Shift, Win at + 1 .. + 4 and the key field at + 5.
#pragma once
#include <windows.h>

#include <vector>

#include "app/reporter.h"
#include "common/translate.h"
#include "ui/hot_key_form.h"

namespace zir {

class HotKeyWindow {
 public:
  static constexpr const wchar_t* kClassName = L"ZIRMgrHotKeys";
  static constexpr int kRowIds = 1000;

  HotKeyWindow(HotKeyEditor& editor, MessageBoxes& boxes, const Translator& tr)
      : editor_(editor), boxes_(boxes), tr_(tr) {}
  ~HotKeyWindow();
  // Shows the rows as the table holds them now.
  void Show();
  void Close();

 private:
  struct RowControls {
    HWND enabled, alt, ctrl, shift, win, key, caption;
  };
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  bool Create();
  void Fill(const std::vector<HotKeyFormRow>& rows);
  std::vector<HotKeyFormRow> Read() const;
  void RowChanged(size_t row);
  bool WarnOfDuplicate(size_t row, const std::vector<HotKeyFormRow>& rows);
  void Save();

  HotKeyEditor& editor_;
  MessageBoxes& boxes_;
  const Translator& tr_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<RowControls> rows_;
  HWND save_ = nullptr, cancel_ = nullptr;
  bool filling_ = false;
};

}  // namespace zir
