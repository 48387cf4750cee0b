/*
 * Builds and runs the setup window of one profile as a dialog made from an in-memory template.
 * Show opens a ProfileEdit on the profile file and calls Build. Build reads the parameter rows,
 * groups them into SetupControl entries kept in State, lays out one row per entry and recreates
 * the window; each row's control id is its index in State::controls plus kRowControl. Save copies
 * the controls' states back into those entries and refuses to write when the method's declarations
 * or the common declarations changed since Build stamped them; otherwise it hands SetupValues to
 * ProfileEdit::Save. Close stores the window's place before destroying it and drops the state.
 */
#include "profiles/win32/profile_setup_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {

// Control ids. Row i has the label kRowLabel + i and the control kRowControl + i; row 0 is the method.
constexpr WORD kApply = 3, kPerformance = 4, kLastScript = 5, kEditorButton = 6, kTitle = 97, kHint = 98;
// Ids are offsets by row index, so label and control ids stay apart for fewer than 1000 rows;
// OnCommand maps an id back to its row by subtracting kRowControl.
constexpr WORD kRowLabel = 1000, kRowControl = 2000;
// Snap distance in pixels at 96 dpi; DockPerformance scales it to the screen's dpi.
constexpr int kSnapPx = 20;
constexpr const char* kChangedOnDisk =
    "Профиль или его описание изменены на диске, пока окно было открыто. Изменения не сохранены.";

}  // namespace

// Everything tied to the shown profile; while s_ is null, OnMessage leaves every message to the
// default handling.
struct ProfileSetupWindow::State {
  std::string name;
  std::unique_ptr<ProfileEdit> edit;
  std::vector<SetupControl> controls;
  // The method's declaration file as Build found it, with its stamp and that of the common
  // declarations; Save compares the files against these stamps before writing.
  std::string methodPath;
  FileStamp methodStamp, commonStamp;
};

ProfileSetupWindow::ProfileSetupWindow(const ProfileWindowsParts& parts, ParameterEditor& editor)
    : ProfileDialog(parts), editor_(editor) {}

ProfileSetupWindow::~ProfileSetupWindow() = default;

// A profile counts as shown only while both the state and the window exist.
const std::string* ProfileSetupWindow::ShownProfile() const { return s_ && hwnd_ ? &s_->name : nullptr; }

std::string ProfileSetupWindow::Title() const {
  // An empty name never matches, so a window with no profile gets the plain title.
  const bool active = s_ && !s_->name.empty() && EqualsNoCase(s_->name, p_.host.ActiveProfile());
  return T(active ? "Настройка активного профиля" : "Настройка профиля");
}

void ProfileSetupWindow::Retitle() {
  if (IsOpen()) SetWindowTextW(hwnd_, Wide(Title()).c_str());
}

void ProfileSetupWindow::Show(const std::string& profile) {
  // A missing profile leaves the window and its current state untouched.
  if (!p_.fs.FileExists(ProfilePath(profile))) {
    p_.log.Line("Profile window: no profile " + profile);
    return;
  }
  // The previous state is replaced before the file is read.
  s_ = std::make_unique<State>();
  s_->name = profile;
  s_->edit = std::make_unique<ProfileEdit>(p_.fs, ProfilePath(profile));
  if (!s_->edit->Open()) {
    p_.log.Line("Profile window: " + profile + " cannot be read");
    return;
  }
  Build("");
}

