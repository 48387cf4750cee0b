/*
 * Runs the four profile windows from one object: the setup window for one profile's method and
 * parameters, the add and delete dialogs, and the live parameter editor. Each window's handle
 * lives in its own member, which DialogProc sets at WM_INITDIALOG before passing messages to
 * OnSetup, OnAdd, OnDelete or OnEditor. The setup window keeps its state in s_: the open
 * ProfileEdit, the grouped controls (index i is control kRowControl + i), and the stamps of the
 * declaration files that SaveSetup checks before writing. Adding opens the new profile for setup,
 * deleting closes setup for a deleted profile, and the editor sends each change to the engine.
 */
#include "profiles/win32/profile_dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "platform/win32/win32_text.h"
#include "profiles/profile_store.h"
#include "profiles/win32/dialog_template.h"

namespace zir {
namespace {

// Control ids. Rows of the setup window: label kRowLabel + i, control kRowControl + i (row 0 the method).
constexpr WORD kApply = 3, kPerformance = 4, kLastScript = 5, kEditorButton = 6, kTitle = 97, kHint = 98;
// Row i of the setup window uses label kRowLabel + i and control kRowControl + i, so the rows may
// reach up to 999 before the two ranges meet.
constexpr WORD kRowLabel = 1000, kRowControl = 2000;
constexpr WORD kWidth = 11, kHeight = 12, kRate = 13, kDeleteList = 21;
constexpr WORD kEditorStatus = 399, kEditorProfile = 398, kBlockMode = 320, kBadsad = 321;
constexpr WORD kEditorList = 301, kEditorSlider = 330, kEditorSliderValue = 350, kEditorText = 390;
// A distance in pixels at 96 DPI; DockPerformance scales it, so 20 becomes 30 at 144 DPI.
constexpr int kSnapPx = 20;
constexpr const char* kChangedOnDisk =
    "Профиль или его описание изменены на диске, пока окно было открыто. Изменения не сохранены.";
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_3DLOOK;
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The editor's list-valued keys, in the order of their controls.
struct EditorList {
  const char* key;
  EditorControl control;
};
const EditorList kEditorLists[] = {
    {"ExAlgo", EditorControl::Algo},   {"Ex1m", EditorControl::Mode1m},       {"ExBlend", EditorControl::Blend},
    {"Exml", EditorControl::Ml},       {"ExSadml", EditorControl::Sadml},     {"ExSadgamma", EditorControl::Sadgamma},
    {"ExSearch", EditorControl::Search}, {"ExRadPel", EditorControl::RadPel}, {"ExSATD", EditorControl::Satd},
    {"levels.scale.down", EditorControl::LevelsDown},
};
// Defaults for the profile keys, by index in kEditorLists, so the two arrays must keep the same
// order and length.
const char* const kEditorDefaults[] = {"1", "3", "true", "100", "0", "1", "2", "1", "0", "2"};

// The override sliders: name, control, range.
struct EditorSlider {
  const char* key;
  EditorControl control;
  int max;
  bool log;
};
const EditorSlider kEditorSliders[] = {
    {"smooth.scene.limits.scene", EditorControl::Scene, 100, true},
    {"smooth.scene.limits.m2", EditorControl::M2, 100, true},
    {"smooth.scene.limits.m1", EditorControl::M1, 100, true},
    {"smooth.scene.limits.blocks", EditorControl::Blocks, 100, false},
    {"smooth.scene.luma", EditorControl::Luma, 400, false},
    {"analyse.main.penalty.pnew", EditorControl::PNew, 500, false},
    {"analyse.main.penalty.pglobal", EditorControl::PGlobal, 500, false},
    {"analyse.main.penalty.pzero", EditorControl::PZero, 500, false},
    {"analyse.main.penalty.pnbour", EditorControl::PNbour, 500, false},
    {"analyse.main.penalty.prev", EditorControl::PRev, 500, false},
};

zir::Box BoxOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return {r.left, r.top, r.right, r.bottom};
}

zir::Box WorkAreaOf(HWND h) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  HMONITOR m = MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY);
  if (m && GetMonitorInfoW(m, &mi)) return {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right, r.bottom};
}

// Text longer than 255 characters comes back cut to 255.
std::string ControlText(HWND dialog, int id) {
  wchar_t buf[256] = {};
  GetDlgItemTextW(dialog, id, buf, 255);
  return Narrow(buf);
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextW(dialog, id, Wide(text).c_str()); }

void AddComboItem(HWND combo, const std::string& text) {
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

// A dialog in the middle of its screen's work area, in front.
void ShowCentred(HWND h) {
  const zir::Box b = BoxOf(h), area = WorkAreaOf(h);
  SetWindowPos(h, nullptr, area.left + (area.Width() - b.Width()) / 2, area.top + (area.Height() - b.Height()) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
}

// One flag for the process, so the track bar and tooltip classes are registered at the first call
// only.
void InitControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

// At WM_INITDIALOG the creation parameter is stored in the dialog's DWLP_USER slot. Earlier
// messages find the slot still zero and get a null pointer.
template <typename Self>
Self* SelfOf(HWND h, UINT msg, LPARAM l) {
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(h, DWLP_USER, l);
  return reinterpret_cast<Self*>(GetWindowLongPtrW(h, DWLP_USER));
}

}  // namespace

// Every profile window's procedure: the window's handle is known from WM_INITDIALOG on.
template <HWND Win32ProfileWindows::*Handle, INT_PTR (Win32ProfileWindows::*On)(UINT, WPARAM, LPARAM)>
INT_PTR CALLBACK Win32ProfileWindows::DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Handle names the member that receives the window, and On names the member function that
  // handles its messages; each window uses its own instantiation.
  auto* self = SelfOf<Win32ProfileWindows>(h, msg, l);
  if (!self) return FALSE;
  // Set here because CreateDialogIndirectParamW has not returned yet while WM_INITDIALOG is
  // handled, and the handlers may already use the member.
  if (msg == WM_INITDIALOG) self->*Handle = h;
  return (self->*On)(msg, w, l);
}

