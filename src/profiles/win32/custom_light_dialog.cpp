/*
 * Shows a small window with one edit field, prefilled from the stored custom light type. Save
 * checks the entry with CustomLightTypeOf. A valid entry is written, the window closes, and the
 * host sets playback up again only when the value differs from the stored one.
 */
#include "profiles/win32/custom_light_dialog.h"

#include "app/settings_catalogue.h"

namespace zir {

namespace {
constexpr WORD kType = 11;
}  // namespace

void CustomLightDialog::Show() {
  // An open window is only brought to the front, so what was typed in it stays.
  if (IsOpen()) {
    SetForegroundWindow(hwnd_);
    return;
  }
  DialogTemplate t(T("Своя подсветка"), 200, 70, kProfileDialogStyle);
  t.Add(dlgclass::kStatic, 0, "&" + T("Параметры подсветки (четыре числа через двоеточие):"), SS_LEFT, 7, 9, 186, 9);
  t.Add(dlgclass::kEdit, kType, "", kEditFieldStyle | WS_GROUP, 7, 22, 186, 12);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Сохранить"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 89, 48, 50, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 143, 48, 50, 14);
  if (!Create(t)) return;
  SetControlText(kType, ReadText(p_.settings, setting::CustomZuvadavovadType));
  ShowCentred();
}

INT_PTR CustomLightDialog::OnMessage(UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(w) == IDCANCEL)) {
    Destroy();
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(w) == IDOK) {
    Save();
    return TRUE;
  }
  return FALSE;
}

// A well-formed entry is stored and taken by the playing video; anything else is explained and the window
// stays open with the entry as typed.
void CustomLightDialog::Save() {
  const std::optional<std::string> type = CustomLightTypeOf(ControlText(kType));
  if (!type) {
    Say(T("Своя подсветка задается четырьмя целыми числами через двоеточие, например 8:8:300:1"),
        mb::kOk | mb::kIconInformation);
    return;
  }
  // The comparison must come before the write, since after WriteSetting the stored value always
  // equals the entry.
  const bool changed = ReadText(p_.settings, setting::CustomZuvadavovadType) != *type;
  WriteSetting(p_.settings, setting::CustomZuvadavovadType, *type);
  Destroy();
  // An unchanged value still closes the window, but it is neither logged nor reapplied.
  if (!changed) return;
  p_.log.Line(T("Смена подсветки") + ": CustomLight " + *type);
  p_.host.ReapplyPlayback();
}

}  // namespace zir
