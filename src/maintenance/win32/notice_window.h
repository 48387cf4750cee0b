// A small question window of the maintenance notices (the new-version window, the announcement): a few
// lines of text, one check box, a go button and "Отмена". It is keyboard usable (Tab, Space, Enter, Esc)
// and uses the system's dialog font; closing only hides it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zir {

struct NoticeTexts {
  std::string title;
  std::vector<std::string> lines;
  std::string check, go, cancel;
  bool checked = false;
  bool goEnabled = true;  // false: the go button is shown greyed (a page this build does not name)
};

// What the window's controls do; the owner of the notice implements it.
class NoticeActions {
 public:
  virtual ~NoticeActions() = default;
  virtual void CheckChanged(bool checked) = 0;
  // The go button; the window hides itself afterwards.
  virtual void Go() = 0;
};

class NoticeWindow {
 public:
  NoticeWindow(const wchar_t* className, NoticeActions& actions) : className_(className), actions_(actions) {}
  ~NoticeWindow();
  void Show(const NoticeTexts& texts);
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  bool Create();
  void Layout(const NoticeTexts& texts);

  const wchar_t* className_;
  NoticeActions& actions_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HWND> lines_;
  HWND check_ = nullptr, go_ = nullptr, cancel_ = nullptr;
};

}  // namespace zir