void ProfileSetupWindow::Build(const std::string& method) {
  InitControls();
  const ProfileFolders folders = ProfileDirs();
  const int defInterface = static_cast<int>(ReadInt(p_.settings, setting::DefInterface));
  std::vector<MenuItm> rows;
  // The stored method without its interface tag; it picks the declaration file whose stamp Save
  // later checks.
  std::string methodValue = StripInterfaceTag(s_->edit->Value("ExMethod").value_or(""));
  if (method.empty()) {
    rows = BuildParameterRows(p_.fs, folders, s_->name, defInterface);
  } else {
    // Another method chosen: its parameters are shown from a scratch copy, the profile stays as stored.
    IniText scratch(s_->edit->Stored());
    scratch.Set("main", "ExMethod", method);
    ProfileFolders preview = folders;
    // Only the profiles folder is redirected to the temp folder, so the copy is read there as a
    // profile named profile.edit while declarations still come from the usual folders.
    preview.profilesDir = p_.state.folders.Temp();
    if (p_.fs.WriteFile(preview.profilesDir + "profile.edit", scratch.Bytes()))
      rows = BuildParameterRows(p_.fs, preview, "profile.edit", defInterface);
    // From here on the chosen method, not the stored one, decides methodPath.
    methodValue = method;
  }
  std::vector<std::pair<std::string, std::string>> globals;
  // Only name rows are looked up: each key, stripped of its interface tag and spaces, is paired
  // with its non-empty value from the settings cascade before grouping.
  for (const MenuItm& r : rows) {
    if (r.isValueRow) continue;
    const std::string key = Trim(StripInterfaceTag(r.name));
    const std::string v = p_.settings.Cascade(key, "");
    if (!v.empty()) globals.emplace_back(key, v);
  }
  s_->controls = GroupSetupControls(rows, globals);
  s_->methodPath = JoinPath(folders.profileCfgDir, Trim(MethodNameOf(methodValue)));
  s_->methodStamp = p_.fs.Stamp(s_->methodPath);
  s_->commonStamp = p_.fs.Stamp(folders.mvAllPath);

  const short width = 290, rowH = 15;
  // Entry 0 is the method row at fixed coordinates, so only the others count toward the height; an
  // empty list gives zero rows instead of wrapping the unsigned subtraction.
  const short rowsN = static_cast<short>(s_->controls.size() > 0 ? s_->controls.size() - 1 : 0);
  // For example, four entries give three rows, bottom 40 + 15 * 3 = 85 dialog units, and a
  // template height of 137 that leaves room for the hint and the buttons.
  const short bottom = static_cast<short>(40 + rowH * rowsN);
  DialogTemplate t(Title(), width, static_cast<short>(bottom + 52), kProfileDialogStyle);
  t.Add(dlgclass::kStatic, kTitle, T("Профиль") + " <" + s_->name + ">", SS_LEFT | SS_NOPREFIX, 7, 7, 276, 9);
  t.Add(dlgclass::kStatic, kRowLabel, T("Метод:"), SS_LEFT, 7, 22, 60, 9);
  t.Add(dlgclass::kComboBox, kRowControl, "", kDropDownListStyle | WS_GROUP, 70, 20, 213, 200);
  for (short i = 1; i <= rowsN; ++i) {
    const SetupControl& c = s_->controls[static_cast<size_t>(i)];
    // Row 1 sits at y 40, row 2 at 55, and so on, 15 units apart.
    const short y = static_cast<short>(40 + rowH * (i - 1));
    // A switch is a single checkbox carrying its caption; any other kind gets a label and a
    // drop-down list, and only the list takes the row's control id.
    if (c.kind == SetupControl::Switch) {
      t.Add(dlgclass::kButton, static_cast<WORD>(kRowControl + i), T(c.caption.c_str()),
            BS_AUTOCHECKBOX | BS_NOTIFY | WS_TABSTOP, 7, y, 276, 11);
    } else {
      t.Add(dlgclass::kStatic, static_cast<WORD>(kRowLabel + i), T(c.caption.c_str()), SS_LEFT | SS_NOPREFIX, 7,
            static_cast<short>(y + 2), 150, 9);
      t.Add(dlgclass::kComboBox, static_cast<WORD>(kRowControl + i), "", kDropDownListStyle, 160, y, 123, 200);
    }
  }
  t.Add(dlgclass::kStatic, kHint, "", SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(bottom + 2), 276, 20);
  const short by = static_cast<short>(bottom + 30);
  t.Add(dlgclass::kButton, kPerformance, "CPU", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, by, 26, 14);
  t.Add(dlgclass::kButton, kLastScript, "AVS", BS_PUSHBUTTON | WS_TABSTOP, 36, by, 26, 14);
  // The playing video's fine parameters, changed live.
  t.Add(dlgclass::kButton, kEditorButton, T("Параметры профиля") + "...", BS_PUSHBUTTON | WS_TABSTOP, 65, by, 78, 14);
  t.Add(dlgclass::kButton, IDOK, T("OK"), BS_DEFPUSHBUTTON | WS_TABSTOP, 147, by, 42, 14);
  t.Add(dlgclass::kButton, kApply, "&" + T("Применить"), BS_PUSHBUTTON | WS_TABSTOP, 192, by, 46, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 241, by, 42, 14);

  // A window made again (another method, an apply) stays where it was.
  const bool had = IsOpen();
  // The old box must be read while the old window still exists.
  const Box old = had ? BoxOf(hwnd_) : Box{};
  if (had) DestroyWindow(hwnd_);
  // On failure the state stays loaded but no window is shown.
  if (!Create(t)) {
    p_.log.Line("Profile window: the setup window was not created (" + std::to_string(GetLastError()) + ")");
    return;
  }
  // The template carries no list items, so values are filled after creation: entry i's values go
  // to control kRowControl + i in order, and selected indexes into them.
  for (size_t i = 0; i < s_->controls.size(); ++i) {
    const SetupControl& c = s_->controls[i];
    const int id = kRowControl + static_cast<int>(i);
    if (c.kind == SetupControl::Switch) {
      SendDlgItemMessageW(hwnd_, id, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      continue;
    }
    for (const auto& v : c.values) AddComboItem(id, T(v.second.c_str()));
    SendDlgItemMessageW(hwnd_, id, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
  }
  // The method's hint shows from the start, the method choice having the focus.
  const SetupControl& m = s_->controls.front();
  // selected is checked against the hint list, so a selection of -1 or a short hint list shows no
  // hint.
  if (m.selected >= 0 && m.selected < static_cast<int>(m.hints.size()) && !m.hints[static_cast<size_t>(m.selected)].empty())
    SetControlText(kHint, T(m.hints[static_cast<size_t>(m.selected)].c_str()));
  AddTooltips();
  const Box size = BoxOf(hwnd_);
  // A rebuilt window keeps its top-left corner and takes its new size; a new one is placed from
  // the stored place.
  const Box place = had ? Box{old.left, old.top, old.left + size.Width(), old.top + size.Height()} : InitialPlace(size);
  SetWindowPos(hwnd_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

// The two extra buttons carry their purpose as a tooltip.
void ProfileSetupWindow::AddTooltips() {
  // Each build makes a new tooltip window for the new buttons.
  if (tips_) DestroyWindow(tips_);
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, p_.instance, nullptr);
  const std::pair<int, const char*> tips[] = {
      {kPerformance, "Открыть/закрыть форму просмотра графиков загрузки ядер процессора"},
      {kLastScript, "Показать AVS-скрипт последнего запуска"}};
  for (const auto& [id, text] : tips) {
    std::wstring w = Wide(T(text));
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    // TTF_IDISHWND makes uId the button's handle rather than an id, and TTF_SUBCLASS lets the
    // tooltip watch the mouse over the button without relayed messages.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hwnd_, id));
    ti.lpszText = w.data();
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// Where a newly opened window goes: the place it had when it was last closed or moved.
Box ProfileSetupWindow::InitialPlace(const Box& size) {
  IniFile& ini = p_.settings.Manager();
  StoredPlace stored;
  // The stored place counts as known only when both the left and the top keys exist; the four
  // distances default to zero.
  stored.known = ini.HasKey("main", "F2Left") && ini.HasKey("main", "F2Top");
  stored.left = static_cast<int>(ini.ReadInt("main", "F2Left", 0));
  stored.top = static_cast<int>(ini.ReadInt("main", "F2Top", 0));
  stored.fromLeft = static_cast<int>(ini.ReadInt("main", "F2DistanceFromLeftMargin", 0));
  stored.fromRight = static_cast<int>(ini.ReadInt("main", "F2DistanceFromRightMargin", 0));
  stored.fromTop = static_cast<int>(ini.ReadInt("main", "F2DistanceFromTopMargin", 0));
  stored.fromBottom = static_cast<int>(ini.ReadInt("main", "F2DistanceFromBottomMargin", 0));
  return PlaceFromStored(stored, size.Width(), size.Height(), WorkAreaOf(hwnd_));
}

void ProfileSetupWindow::PlaceAgain() {
  if (!IsOpen()) return;
  const Box place = InitialPlace(BoxOf(hwnd_));
  // SWP_NOACTIVATE keeps the focus where it was when the display changes.
  SetWindowPos(hwnd_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProfileSetupWindow::Close() {
  if (IsOpen()) {
    // The place is taken before destroying, while BoxOf can still read the window.
    StorePlace();
    DestroyWindow(hwnd_);
  }
  // Handles are cleared even when nothing was open; the tooltip is owned by the window and is
  // destroyed with it.
  hwnd_ = nullptr;
  tips_ = nullptr;
  s_.reset();
}

void ProfileSetupWindow::StorePlace() {
  if (!hwnd_) return;
  // The box is stored as left and top plus its distances from the work area's edges, which
  // InitialPlace reads back.
  const StoredPlace p = PlaceToStore(BoxOf(hwnd_), WorkAreaOf(hwnd_));
  IniFile& ini = p_.settings.Manager();
  ini.WriteInt("main", "F2Left", p.left);
  ini.WriteInt("main", "F2Top", p.top);
  ini.WriteInt("main", "F2Height", p.height);
  ini.WriteInt("main", "F2DistanceFromLeftMargin", p.fromLeft);
  ini.WriteInt("main", "F2DistanceFromRightMargin", p.fromRight);
  ini.WriteInt("main", "F2DistanceFromTopMargin", p.fromTop);
  ini.WriteInt("main", "F2DistanceFromBottomMargin", p.fromBottom);
}

void ProfileSetupWindow::DockPerformance() {
  HWND perf = p_.host.PerformanceHandle();
  // Docking only happens while both windows exist and are visible.
  if (!hwnd_ || !perf || !IsWindowVisible(perf) || !IsWindowVisible(hwnd_)) return;
  HDC screen = GetDC(nullptr);
  // The snap grows with the dpi, for example 20 becomes 30 pixels at 144 dpi; 96 is assumed when
  // no screen DC is available.
  const int snap = MulDiv(kSnapPx, screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96, 96);
  if (screen) ReleaseDC(nullptr, screen);
  if (const auto to = DockedPlace(BoxOf(hwnd_), BoxOf(perf), snap))
    SetWindowPos(perf, nullptr, to->left, to->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ProfileSetupWindow::Save() {
  // The controls' states are read back into the entries first, so SetupValues sees what the user
  // set.
  for (size_t i = 0; i < s_->controls.size(); ++i) {
    SetupControl& c = s_->controls[i];
    HWND h = GetDlgItem(hwnd_, kRowControl + static_cast<int>(i));
    if (c.kind == SetupControl::Switch) c.checked = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    else c.selected = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
  }
  const ProfileFolders folders = ProfileDirs();
  FileSystem& fs = p_.fs;
  // A change in either the time or the size of the method's declarations or the common
  // declarations since Build counts as a change on disk, and nothing is written.
  const bool declarationsChanged = fs.Stamp(s_->methodPath).modified != s_->methodStamp.modified ||
                                   fs.Stamp(s_->methodPath).size != s_->methodStamp.size ||
                                   fs.Stamp(folders.mvAllPath).modified != s_->commonStamp.modified ||
                                   fs.Stamp(folders.mvAllPath).size != s_->commonStamp.size;
  bool reapply = false;
  const ProfileSave result = declarationsChanged ? ProfileSave::ChangedOnDisk
                                                 : s_->edit->Save(SetupValues(s_->controls), reapply);
  const std::string path = s_->edit->Path();
  switch (result) {
    case ProfileSave::ChangedOnDisk:
      p_.log.Line("Profile window: " + path + " or its declarations changed on disk; nothing saved");
      Say(T(kChangedOnDisk), mb::kOk | mb::kIconExclamation);
      // The file is read again and the window rebuilt from it, dropping the unsaved choices; if
      // the file can no longer be read, the window closes.
      if (!s_->edit->Open()) {
        Close();
        return false;
      }
      Build("");
      // Returning false keeps OK from closing and apply from rebuilding a second time.
      return false;
    case ProfileSave::WriteFailed:
      p_.log.Line("Profile window: " + path + " not saved: " + fs.LastErrorText());
      Say(T("Не удалось сохранить профиль! Сохраненный файл не изменен.") + "\r\n" + fs.LastErrorText(),
          mb::kOk | mb::kIconError);
      return false;
    case ProfileSave::Unchanged:
      // Nothing differed, so OK closes without validating or reapplying.
      return true;
    case ProfileSave::Saved:
      break;
  }
  // Only a real write validates the profile, reloads the edit and, when Save set reapply, restarts
  // playback with the new values.
  ValidateProfile(fs, &p_.log, folders.profileCfgDir, folders.mvAllPath, path, &p_.tr);
  s_->edit->Reload();
  if (reapply) p_.host.ReapplyPlayback();
  return true;
}

INT_PTR ProfileSetupWindow::OnMessage(UINT msg, WPARAM w, LPARAM) {
  if (!s_) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      // TRUE lets the dialog manager focus the first tab stop, the method list.
      return TRUE;
    case WM_EXITSIZEMOVE:
      // After each move or resize, the performance window is docked and the place stored, so the
      // next opening starts here.
      DockPerformance();
      StorePlace();
      return TRUE;
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return TRUE;
  }
  return FALSE;
}

void ProfileSetupWindow::OnCommand(int id, int code) {
  if (id == IDOK) {
    if (Save()) Close();
  } else if (id == kApply) {
    // Apply rebuilds from the saved file, which also takes fresh stamps of the declarations.
    if (Save()) Build("");
  } else if (id == IDCANCEL) {
    Close();
  } else if (id == kPerformance) {
    p_.host.TogglePerformance();
  } else if (id == kLastScript) {
    p_.host.ShowLastScript();
  } else if (id == kEditorButton) {
    editor_.Show();
  } else if (id >= kRowControl && id < kRowControl + static_cast<int>(s_->controls.size())) {
    const SetupControl& c = s_->controls[static_cast<size_t>(id - kRowControl)];
    // The hint follows the focus and, in a list, the chosen value.
    if (code == CBN_SETFOCUS || code == BN_SETFOCUS || code == CBN_SELCHANGE) {
      std::string hint = c.hint;
      // For a switch this reply is ignored by the kind check below.
      const int sel = static_cast<int>(SendDlgItemMessageW(hwnd_, id, CB_GETCURSEL, 0, 0));
      if (c.kind != SetupControl::Switch && sel >= 0 && sel < static_cast<int>(c.hints.size()) &&
          !c.hints[static_cast<size_t>(sel)].empty())
        hint = c.hints[static_cast<size_t>(sel)];
      SetControlText(kHint, hint.empty() ? "" : T(hint.c_str()));
    }
    // Another method lays the window out for its parameters.
    if (id == kRowControl && code == CBN_SELCHANGE) {
      const int sel = static_cast<int>(SendDlgItemMessageW(hwnd_, id, CB_GETCURSEL, 0, 0));
      if (sel >= 0 && sel < static_cast<int>(c.values.size())) {
        const std::string method = c.values[static_cast<size_t>(sel)].first;
        const SetupControl& shown = s_->controls[0];
        // A value with the same method name as the shown one needs no new layout and only updates
        // the remembered selection; std::max turns a selection of -1 into the first value.
        if (MethodNameOf(method) != MethodNameOf(shown.values[static_cast<size_t>(std::max(0, shown.selected))].first))
          Build(method);
        else
          s_->controls[0].selected = sel;
      }
    }
  }
}

}  // namespace zir
