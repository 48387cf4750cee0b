/*
 * Builds a DLGTEMPLATE in memory as a vector of 16-bit words. The constructor writes the header,
 * the title and the font. Each Add appends one item and raises the item count kept at countAt_.
 * The pointer from Get stays valid only until a later Add makes the vector grow.
 */
#include "profiles/win32/dialog_template.h"

#include "platform/win32/win32_text.h"

namespace zir {

DialogTemplate::DialogTemplate(const std::string& title, short cx, short cy, DWORD style) {
  // DLGTEMPLATE: style, extended style, item count, x, y, cx, cy; then menu, class, title and font.
  Dword(style | DS_SETFONT | DS_SHELLFONT);
  Dword(0);
  // The count word starts at zero and is raised in place by Item for every control.
  countAt_ = bytes_.size();
  Word(0);
  Word(0);
  Word(0);
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);
  Word(0);
  Text(Wide(title));
  // The point size comes before the face name, as DS_SETFONT requires.
  Word(8);
  Text(L"MS Shell Dlg");
}

void DialogTemplate::Align() {
  if (bytes_.size() % 2) Word(0);
}

void DialogTemplate::Word(WORD w) { bytes_.push_back(w); }

void DialogTemplate::Dword(DWORD d) {
  Word(LOWORD(d));
  Word(HIWORD(d));
}

void DialogTemplate::Text(const std::wstring& s) {
  for (wchar_t c : s) Word(static_cast<WORD>(c));
  Word(0);
}

void DialogTemplate::Item(WORD id, DWORD style, short x, short y, short cx, short cy) {
  Align();  // every item starts on a DWORD boundary
  Dword(style | WS_CHILD | WS_VISIBLE);
  Dword(0);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(id);
  ++bytes_[countAt_];
}

void DialogTemplate::Add(WORD cls, WORD id, const std::string& text, DWORD style, short x, short y, short cx,
                         short cy) {
  Item(id, style, x, y, cx, cy);
  // 0xFFFF followed by an atom names a predefined class instead of a class-name string.
  Word(0xFFFF);
  Word(cls);
  Text(Wide(text));
  // Zero bytes of creation data.
  Word(0);
}

void DialogTemplate::Add(const wchar_t* className, WORD id, const std::string& text, DWORD style, short x, short y,
                         short cx, short cy) {
  Item(id, style, x, y, cx, cy);
  Text(className);
  Text(Wide(text));
  Word(0);
}

}  // namespace zir