// Everything the setup window reads and writes for one profile: ShowSetup replaces it as a whole,
// and CloseSetup drops it.
struct Win32ProfileWindows::SetupState {
  std::string name;
  std::unique_ptr<ProfileEdit> edit;
  std::vector<SetupControl> controls;
  std::string methodPath;
  // Stamps taken when the window was built; SaveSetup compares fresh stamps of the same files with
  // them.
  FileStamp methodStamp, commonStamp;
};

Win32ProfileWindows::Win32ProfileWindows(const ProfileWindowsParts& p)
    : instance_(p.instance), fs_(p.fs), settings_(p.settings), state_(p.state), log_(p.log), boxes_(p.boxes),
      tr_(p.tr), host_(p.host) {}

Win32ProfileWindows::~Win32ProfileWindows() { CloseAll(); }

ProfileFolders Win32ProfileWindows::ProfileDirs() const {
  return ProgramProfileFolders(state_.folders.program, state_.folders.Profiles());
}

std::string Win32ProfileWindows::ProfilePath(const std::string& name) const {
  return JoinPath(state_.folders.Profiles(), name);
}

std::string Win32ProfileWindows::MediaInfoPath() const { return state_.folders.Settings() + "MediaInfo.ini"; }

// Gives the first entry ListFiles returns for the method folder, or an empty string when the
// folder lists nothing.
std::string Win32ProfileWindows::DefaultMethodFile() {
  const std::vector<std::string> methods = fs_.ListFiles(ProfileDirs().profileCfgDir);
  return methods.empty() ? std::string() : methods.front();
}

// Destroys all four windows without storing their places and without dropping s_.
void Win32ProfileWindows::CloseAll() {
  for (HWND* h : {&setup_, &add_, &delete_, &editor_}) {
    if (*h && IsWindow(*h)) DestroyWindow(*h);
    *h = nullptr;
  }
}

// ---- The setup window ----------------------------------------------------------------------------------

std::string Win32ProfileWindows::SetupTitle() const {
  // Names are compared without case, so the title marks the profile active even when its case
  // differs.
  const bool active = s_ && !s_->name.empty() && EqualsNoCase(s_->name, host_.ActiveProfile());
  return T(active ? "Настройка активного профиля" : "Настройка профиля");
}

void Win32ProfileWindows::ShowSetup(const std::string& profile) {
  // A missing profile is only logged, and any open setup window stays as it was.
  if (!fs_.FileExists(ProfilePath(profile))) {
    log_.Line("Profile window: no profile " + profile);
    return;
  }
  // Any earlier setup state is replaced before the file is read.
  s_ = std::make_unique<SetupState>();
  s_->name = profile;
  s_->edit = std::make_unique<ProfileEdit>(fs_, ProfilePath(profile));
  if (!s_->edit->Open()) {
    log_.Line("Profile window: " + profile + " cannot be read");
    return;
  }
  // An empty method builds the rows from the profile as stored.
  BuildSetup("");
}

