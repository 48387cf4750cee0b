/*
 * Finds and drives a dialog's child controls from outside the dialog. Each public call enumerates
 * the children afresh into Child records and filters them by window class; nothing is kept between
 * calls. Button presses and selection changes are posted as WM_COMMAND notifications, the way a
 * user's action would arrive. Texts are set with WM_SETTEXT under a 5-second timeout.
 */
#include "tools/robot/dialogs.h"

#include "platform/win32/win32_text.h"

namespace zir::robot {

namespace {

struct Child {
  HWND hwnd;
  std::string cls;
  std::string text;
};

// EnumChildWindows hands over `lp` as the caller's vector. Returning TRUE keeps the walk going
// over every descendant, grandchildren included. A failed GetClassNameW leaves the class empty.
BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  Child c{hwnd, {}, {}};
  wchar_t buf[256];
  const int n = GetClassNameW(hwnd, buf, 256);
  c.cls = Narrow(std::wstring(buf, n > 0 ? n : 0));
  const int len = GetWindowTextLengthW(hwnd);
  if (len > 0) {
    // One extra wide character leaves room for the terminator; the resize keeps only what
    // GetWindowTextW actually copied.
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &text[0], len + 1);
    text.resize(got > 0 ? got : 0);
    c.text = Narrow(text);
  }
  reinterpret_cast<std::vector<Child>*>(lp)->push_back(std::move(c));
  return TRUE;
}

std::vector<Child> Children(HWND dialog) {
  std::vector<Child> out;
  EnumChildWindows(dialog, &CollectChild, reinterpret_cast<LPARAM>(&out));
  return out;
}

bool ClassIs(const std::string& cls, const char* name) { return _stricmp(cls.c_str(), name) == 0; }

// Drops each '&' that marks a mnemonic. A '&' followed by another '&' is kept, and so is a
// trailing one: "&Save" gives "Save", and "A&&B" gives "A&B".
std::string WithoutAmpersands(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
    out += s[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> DialogTexts(HWND dialog) {
  std::vector<std::string> out;
  for (const auto& c : Children(dialog))
    if (ClassIs(c.cls, "Static") && !c.text.empty()) out.push_back(c.text);
  return out;
}

std::vector<std::pair<int, std::string>> DialogButtons(HWND dialog) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& c : Children(dialog))
    if (ClassIs(c.cls, "Button")) out.emplace_back(GetDlgCtrlID(c.hwnd), WithoutAmpersands(c.text));
  return out;
}

// With an empty caption the button is matched by id, otherwise by caption with ampersands removed
// on both sides. Only the first match is pressed.
bool PressDialogButton(HWND dialog, const std::string& caption, int id) {
  for (const auto& c : Children(dialog)) {
    if (!ClassIs(c.cls, "Button")) continue;
    const int cid = GetDlgCtrlID(c.hwnd);
    if (caption.empty() ? cid == id : WithoutAmpersands(c.text) == WithoutAmpersands(caption)) {
      // The dialog's own command path, as a click would take it; posted so a modal loop on the other side
      // cannot block the robot.
      return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(cid, BN_CLICKED), reinterpret_cast<LPARAM>(c.hwnd)) != 0;
    }
  }
  return false;
}

// Only the first Edit child is set. Success needs the send not to time out and the control to
// answer nonzero.
bool SetDialogEditText(HWND dialog, const std::string& text) {
  for (const auto& c : Children(dialog)) {
    if (!ClassIs(c.cls, "Edit")) continue;
    const std::wstring wide = Wide(text);
    DWORD_PTR r = 0;
    return SendMessageTimeoutW(c.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, 5000,
                               &r) != 0 &&
           r != 0;
  }
  return false;
}

}  // namespace zir::robot

namespace zir::robot {

// Unlike SetDialogEditText, this reports only whether the send completed, not the control's
// answer.
bool SetDialogItemText(HWND dialog, int id, const std::string& text) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return false;
  DWORD_PTR r = 0;
  return SendMessageTimeoutW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()), SMTO_NORMAL, 5000,
                             &r) != 0;
}

// A combo box takes only indexes[0]. A list box is first cleared with index -1, then each index is
// added. The result reflects only the posted notification.
bool SelectDialogItems(HWND dialog, int id, const std::vector<int>& indexes) {
  HWND item = GetDlgItem(dialog, id);
  if (!item || indexes.empty()) return false;
  wchar_t cls[64] = {};
  GetClassNameW(item, cls, 63);
  DWORD_PTR r = 0;
  const bool combo = _wcsicmp(cls, L"ComboBox") == 0;
  if (combo) {
    SendMessageTimeoutW(item, CB_SETCURSEL, static_cast<WPARAM>(indexes[0]), 0, SMTO_NORMAL, 5000, &r);
  } else {
    SendMessageTimeoutW(item, LB_SETSEL, FALSE, -1, SMTO_NORMAL, 5000, &r);
    for (int i : indexes) SendMessageTimeoutW(item, LB_SETSEL, TRUE, i, SMTO_NORMAL, 5000, &r);
  }
  // The owner hears of it as of a user's choice.
  const WORD code = combo ? CBN_SELCHANGE : LBN_SELCHANGE;
  return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item)) != 0;
}

}  // namespace zir::robot
