/*
 * Deletes profile files chosen in a multi-select list. Show always builds the window anew and
 * fills names_ in the list's order, so a list index maps straight to a name. DeleteProfiles
 * collects the selected names and asks CheckDeletion whether that count of all profiles may go. It
 * deletes each file and reports each failure separately. Afterwards it closes the setup window if
 * that window shows a deleted profile, reports the deleted names and has the host reapply
 * playback.
 */
#include "profiles/win32/delete_profiles_dialog.h"

#include <algorithm>

#include "platform/win32/win32_text.h"

namespace zir {

namespace {
constexpr WORD kList = 21;
}  // namespace

void DeleteProfilesDialog::Show() {
  if (IsOpen()) DestroyWindow(hwnd_);
  DialogTemplate t(T("Удаление профиля"), 180, 150, kProfileDialogStyle);
  t.Add(dlgclass::kStatic, 0, "&" + T("Выберите удаляемый профиль"), SS_LEFT, 7, 7, 166, 9);
  t.Add(dlgclass::kListBox, kList, "",
        LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, 18,
        166, 106);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Удалить"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 69, 129, 50, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 123, 129, 50, 14);
  if (!Create(t)) return;
  names_ = ListProfiles(p_.fs, p_.state.folders.Profiles());
  HWND list = GetDlgItem(hwnd_, kList);
  for (const std::string& n : names_) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(n).c_str()));
  ShowCentred();
}

// OK deletes the chosen profiles (or says why not and stays open); Esc and close end the dialog.
INT_PTR DeleteProfilesDialog::OnMessage(UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(w) == IDCANCEL)) {
    Destroy();
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(w) == IDOK) {
    DeleteProfiles();
    return TRUE;
  }
  return FALSE;
}

void DeleteProfilesDialog::DeleteProfiles() {
  HWND list = GetDlgItem(hwnd_, kList);
  std::vector<std::string> chosen;
  for (size_t i = 0; i < names_.size(); ++i)
    if (SendMessageW(list, LB_GETSEL, i, 0) > 0) chosen.push_back(names_[i]);
  // With nothing selected, OK does nothing and the dialog stays open.
  if (chosen.empty()) return;
  const std::string refusal = CheckDeletion(chosen.size(), names_.size());
  if (!refusal.empty()) {
    Say(T(refusal.c_str()), mb::kOk | mb::kIconExclamation);
    return;
  }
  std::vector<std::string> deleted;
  for (const std::string& name : chosen) {
    if (p_.fs.DeleteFile(ProfilePath(name))) {
      deleted.push_back(name);
      p_.log.Line("Profile deleted: " + name);
    } else {
      const DWORD code = GetLastError();
      Say(name + ": " + p_.fs.LastErrorText() + " (" + std::to_string(code) + ")", mb::kOk | mb::kIconError);
    }
  }
  // The dialog closes once deletion was tried, even if every file failed.
  Destroy();
  if (deleted.empty()) return;
  const std::string* shown = setup_.ShownProfile();
  // The names are compared exactly, so the shown profile must match a deleted name character for
  // character.
  if (shown && std::find(deleted.begin(), deleted.end(), *shown) != deleted.end()) setup_.Close();
  Say(DeletedReport(T("Профиль(и)"), deleted, T("успешно удален(ы)!")), mb::kOk | mb::kIconInformation);
  p_.host.ReapplyPlayback();
}

}  // namespace zir
