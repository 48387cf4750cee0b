// A dialog laid out in memory: dialog units and the system's dialog font ("MS Shell Dlg", DS_SHELLFONT),
// so the dialog manager scales it with the screen and gives it Tab, Enter, Esc and mnemonics.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace zir {

namespace dlgclass {
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083, kComboBox = 0x0085;
}  // namespace dlgclass

class DialogTemplate {
 public:
  DialogTemplate(const std::string& title, short cx, short cy, DWORD style);
  // A control of a predefined class (dlgclass) or, with `className`, of a registered one.
  void Add(WORD cls, WORD id, const std::string& text, DWORD style, short x, short y, short cx, short cy);
  void Add(const wchar_t* className, WORD id, const std::string& text, DWORD style, short x, short y, short cx,
           short cy);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Align();
  void Word(WORD w);
  void Dword(DWORD d);
  void Text(const std::wstring& s);
  void Item(WORD id, DWORD style, short x, short y, short cx, short cy);
  std::vector<WORD> bytes_;
  size_t countAt_ = 0;
};

}  // namespace zir
