/*
 * Adds a new profile from the frame size and rate typed into a small modal-style dialog. Show
 * builds the dialog from a template, prefills the three fields from MediaInfo.ini and centres it;
 * OnMessage sends OK to AddProfile and closes on Esc or close. AddProfile checks the input,
 * refuses a name already in the profiles folder, and copies an existing profile under the new
 * name. It then repairs the copy's method, validates it, closes itself, opens the setup window on
 * the new profile and asks the host to reapply playback.
 */
#include "profiles/win32/add_profile_dialog.h"

#include "common/text.h"

namespace zir {

namespace {
// Control ids of the three edit fields, shared by the template that creates them and the reads and
// writes of their text.
constexpr WORD kWidth = 11, kHeight = 12, kRate = 13;
}  // namespace

void AddProfileDialog::Show() {
  // A second Show while the dialog is open brings the existing window forward instead of building
  // another.
  if (IsOpen()) {
    SetForegroundWindow(hwnd_);
    return;
  }
  DialogTemplate t(T("Добавление нового профиля"), 180, 86, kProfileDialogStyle);
  t.Add(dlgclass::kStatic, 0, "&" + T("Ширина:"), SS_LEFT, 7, 9, 80, 9);
  // ES_NUMBER lets only digits into width and height; the rate field lacks it, so a fractional
  // rate such as 23.976 can be typed.
  t.Add(dlgclass::kEdit, kWidth, "", kEditFieldStyle | ES_NUMBER | WS_GROUP, 95, 7, 78, 12);
  t.Add(dlgclass::kStatic, 0, "&" + T("Высота:"), SS_LEFT, 7, 25, 80, 9);
  t.Add(dlgclass::kEdit, kHeight, "", kEditFieldStyle | ES_NUMBER, 95, 23, 78, 12);
  t.Add(dlgclass::kStatic, 0, "&" + T("Частота кадров:"), SS_LEFT, 7, 41, 80, 9);
  t.Add(dlgclass::kEdit, kRate, "", kEditFieldStyle, 95, 39, 78, 12);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Сохранить"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 69, 64, 50, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 123, 64, 50, 14);
  // If creation fails there is no window, so nothing is prefilled or shown.
  if (!Create(t)) return;
  // Prefilled with the last measured video.
  IniFile media(p_.fs, p_.state.folders.Settings() + "MediaInfo.ini");
  // Each read defaults to an empty string, so a missing MediaInfo.ini or key leaves that field
  // blank.
  SetControlText(kWidth, media.ReadString("main", "Xish", ""));
  SetControlText(kHeight, media.ReadString("main", "Yish", ""));
  SetControlText(kRate, media.ReadString("main", "FPS", ""));
  ShowCentred();
}

// OK adds the profile (or says why not and stays open); Esc and close end the dialog.
INT_PTR AddProfileDialog::OnMessage(UINT msg, WPARAM w, LPARAM) {
  // Returning TRUE lets the system give focus to the first tab-stop control.
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(w) == IDCANCEL)) {
    Destroy();
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(w) == IDOK) {
    AddProfile();
    return TRUE;
  }
  return FALSE;
}

std::string AddProfileDialog::DefaultMethodFile() {
  const std::vector<std::string> methods = p_.fs.ListFiles(ProfileDirs().profileCfgDir);
  // The choice follows the order ListFiles returns.
  return methods.empty() ? std::string() : methods.front();
}

void AddProfileDialog::AddProfile() {
  const NewProfileCheck check = CheckNewProfile(ControlText(kWidth), ControlText(kHeight), ControlText(kRate));
  // A non-empty message means the input was rejected; the dialog stays open so the values can be
  // corrected.
  if (!check.message.empty()) {
    Say(T(check.message.c_str()), mb::kOk | mb::kIconInformation);
    return;
  }
  const std::string dir = p_.state.folders.Profiles();
  const std::vector<std::string> existing = p_.fs.ListFiles(dir);
  if (ProfileNameTaken(existing, check.name)) {
    Say(T("Такой профиль уже существует!"), mb::kOk | mb::kIconInformation);
    return;
  }
  // The copy's source: the profile open in the setup window, else the playing one, else the first.
  const std::string* shown = setup_.ShownProfile();
  std::string source = shown ? *shown : p_.host.ActiveProfile();
  // A source named but missing on disk is replaced by the first file in the profiles folder; with
  // no files at all the source stays empty and the branch below reports an error.
  if (source.empty() || !p_.fs.FileExists(ProfilePath(source))) source = existing.empty() ? "" : existing.front();
  if (source.empty() || !p_.fs.CopyFile(ProfilePath(source), ProfilePath(check.name), true)) {
    // The error code is taken before logging, which could otherwise change the thread's last
    // error.
    const DWORD code = GetLastError();
    p_.log.Line("Profile " + check.name + " not created from " + source + ": " + p_.fs.LastErrorText());
    Say(T("Ошибка копирования! Код ошибки:") + " " + std::to_string(code), mb::kOk | mb::kIconError);
    return;
  }
  p_.log.Line("Profile " + check.name + " created from " + source);
  // A copied method that does not exist any more becomes the first method of ProfileCfg.
  IniFile profile(p_.fs, ProfilePath(check.name));
  const ProfileFolders folders = ProfileDirs();
  // The stored value may carry an interface tag and a caption, so both are removed before the file
  // name is checked.
  const std::string method = Trim(MethodNameOf(StripInterfaceTag(profile.ReadString("main", "ExMethod", ""))));
  if (method.empty() || !p_.fs.FileExists(JoinPath(folders.profileCfgDir, method)))
    profile.WriteString("main", "ExMethod", DefaultMethodFile());
  // Validation runs after the method repair, so the declarations checked are those of a method
  // file that exists.
  ValidateProfile(p_.fs, &p_.log, folders.profileCfgDir, folders.mvAllPath, ProfilePath(check.name), &p_.tr);
  Destroy();
  setup_.Show(check.name);
  p_.host.ReapplyPlayback();
}

}  // namespace zir