void Win32ProfileWindows::BuildSetup(const std::string& method) {
  InitControls();
  const ProfileFolders folders = ProfileDirs();
  const int defInterface = static_cast<int>(ReadInt(settings_, setting::DefInterface));
  std::vector<MenuItm> rows;
  // The stored method with its interface tag stripped; a chosen method replaces it below.
  std::string methodValue = StripInterfaceTag(s_->edit->Value("ExMethod").value_or(""));
  if (method.empty()) {
    rows = BuildParameterRows(fs_, folders, s_->name, defInterface);
  } else {
    // Another method chosen: its parameters are shown from a scratch copy, the profile stays as stored.
    IniText scratch(s_->edit->Stored());
    scratch.Set("main", "ExMethod", method);
    ProfileFolders preview = folders;
    // Pointing the profiles folder at the temp folder makes BuildParameterRows read the scratch
    // file in place of the profile; if the write fails, rows stays empty.
    preview.profilesDir = state_.folders.Temp();
    if (fs_.WriteFile(preview.profilesDir + "profile.edit", scratch.Bytes()))
      rows = BuildParameterRows(fs_, preview, "profile.edit", defInterface);
    methodValue = method;
  }
  std::vector<std::pair<std::string, std::string>> globals;
  // For each row that is not a value row, the global setting with the same trimmed key is passed
  // on, but only when it is non-empty.
  for (const MenuItm& r : rows) {
    if (r.isValueRow) continue;
    const std::string key = Trim(StripInterfaceTag(r.name));
    const std::string v = settings_.Cascade(key, "");
    if (!v.empty()) globals.emplace_back(key, v);
  }
  s_->controls = GroupSetupControls(rows, globals);
  // The method path and both stamps follow the method shown, which may be one just chosen and not
  // yet saved.
  s_->methodPath = JoinPath(folders.profileCfgDir, Trim(MethodNameOf(methodValue)));
  s_->methodStamp = fs_.Stamp(s_->methodPath);
  s_->commonStamp = fs_.Stamp(folders.mvAllPath);

  const short width = 290, rowH = 15;
  // Control 0 is the method combo at the top, so only the others count as rows. With 6 controls,
  // rowsN is 5, bottom is 40 + 75 = 115, and the dialog is 167 high.
  const short rowsN = static_cast<short>(s_->controls.size() > 0 ? s_->controls.size() - 1 : 0);
  const short bottom = static_cast<short>(40 + rowH * rowsN);
  DialogTemplate t(SetupTitle(), width, static_cast<short>(bottom + 52), kDialogStyle);
  t.Add(dlgclass::kStatic, kTitle, T("Профиль") + " <" + s_->name + ">", SS_LEFT | SS_NOPREFIX, 7, 7, 276, 9);
  t.Add(dlgclass::kStatic, kRowLabel, T("Метод:"), SS_LEFT, 7, 22, 60, 9);
  t.Add(dlgclass::kComboBox, kRowControl, "", kCombo | WS_GROUP, 70, 20, 213, 200);
  for (short i = 1; i <= rowsN; ++i) {
    const SetupControl& c = s_->controls[static_cast<size_t>(i)];
    const short y = static_cast<short>(40 + rowH * (i - 1));
    // A switch is one check box across the row; any other row gets a label and a combo.
    if (c.kind == SetupControl::Switch) {
      t.Add(dlgclass::kButton, static_cast<WORD>(kRowControl + i), T(c.caption.c_str()),
            BS_AUTOCHECKBOX | BS_NOTIFY | WS_TABSTOP, 7, y, 276, 11);
    } else {
      t.Add(dlgclass::kStatic, static_cast<WORD>(kRowLabel + i), T(c.caption.c_str()), SS_LEFT | SS_NOPREFIX, 7,
            static_cast<short>(y + 2), 150, 9);
      t.Add(dlgclass::kComboBox, static_cast<WORD>(kRowControl + i), "", kCombo, 160, y, 123, 200);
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

  // A window being rebuilt, on Apply or on a change of method, keeps its old place. It is
  // destroyed before the new one is made, because setup_ is reused.
  const bool had = setup_ && IsWindow(setup_);
  zir::Box old = had ? BoxOf(setup_) : zir::Box{};
  if (had) DestroyWindow(setup_);
  setup_ = CreateDialogIndirectParamW(instance_, t.Get(), nullptr,
                                     DialogProc<&Win32ProfileWindows::setup_, &Win32ProfileWindows::OnSetup>,
                                     reinterpret_cast<LPARAM>(this));
  if (!setup_) {
    log_.Line("Profile window: the setup window was not created (" + std::to_string(GetLastError()) + ")");
    return;
  }
  // The controls are filled only after creation, and each one's selected index goes to
  // CB_SETCURSEL as it is.
  for (size_t i = 0; i < s_->controls.size(); ++i) {
    const SetupControl& c = s_->controls[i];
    HWND h = GetDlgItem(setup_, kRowControl + static_cast<int>(i));
    if (c.kind == SetupControl::Switch) {
      SendMessageW(h, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      continue;
    }
    // Each value pair shows its second part, translated; OnSetup reads the first part back as the
    // stored value.
    for (const auto& v : c.values) AddComboItem(h, T(v.second.c_str()));
    SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
  }
  // The method's hint shows from the start, the method choice having the focus.
  const SetupControl& m = s_->controls.front();
  // The hint shown is the method entry's own hint, used only when one is selected and that hint is
  // non-empty.
  if (m.selected >= 0 && m.selected < static_cast<int>(m.hints.size()) && !m.hints[static_cast<size_t>(m.selected)].empty())
    SetText(setup_, kHint, T(m.hints[static_cast<size_t>(m.selected)].c_str()));
  // The two extra buttons carry their purpose as a tooltip.
  if (tips_) DestroyWindow(tips_);
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, setup_, nullptr, instance_, nullptr);
  const std::pair<int, const char*> tips[] = {
      {kPerformance, "Открыть/закрыть форму просмотра графиков загрузки ядер процессора"},
      {kLastScript, "Показать AVS-скрипт последнего запуска"}};
  for (const auto& [id, text] : tips) {
    std::wstring w = Wide(T(text));
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip watch the
    // button's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = setup_;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(setup_, id));
    ti.lpszText = w.data();
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  const zir::Box size = BoxOf(setup_);
  zir::Box place;
  // A rebuilt window keeps its left and top and takes its new size.
  if (had) {
    place = {old.left, old.top, old.left + size.Width(), old.top + size.Height()};
  } else {
    IniFile& ini = settings_.Manager();
    StoredPlace stored;
    // The stored place counts as known only when both F2Left and F2Top exist.
    stored.known = ini.HasKey("main", "F2Left") && ini.HasKey("main", "F2Top");
    stored.left = static_cast<int>(ini.ReadInt("main", "F2Left", 0));
    stored.top = static_cast<int>(ini.ReadInt("main", "F2Top", 0));
    stored.fromLeft = static_cast<int>(ini.ReadInt("main", "F2DistanceFromLeftMargin", 0));
    stored.fromRight = static_cast<int>(ini.ReadInt("main", "F2DistanceFromRightMargin", 0));
    stored.fromTop = static_cast<int>(ini.ReadInt("main", "F2DistanceFromTopMargin", 0));
    stored.fromBottom = static_cast<int>(ini.ReadInt("main", "F2DistanceFromBottomMargin", 0));
    place = PlaceFromStored(stored, size.Width(), size.Height(), WorkAreaOf(setup_));
  }
  SetWindowPos(setup_, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(setup_, SW_SHOW);
  SetForegroundWindow(setup_);
}

void Win32ProfileWindows::CloseSetup() {
  if (setup_ && IsWindow(setup_)) {
    // The place is stored first, while the window can still be measured.
    StoreSetupPlace();
    DestroyWindow(setup_);
  }
  setup_ = nullptr;
  // tips_ is only forgotten here: as a popup owned by the setup window, it goes when that window
  // is destroyed.
  tips_ = nullptr;
  // With s_ dropped, OnSetup returns FALSE for every later message.
  s_.reset();
}

void Win32ProfileWindows::StoreSetupPlace() {
  if (!setup_) return;
  const StoredPlace p = PlaceToStore(BoxOf(setup_), WorkAreaOf(setup_));
  IniFile& ini = settings_.Manager();
  ini.WriteInt("main", "F2Left", p.left);
  ini.WriteInt("main", "F2Top", p.top);
  ini.WriteInt("main", "F2Height", p.height);
  ini.WriteInt("main", "F2DistanceFromLeftMargin", p.fromLeft);
  ini.WriteInt("main", "F2DistanceFromRightMargin", p.fromRight);
  ini.WriteInt("main", "F2DistanceFromTopMargin", p.fromTop);
  ini.WriteInt("main", "F2DistanceFromBottomMargin", p.fromBottom);
}

void Win32ProfileWindows::DockPerformance() {
  HWND perf = host_.PerformanceHandle();
  // Docking happens only when both windows exist and are visible.
  if (!setup_ || !perf || !IsWindowVisible(perf) || !IsWindowVisible(setup_)) return;
  HDC screen = GetDC(nullptr);
  // The snap distance follows the screen's DPI, using 96 when no screen DC can be had.
  const int snap = MulDiv(kSnapPx, screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96, 96);
  if (screen) ReleaseDC(nullptr, screen);
  // The performance window moves only when DockedPlace returns a place. SWP_NOACTIVATE keeps the
  // focus on the setup window.
  if (const auto to = DockedPlace(BoxOf(setup_), BoxOf(perf), snap))
    SetWindowPos(perf, nullptr, to->left, to->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Win32ProfileWindows::SaveSetup() {
  // Each control's state is read back into s_->controls by its index, where SetupValues turns it
  // into keys and values.
  for (size_t i = 0; i < s_->controls.size(); ++i) {
    SetupControl& c = s_->controls[i];
    HWND h = GetDlgItem(setup_, kRowControl + static_cast<int>(i));
    if (c.kind == SetupControl::Switch) c.checked = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    else c.selected = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
  }
  const ProfileFolders folders = ProfileDirs();
  // Any change in size or modification time of the method file or the common declarations since
  // the window was built refuses the save.
  const bool declarationsChanged = fs_.Stamp(s_->methodPath).modified != s_->methodStamp.modified ||
                                   fs_.Stamp(s_->methodPath).size != s_->methodStamp.size ||
                                   fs_.Stamp(folders.mvAllPath).modified != s_->commonStamp.modified ||
                                   fs_.Stamp(folders.mvAllPath).size != s_->commonStamp.size;
  bool reapply = false;
  const ProfileSave result = declarationsChanged ? ProfileSave::ChangedOnDisk
                                                 : s_->edit->Save(SetupValues(s_->controls), reapply);
  const std::string path = s_->edit->Path();
  switch (result) {
    // The user is told, the profile is read again, and the window is rebuilt from disk without the
    // unsaved choices. A profile that can no longer be read closes the window.
    case ProfileSave::ChangedOnDisk:
      log_.Line("Profile window: " + path + " or its declarations changed on disk; nothing saved");
      Say(T(kChangedOnDisk), mb::kOk | mb::kIconExclamation);
      if (!s_->edit->Open()) {
        CloseSetup();
        return false;
      }
      BuildSetup("");
      return false;
    // The window stays open with the user's choices, and false keeps OK and Apply from going on.
    case ProfileSave::WriteFailed:
      log_.Line("Profile window: " + path + " not saved: " + fs_.LastErrorText());
      Say(T("Не удалось сохранить профиль! Сохраненный файл не изменен.") + "\r\n" + fs_.LastErrorText(),
          mb::kOk | mb::kIconError);
      return false;
    // Nothing to write counts as success, so OK still closes the window.
    case ProfileSave::Unchanged:
      return true;
    case ProfileSave::Saved:
      break;
  }
  ValidateProfile(fs_, &log_, folders.profileCfgDir, folders.mvAllPath, path, &tr_);
  s_->edit->Reload();
  // Playback is set up again only when Save reported that it must be.
  if (reapply) host_.ReapplyPlayback();
  return true;
}

INT_PTR Win32ProfileWindows::OnSetup(UINT msg, WPARAM w, LPARAM) {
  // Messages before ShowSetup or after CloseSetup are not handled.
  if (!s_) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    // When a move or resize ends, the performance window is docked and the place is stored at
    // once.
    case WM_EXITSIZEMOVE:
      DockPerformance();
      StoreSetupPlace();
      return TRUE;
    case WM_CLOSE:
      CloseSetup();
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id == IDOK) {
        if (SaveSetup()) CloseSetup();
      } else if (id == kApply) {
        // Apply rebuilds the window from the saved profile and keeps its place.
        if (SaveSetup()) BuildSetup("");
      } else if (id == IDCANCEL) {
        CloseSetup();
      } else if (id == kPerformance) {
        host_.TogglePerformance();
      } else if (id == kLastScript) {
        host_.ShowLastScript();
      } else if (id == kEditorButton) {
        ShowEditor();
      } else if (id >= kRowControl && id < kRowControl + static_cast<int>(s_->controls.size())) {
        const SetupControl& c = s_->controls[static_cast<size_t>(id - kRowControl)];
        // On focus or a new selection, the hint is the row's hint, replaced by the selected
        // value's own hint when that is non-empty. Switches always show the row hint.
        if (code == CBN_SETFOCUS || code == BN_SETFOCUS || code == CBN_SELCHANGE) {
          std::string hint = c.hint;
          const int sel = static_cast<int>(SendMessageW(GetDlgItem(setup_, id), CB_GETCURSEL, 0, 0));
          if (c.kind != SetupControl::Switch && sel >= 0 && sel < static_cast<int>(c.hints.size()) &&
              !c.hints[static_cast<size_t>(sel)].empty())
            hint = c.hints[static_cast<size_t>(sel)];
          SetText(setup_, kHint, hint.empty() ? "" : T(hint.c_str()));
        }
        // Choosing a method with another name than the current one rebuilds the window with that
        // method's parameters. The same method under another entry only records the selection, and
        // a selected of -1 counts as entry 0.
        if (id == kRowControl && code == CBN_SELCHANGE) {
          const int sel = static_cast<int>(SendMessageW(GetDlgItem(setup_, id), CB_GETCURSEL, 0, 0));
          if (sel >= 0 && sel < static_cast<int>(c.values.size())) {
            const std::string method = c.values[static_cast<size_t>(sel)].first;
            if (MethodNameOf(method) != MethodNameOf(s_->controls[0].values[static_cast<size_t>(
                                                         std::max(0, s_->controls[0].selected))].first))
              BuildSetup(method);
            else
              s_->controls[0].selected = sel;
          }
        }
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- Adding --------------------------------------------------------------------------------------------

void Win32ProfileWindows::ShowAdd() {
  // An open add dialog is only brought to the front, keeping what was typed.
  if (add_ && IsWindow(add_)) {
    SetForegroundWindow(add_);
    return;
  }
  DialogTemplate t(T("Добавление нового профиля"), 180, 86, kDialogStyle);
  t.Add(dlgclass::kStatic, 0, "&" + T("Ширина:"), SS_LEFT, 7, 9, 80, 9);
  t.Add(dlgclass::kEdit, kWidth, "", kEdit | ES_NUMBER | WS_GROUP, 95, 7, 78, 12);
  t.Add(dlgclass::kStatic, 0, "&" + T("Высота:"), SS_LEFT, 7, 25, 80, 9);
  t.Add(dlgclass::kEdit, kHeight, "", kEdit | ES_NUMBER, 95, 23, 78, 12);
  t.Add(dlgclass::kStatic, 0, "&" + T("Частота кадров:"), SS_LEFT, 7, 41, 80, 9);
  t.Add(dlgclass::kEdit, kRate, "", kEdit, 95, 39, 78, 12);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Сохранить"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 69, 64, 50, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 123, 64, 50, 14);
  add_ = CreateDialogIndirectParamW(instance_, t.Get(), nullptr,
                                   DialogProc<&Win32ProfileWindows::add_, &Win32ProfileWindows::OnAdd>,
                                   reinterpret_cast<LPARAM>(this));
  if (!add_) return;
  // Prefilled with the last measured video.
  IniFile media(fs_, MediaInfoPath());
  SetText(add_, kWidth, media.ReadString("main", "Xish", ""));
  SetText(add_, kHeight, media.ReadString("main", "Yish", ""));
  SetText(add_, kRate, media.ReadString("main", "FPS", ""));
  ShowCentred(add_);
}

INT_PTR Win32ProfileWindows::OnAdd(UINT msg, WPARAM w, LPARAM) {
  return OnSmallDialog(add_, msg, w, &Win32ProfileWindows::AddProfile);
}

// The add and delete dialogs: OK runs their action (which may leave them open), Esc and close end them.
INT_PTR Win32ProfileWindows::OnSmallDialog(HWND& dialog, UINT msg, WPARAM w, void (Win32ProfileWindows::*ok)()) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(w) == IDCANCEL)) {
    // dialog refers to add_ or delete_ itself, so clearing it here also clears that member.
    DestroyWindow(dialog);
    dialog = nullptr;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(w) == IDOK) {
    (this->*ok)();
    return TRUE;
  }
  return FALSE;
}

void Win32ProfileWindows::AddProfile() {
  const NewProfileCheck check =
      CheckNewProfile(ControlText(add_, kWidth), ControlText(add_, kHeight), ControlText(add_, kRate));
  if (!check.message.empty()) {
    Say(T(check.message.c_str()), mb::kOk | mb::kIconInformation);
    return;
  }
  const std::string dir = state_.folders.Profiles();
  const std::vector<std::string> existing = fs_.ListFiles(dir);
  // The check runs against the file names in the profiles folder.
  if (ProfileNameTaken(existing, check.name)) {
    Say(T("Такой профиль уже существует!"), mb::kOk | mb::kIconInformation);
    return;
  }
  // The copy's source: the profile open in the setup window, else the playing one, else the first.
  std::string source = s_ && setup_ ? s_->name : host_.ActiveProfile();
  // A source that no longer exists falls back to the first file listed in the folder, or to an
  // empty name when the folder lists nothing.
  if (source.empty() || !fs_.FileExists(ProfilePath(source))) source = existing.empty() ? "" : existing.front();
  // An empty source or a failed copy ends here with the add dialog still open. GetLastError is
  // read before logging, which could change it.
  if (source.empty() || !fs_.CopyFile(ProfilePath(source), ProfilePath(check.name), true)) {
    const DWORD code = GetLastError();
    log_.Line("Profile " + check.name + " not created from " + source + ": " + fs_.LastErrorText());
    Say(T("Ошибка копирования! Код ошибки:") + " " + std::to_string(code), mb::kOk | mb::kIconError);
    return;
  }
  log_.Line("Profile " + check.name + " created from " + source);
  // A copied method that does not exist any more becomes the first method of ProfileCfg.
  IniFile profile(fs_, ProfilePath(check.name));
  const ProfileFolders folders = ProfileDirs();
  const std::string method = Trim(MethodNameOf(StripInterfaceTag(profile.ReadString("main", "ExMethod", ""))));
  if (method.empty() || !fs_.FileExists(JoinPath(folders.profileCfgDir, method)))
    profile.WriteString("main", "ExMethod", DefaultMethodFile());
  ValidateProfile(fs_, &log_, folders.profileCfgDir, folders.mvAllPath, ProfilePath(check.name), &tr_);
  // The add dialog closes only on success. The new profile then opens in the setup window,
  // replacing any profile shown there.
  DestroyWindow(add_);
  add_ = nullptr;
  ShowSetup(check.name);
  host_.ReapplyPlayback();
}

// ---- Deleting ------------------------------------------------------------------------------------------

void Win32ProfileWindows::ShowDelete() {
  // An open delete dialog is made anew rather than raised, so its list is always read again.
  if (delete_ && IsWindow(delete_)) DestroyWindow(delete_);
  DialogTemplate t(T("Удаление профиля"), 180, 150, kDialogStyle);
  t.Add(dlgclass::kStatic, 0, "&" + T("Выберите удаляемый профиль"), SS_LEFT, 7, 7, 166, 9);
  t.Add(dlgclass::kListBox, kDeleteList, "",
        LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, 18,
        166, 106);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Удалить"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 69, 129, 50, 14);
  t.Add(dlgclass::kButton, IDCANCEL, "&" + T("Отмена"), BS_PUSHBUTTON | WS_TABSTOP, 123, 129, 50, 14);
  delete_ = CreateDialogIndirectParamW(instance_, t.Get(), nullptr,
                                      DialogProc<&Win32ProfileWindows::delete_, &Win32ProfileWindows::OnDelete>,
                                      reinterpret_cast<LPARAM>(this));
  if (!delete_) return;
  // deleteNames_ keeps the list's order, so a selected index maps straight to a name.
  deleteNames_ = ListProfiles(fs_, state_.folders.Profiles());
  HWND list = GetDlgItem(delete_, kDeleteList);
  for (const std::string& n : deleteNames_)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(n).c_str()));
  ShowCentred(delete_);
}

INT_PTR Win32ProfileWindows::OnDelete(UINT msg, WPARAM w, LPARAM) {
  return OnSmallDialog(delete_, msg, w, &Win32ProfileWindows::DeleteProfiles);
}

void Win32ProfileWindows::DeleteProfiles() {
  HWND list = GetDlgItem(delete_, kDeleteList);
  std::vector<std::string> chosen;
  // LB_GETSEL gives a positive value for a selected item and a negative LB_ERR on error, so only a
  // value above zero counts.
  for (size_t i = 0; i < deleteNames_.size(); ++i)
    if (SendMessageW(list, LB_GETSEL, i, 0) > 0) chosen.push_back(deleteNames_[i]);
  // With nothing selected, OK does nothing and the dialog stays open.
  if (chosen.empty()) return;
  const std::string refusal = CheckDeletion(chosen.size(), deleteNames_.size());
  if (!refusal.empty()) {
    Say(T(refusal.c_str()), mb::kOk | mb::kIconExclamation);
    return;
  }
  std::vector<std::string> deleted;
  for (const std::string& name : chosen) {
    if (fs_.DeleteFile(ProfilePath(name))) {
      deleted.push_back(name);
      log_.Line("Profile deleted: " + name);
    } else {
      const DWORD code = GetLastError();
      Say(name + ": " + fs_.LastErrorText() + " (" + std::to_string(code) + ")", mb::kOk | mb::kIconError);
    }
  }
  // The dialog closes once deletion was tried, even if every file failed.
  DestroyWindow(delete_);
  delete_ = nullptr;
  if (deleted.empty()) return;
  // The setup window closes when it shows a deleted profile; the names are compared exactly, with
  // case.
  if (s_ && setup_ && std::find(deleted.begin(), deleted.end(), s_->name) != deleted.end()) CloseSetup();
  Say(DeletedReport(T("Профиль(и)"), deleted, T("успешно удален(ы)!")), mb::kOk | mb::kIconInformation);
  host_.ReapplyPlayback();
}

// ---- The parameter editor ------------------------------------------------------------------------------

void Win32ProfileWindows::ShowEditor() {
  // The track bar class must be registered before the template's TRACKBAR_CLASSW controls are
  // created.
  InitControls();
  if (editor_ && IsWindow(editor_)) {
    LoadEditor();
    SetForegroundWindow(editor_);
    return;
  }
  // The same layout rules give listsEnd 172, checksEnd 200, textsEnd 260 and slidersEnd 420 for
  // ten lists and ten sliders, so the dialog is 464 high.
  const short listsN = static_cast<short>(std::size(kEditorLists));
  const short slidersN = static_cast<short>(std::size(kEditorSliders));
  const short listsEnd = static_cast<short>(22 + 15 * listsN);
  const short checksEnd = static_cast<short>(listsEnd + 28);
  const short textsEnd = static_cast<short>(checksEnd + 12 * 5);
  const short slidersEnd = static_cast<short>(textsEnd + 16 * slidersN);
  DialogTemplate t(T("Параметры профиля"), 300, static_cast<short>(slidersEnd + 44), kDialogStyle);
  t.Add(dlgclass::kStatic, kEditorProfile, "", SS_LEFT | SS_NOPREFIX, 7, 7, 286, 9);
  for (short i = 0; i < listsN; ++i) {
    const short y = static_cast<short>(22 + 15 * i);
    t.Add(dlgclass::kStatic, 0, kEditorLists[i].key, SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(y + 2), 100, 9);
    t.Add(dlgclass::kComboBox, static_cast<WORD>(kEditorList + i), "", kCombo | (i == 0 ? WS_GROUP : 0), 110, y,
          183, 200);
  }
  t.Add(dlgclass::kButton, kBlockMode, "ExMethod: ByBlock", BS_AUTOCHECKBOX | WS_TABSTOP, 7, listsEnd, 140, 11);
  t.Add(dlgclass::kButton, kBadsad, "Badsad", BS_AUTOCHECKBOX | WS_TABSTOP, 7, static_cast<short>(listsEnd + 13),
        140, 11);
  const char* const texts[] = {"ExRad", "ExBlockSize", "Badsad", "ExCropByHand", "ZuvadavovadType"};
  for (short i = 0; i < 5; ++i) {
    const short y = static_cast<short>(checksEnd + 12 * i);
    t.Add(dlgclass::kStatic, 0, texts[i], SS_LEFT | SS_NOPREFIX, 7, y, 100, 9);
    t.Add(dlgclass::kStatic, static_cast<WORD>(kEditorText + i), "", SS_LEFT | SS_NOPREFIX, 110, y, 183, 9);
  }
  for (short i = 0; i < slidersN; ++i) {
    const short y = static_cast<short>(textsEnd + 16 * i);
    t.Add(dlgclass::kStatic, 0, kEditorSliders[i].key, SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(y + 3), 120,
          9);
    t.Add(TRACKBAR_CLASSW, static_cast<WORD>(kEditorSlider + i), "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 130, y,
          120, 14);
    t.Add(dlgclass::kStatic, static_cast<WORD>(kEditorSliderValue + i), "", SS_LEFT | SS_NOPREFIX, 254,
          static_cast<short>(y + 3), 40, 9);
  }
  t.Add(dlgclass::kStatic, kEditorStatus, "", SS_LEFT, 7, static_cast<short>(slidersEnd + 4), 286, 18);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Сохранить и закрыть"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 193,
        static_cast<short>(slidersEnd + 24), 100, 14);
  editor_ = CreateDialogIndirectParamW(instance_, t.Get(), nullptr,
                                      DialogProc<&Win32ProfileWindows::editor_, &Win32ProfileWindows::OnEditor>,
                                      reinterpret_cast<LPARAM>(this));
  if (!editor_) {
    log_.Line("Parameter editor not created (" + std::to_string(GetLastError()) + ")");
    return;
  }
  for (size_t i = 0; i < std::size(kEditorLists); ++i) {
    HWND combo = GetDlgItem(editor_, kEditorList + static_cast<int>(i));
    const std::string key = kEditorLists[i].key;
    if (key == "ExRadPel") {
      for (const char* v : {"0", "1", "2"}) AddComboItem(combo, v);
    } else if (key == "ExSATD") {
      for (const char* v : {"0", "1", "2+"}) AddComboItem(combo, v);
    } else if (key == "levels.scale.down") {
      for (const char* v : {"0", "1", "2", "3", "4"}) AddComboItem(combo, v);
    } else {
      for (const EditorChoice& c : EditorChoices(key)) AddComboItem(combo, T(c.shown));
    }
  }
  for (size_t i = 0; i < std::size(kEditorSliders); ++i)
    SendDlgItemMessageW(editor_, kEditorSlider + static_cast<int>(i), TBM_SETRANGE, TRUE,
                        MAKELPARAM(0, kEditorSliders[i].max));
  IniFile& ini = settings_.Manager();
  const zir::Box b = BoxOf(editor_), area = WorkAreaOf(editor_);
  // Without stored F8Left and F8Top, the editor sits at the top right corner of its work area.
  const int left = static_cast<int>(ini.ReadInt("main", "F8Left", area.right - b.Width()));
  const int top = static_cast<int>(ini.ReadInt("main", "F8Top", area.top));
  const zir::Box place =
      PlaceFromStored({left, top, b.Height(), 0, 0, 0, 0, true}, b.Width(), b.Height(), area);
  const bool onTop = ini.ReadBool("main", "MgrOnTop", true);
  // The editor is topmost unless MgrOnTop is false, and its size stays as the template made it.
  SetWindowPos(editor_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, place.left, place.top, 0, 0, SWP_NOSIZE);
  LoadEditor();
  ShowWindow(editor_, SW_SHOW);
}

void Win32ProfileWindows::LoadEditor() {
  if (!editor_) return;
  // The profile name is read again on every load, so the editor follows the playing video; an
  // empty name makes every key take its default.
  editorProfile_ = host_.ActiveProfile();
  editorEdit_.reset();
  const OverrideLoad o =
      LoadOverride(fs_, JoinPath(state_.folders.program, "override.js"), state_.folders.Temp() + "override.js2");
  if (!o.problem.empty()) log_.Line("Parameter editor: " + o.problem);
  override_ = o.values;
  auto value = [&](const std::string& key, const std::string& def) {
    return editorProfile_.empty() ? def : ReadProfileKey(fs_, state_.folders.Profiles(), editorProfile_, key, def);
  };
  SetText(editor_, kEditorProfile, editorProfile_.empty() ? "" : T("Профиль") + " <" + editorProfile_ + ">");
  for (size_t i = 0; i < std::size(kEditorLists); ++i) {
    const std::string key = kEditorLists[i].key;
    int index = 0;
    if (key == "ExRadPel") {
      // The index is the value clamped to 0..2, so a stored 5 shows as 2.
      index = std::clamp(static_cast<int>(ParseIntLenient(value(key, "1"))), 0, 2);
    } else if (key == "ExSATD") {
      const int64_t v = ParseIntLenient(value(key, "0"));
      // 0 or below selects 0, 1 selects 1, and anything larger selects "2+".
      index = v <= 0 ? 0 : v == 1 ? 1 : 2;
    } else if (key == "levels.scale.down") {
      // This row comes from the override script, not from the profile.
      index = std::clamp(override_.levelsDown, 0, 4);
    } else {
      // The other keys look up their value among EditorChoices once the interface tag is stripped.
      index = EditorChoiceIndex(key, StripInterfaceTag(value(key, kEditorDefaults[i])));
    }
    SendDlgItemMessageW(editor_, kEditorList + static_cast<int>(i), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The box is checked when ExMethod contains ByBlock anywhere.
  CheckDlgButton(editor_, kBlockMode, value("ExMethod", "").find("ByBlock") != std::string::npos);
  const std::string badsad = value("Badsad", "2000:24");
  CheckDlgButton(editor_, kBadsad, ParseBadsad(badsad).on);
  const RadValue rad = ParseRad(value("ExRad", "2p"));
  SetText(editor_, kEditorText, std::to_string(rad.radius) + (rad.b ? " b" : "") + (rad.c ? " c" : ""));
  const BlockSizeValue bs = ParseBlockSize(value("ExBlockSize", "16"));
  SetText(editor_, kEditorText + 1, std::to_string(bs.width) + "x" + std::to_string(bs.height));
  SetText(editor_, kEditorText + 2, badsad);
  SetText(editor_, kEditorText + 3, settings_.Cascade("ExCropByHand", "0:0:0:0"));
  // Both light values come from the settings cascade, shown on one row.
  SetText(editor_, kEditorText + 4,
          settings_.Cascade("ZuvadavovadType", "None") + "  " + settings_.Cascade("CustomZuvadavovadType", "8:8:300:1"));
  // The log sliders convert their values; the others are clamped to their range, so a prev of 800
  // sits at 500.
  const int positions[] = {LogSliderPosition(override_.scene), LogSliderPosition(override_.m2),
                           LogSliderPosition(override_.m1),    std::clamp(override_.blocks, 0, 100),
                           LumaSliderPosition(override_.luma), std::clamp(override_.pnew, 0, 500),
                           std::clamp(override_.pglobal, 0, 500), std::clamp(override_.pzero, 0, 500),
                           std::clamp(override_.pnbour, 0, 500), std::clamp(override_.prev, 0, 500)};
  // The first five sliders show their values, with blocks clamped and luma rounded to two
  // decimals; the penalty sliders show their positions.
  const std::string labels[] = {std::to_string(override_.scene), std::to_string(override_.m2),
                                std::to_string(override_.m1),    std::to_string(positions[3]),
                                FormatDecimal(RoundTo(override_.luma, 2), 2)};
  for (size_t i = 0; i < std::size(kEditorSliders); ++i) {
    SendDlgItemMessageW(editor_, kEditorSlider + static_cast<int>(i), TBM_SETPOS, TRUE, positions[i]);
    SetText(editor_, kEditorSliderValue + static_cast<int>(i), i < 5 ? labels[i] : std::to_string(positions[i]));
  }
  RefreshEditor();
}

void Win32ProfileWindows::RefreshEditor() {
  if (!editor_ || !IsWindow(editor_)) return;
  const bool smoothing = host_.Smoothing();
  // The status text depends on smoothing alone, while the controls also need the engine and a
  // known profile.
  const bool enabled = smoothing && host_.EngineConnected() && !editorProfile_.empty();
  SetText(editor_, kEditorStatus, smoothing ? "" : T("Изменение параметров доступно только при проигрывании видео"));
  // Every list is enabled or disabled together with the sliders and check boxes.
  for (size_t i = 0; i < std::size(kEditorLists); ++i)
    EnableWindow(GetDlgItem(editor_, kEditorList + static_cast<int>(i)), enabled);
  for (size_t i = 0; i < std::size(kEditorSliders); ++i)
    EnableWindow(GetDlgItem(editor_, kEditorSlider + static_cast<int>(i)), enabled);
  EnableWindow(GetDlgItem(editor_, kBlockMode), enabled);
  EnableWindow(GetDlgItem(editor_, kBadsad), enabled);
}

// When the playing profile changes, the setup title is updated and an open editor reloads.
void Win32ProfileWindows::AnnounceActiveProfile() {
  if (setup_ && IsWindow(setup_)) SetWindowTextW(setup_, Wide(SetupTitle()).c_str());
  if (editor_ && IsWindow(editor_)) LoadEditor();
}

// This only reloads an open editor, which reads the override script files again.
void Win32ProfileWindows::RegenerateOverride() {
  if (editor_ && IsWindow(editor_)) LoadEditor();
}

void Win32ProfileWindows::EditorChanged(int id) {
  // Nothing is sent unless a video is smoothed and the engine pipe is connected.
  if (!host_.Smoothing() || !host_.EngineConnected()) return;
  EditorRecord r;
  if (id >= kEditorList && id < kEditorList + static_cast<int>(std::size(kEditorLists))) {
    const size_t i = static_cast<size_t>(id - kEditorList);
    const int sel = static_cast<int>(SendDlgItemMessageW(editor_, id, CB_GETCURSEL, 0, 0));
    if (sel < 0) return;
    const std::string key = kEditorLists[i].key;
    // The selection index is the default value; the fixed numeric lists send their position this
    // way.
    int32_t v = sel;
    const auto& choices = EditorChoices(key);
    if (!choices.empty() && sel < static_cast<int>(choices.size())) {
      const std::string stored = choices[static_cast<size_t>(sel)].stored;
      // ExSadgamma sends its decimal times 100 rounded half to even, so 0.7 becomes 70. ExBlend
      // sends 1 only for "true", and other keys send their stored integer.
      v = key == "ExSadgamma" ? static_cast<int32_t>(RoundHalfEven(ParseDecimalLenient(stored) * 100))
          : key == "ExBlend" ? (stored == "true" ? 1 : 0)
                             : static_cast<int32_t>(ParseIntLenient(stored));
    }
    r = EditorRecordFor(kEditorLists[i].control, {v});
  } else if (id == kBlockMode) {
    r = EditorRecordFor(EditorControl::BlockMode, {IsDlgButtonChecked(editor_, kBlockMode) ? 1 : 0});
  } else if (id == kBadsad) {
    // The threshold and block count come from the Badsad text row as loaded; only the on flag
    // follows the box.
    const BadsadValue b = ParseBadsad(ControlText(editor_, kEditorText + 2));
    r = EditorRecordFor(EditorControl::Badsad, {IsDlgButtonChecked(editor_, kBadsad) ? 1 : 0, b.threshold, b.blocks});
  } else if (id >= kEditorSlider && id < kEditorSlider + static_cast<int>(std::size(kEditorSliders))) {
    const size_t i = static_cast<size_t>(id - kEditorSlider);
    const int pos = static_cast<int>(SendDlgItemMessageW(editor_, id, TBM_GETPOS, 0, 0));
    // Log sliders send the value behind the position, and linear sliders send the position itself.
    const int32_t v = kEditorSliders[i].log ? LogSliderValue(pos) : pos;
    // Luma's label is the position divided by 100, so 125 shows 1.25, while the raw position is
    // sent.
    SetText(editor_, kEditorSliderValue + static_cast<int>(i),
            kEditorSliders[i].control == EditorControl::Luma ? FormatDecimal(pos / 100.0, 2) : std::to_string(v));
    r = EditorRecordFor(kEditorSliders[i].control, {v});
  }
  // An id outside every range leaves r default-made, and nothing is sent while its command is
  // zero.
  if (r.command) host_.EngineSend(r.command, r.args);
}

void Win32ProfileWindows::SaveEditor() {
  // Nothing is saved without a profile or when no video is smoothed.
  if (editorProfile_.empty() || !host_.Smoothing()) return;
  ProfileEdit edit(fs_, ProfilePath(editorProfile_));
  if (!edit.Open()) return;
  std::vector<std::pair<std::string, std::string>> values;
  for (size_t i = 0; i < std::size(kEditorLists); ++i) {
    const auto& choices = EditorChoices(kEditorLists[i].key);
    const int sel = static_cast<int>(SendDlgItemMessageW(editor_, kEditorList + static_cast<int>(i), CB_GETCURSEL, 0, 0));
    // Lists without EditorChoices, or without a valid selection, are not written.
    if (choices.empty() || sel < 0 || sel >= static_cast<int>(choices.size())) continue;
    const std::string stored = StripInterfaceTag(edit.Value(kEditorLists[i].key).value_or(""));
    // A stored value the list does not know stays as it is unless the user chose another.
    if (EditorChoiceIndex(kEditorLists[i].key, stored) == sel) continue;
    values.emplace_back(kEditorLists[i].key, choices[static_cast<size_t>(sel)].stored);
  }
  bool reapply = false;
  const ProfileSave r = edit.Save(values, reapply);
  if (r == ProfileSave::Saved) {
    const ProfileFolders folders = ProfileDirs();
    ValidateProfile(fs_, &log_, folders.profileCfgDir, folders.mvAllPath, edit.Path(), &tr_);
  } else if (r == ProfileSave::WriteFailed) {
    Say(T("Не удалось сохранить профиль! Сохраненный файл не изменен.") + "\r\n" + fs_.LastErrorText(),
        mb::kOk | mb::kIconError);
  }
}

INT_PTR Win32ProfileWindows::OnEditor(UINT msg, WPARAM w, LPARAM l) {
  // The close keeps only left and top, since the size is fixed by the template.
  auto close = [&] {
    const zir::Box b = BoxOf(editor_);
    settings_.Manager().WriteInt("main", "F8Left", b.left);
    settings_.Manager().WriteInt("main", "F8Top", b.top);
    DestroyWindow(editor_);
    editor_ = nullptr;
  };
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:
      close();
      return TRUE;
    case WM_HSCROLL:
      // lParam is null for the dialog's own scroll bar. TB_THUMBTRACK is skipped, so a dragged
      // thumb sends only when it is let go.
      if (l && LOWORD(w) != TB_THUMBTRACK) EditorChanged(GetDlgCtrlID(reinterpret_cast<HWND>(l)));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id == IDOK) {
        // SaveEditor must read the lists before close destroys the window and clears editor_.
        SaveEditor();
        close();
      } else if (id == IDCANCEL) {
        close();
      } else if ((code == CBN_SELCHANGE) || (code == BN_CLICKED && (id == kBlockMode || id == kBadsad))) {
        EditorChanged(id);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace zir
