/*
 * Shows the live parameter editor: combo lists for profile keys, two check boxes, five read-only
 * text rows and track bars for the override script. Show lays the controls out from the counts of
 * kLists and kSliders, fills the lists and ranges, and places the window from the stored F8 keys.
 * It then calls Load, which puts the active profile and the override values into the controls.
 * Refresh enables the controls only while a video is smoothed, the engine is connected and a
 * profile is known. Each user change goes through Changed to EngineSend. IDOK saves the changed
 * list values and then closes the window.
 */
#include "profiles/win32/parameter_editor.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {

// The list, slider, slider-value and text ids are bases: row i takes base + i. With ten lists and
// ten sliders they use 301–310, 330–339, 350–359 and 390–394, which must stay clear of the other
// ids.
constexpr WORD kStatus = 399, kProfile = 398, kBlockMode = 320, kBadsad = 321;
constexpr WORD kList = 301, kSlider = 330, kSliderValue = 350, kText = 390;

// The list-valued keys, in the order of their controls.
struct EditorList {
  const char* key;
  EditorControl control;
};
const EditorList kLists[] = {
    {"ExAlgo", EditorControl::Algo},   {"Ex1m", EditorControl::Mode1m},       {"ExBlend", EditorControl::Blend},
    {"Exml", EditorControl::Ml},       {"ExSadml", EditorControl::Sadml},     {"ExSadgamma", EditorControl::Sadgamma},
    {"ExSearch", EditorControl::Search}, {"ExRadPel", EditorControl::RadPel}, {"ExSATD", EditorControl::Satd},
    {"levels.scale.down", EditorControl::LevelsDown},
};
// Defaults for the profile keys, by index in kLists, so this array must keep the same length and
// order as kLists.
const char* const kListDefaults[] = {"1", "3", "true", "100", "0", "1", "2", "1", "0", "2"};

// The override sliders: name, control, range.
struct EditorSlider {
  const char* key;
  EditorControl control;
  int max;
  // When set, the position and the value are converted through LogSliderPosition and
  // LogSliderValue instead of being equal.
  bool log;
};
const EditorSlider kSliders[] = {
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

constexpr int kListCount = static_cast<int>(std::size(kLists));
constexpr int kSliderCount = static_cast<int>(std::size(kSliders));

}  // namespace

void ParameterEditor::Show() {
  InitControls();
  if (IsOpen()) {
    Load();
    SetForegroundWindow(hwnd_);
    return;
  }
  const short listsN = static_cast<short>(kListCount);
  const short slidersN = static_cast<short>(kSliderCount);
  // Layout in dialog units. With ten lists of 15 each from y 22, listsEnd is 172. The check boxes
  // take 28 (checksEnd 200), the five text rows 12 each (textsEnd 260) and ten sliders 16 each
  // (slidersEnd 420), so the dialog is 464 high.
  const short listsEnd = static_cast<short>(22 + 15 * listsN);
  const short checksEnd = static_cast<short>(listsEnd + 28);
  const short textsEnd = static_cast<short>(checksEnd + 12 * 5);
  const short slidersEnd = static_cast<short>(textsEnd + 16 * slidersN);
  DialogTemplate t(T("Параметры профиля"), 300, static_cast<short>(slidersEnd + 44), kProfileDialogStyle);
  t.Add(dlgclass::kStatic, kProfile, "", SS_LEFT | SS_NOPREFIX, 7, 7, 286, 9);
  for (short i = 0; i < listsN; ++i) {
    const short y = static_cast<short>(22 + 15 * i);
    t.Add(dlgclass::kStatic, 0, kLists[i].key, SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(y + 2), 100, 9);
    // The height of 200 is the size of the opened drop-down; only the first list starts a tab
    // group.
    t.Add(dlgclass::kComboBox, static_cast<WORD>(kList + i), "", kDropDownListStyle | (i == 0 ? WS_GROUP : 0), 110,
          y, 183, 200);
  }
  t.Add(dlgclass::kButton, kBlockMode, "ExMethod: ByBlock", BS_AUTOCHECKBOX | WS_TABSTOP, 7, listsEnd, 140, 11);
  t.Add(dlgclass::kButton, kBadsad, "Badsad", BS_AUTOCHECKBOX | WS_TABSTOP, 7, static_cast<short>(listsEnd + 13),
        140, 11);
  // The order matters: Load fills kText + i in this order, and Changed reads the Badsad threshold
  // back from kText + 2.
  const char* const texts[] = {"ExRad", "ExBlockSize", "Badsad", "ExCropByHand", "ZuvadavovadType"};
  for (short i = 0; i < 5; ++i) {
    const short y = static_cast<short>(checksEnd + 12 * i);
    t.Add(dlgclass::kStatic, 0, texts[i], SS_LEFT | SS_NOPREFIX, 7, y, 100, 9);
    t.Add(dlgclass::kStatic, static_cast<WORD>(kText + i), "", SS_LEFT | SS_NOPREFIX, 110, y, 183, 9);
  }
  for (short i = 0; i < slidersN; ++i) {
    const short y = static_cast<short>(textsEnd + 16 * i);
    t.Add(dlgclass::kStatic, 0, kSliders[i].key, SS_LEFT | SS_NOPREFIX, 7, static_cast<short>(y + 3), 120, 9);
    t.Add(TRACKBAR_CLASSW, static_cast<WORD>(kSlider + i), "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 130, y, 120, 14);
    t.Add(dlgclass::kStatic, static_cast<WORD>(kSliderValue + i), "", SS_LEFT | SS_NOPREFIX, 254,
          static_cast<short>(y + 3), 40, 9);
  }
  t.Add(dlgclass::kStatic, kStatus, "", SS_LEFT, 7, static_cast<short>(slidersEnd + 4), 286, 18);
  t.Add(dlgclass::kButton, IDOK, "&" + T("Сохранить и закрыть"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 193,
        static_cast<short>(slidersEnd + 24), 100, 14);
  // A failed creation leaves hwnd_ null, so Load and Reload do nothing until a later Show
  // succeeds.
  if (!Create(t)) {
    p_.log.Line("Parameter editor not created (" + std::to_string(GetLastError()) + ")");
    return;
  }
  // Three rows get fixed numeric entries whose position is the value itself. The others show
  // translated EditorChoices labels, whose order Load, Changed and Save all index by.
  for (int i = 0; i < kListCount; ++i) {
    const std::string key = kLists[i].key;
    if (key == "ExRadPel") {
      for (const char* v : {"0", "1", "2"}) AddComboItem(kList + i, v);
    } else if (key == "ExSATD") {
      for (const char* v : {"0", "1", "2+"}) AddComboItem(kList + i, v);
    } else if (key == "levels.scale.down") {
      for (const char* v : {"0", "1", "2", "3", "4"}) AddComboItem(kList + i, v);
    } else {
      for (const EditorChoice& c : EditorChoices(key)) AddComboItem(kList + i, T(c.shown));
    }
  }
  for (int i = 0; i < kSliderCount; ++i)
    SendDlgItemMessageW(hwnd_, kSlider + i, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSliders[i].max));
  IniFile& ini = p_.settings.Manager();
  const Box b = BoxOf(hwnd_), area = WorkAreaOf(hwnd_);
  // Without stored F8Left and F8Top, the editor goes to the top right corner of its work area.
  const int left = static_cast<int>(ini.ReadInt("main", "F8Left", area.right - b.Width()));
  const int top = static_cast<int>(ini.ReadInt("main", "F8Top", area.top));
  const Box place = PlaceFromStored({left, top, b.Height(), 0, 0, 0, 0, true}, b.Width(), b.Height(), area);
  const bool onTop = ini.ReadBool("main", "MgrOnTop", true);
  // The editor is topmost unless MgrOnTop is false. SWP_NOSIZE keeps the size from the template.
  SetWindowPos(hwnd_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, place.left, place.top, 0, 0, SWP_NOSIZE);
  Load();
  ShowWindow(hwnd_, SW_SHOW);
}

void ParameterEditor::Reload() {
  if (IsOpen()) Load();
}

void ParameterEditor::Load() {
  if (!hwnd_) return;
  p_.host.EditorRefreshed();
  const Folders& folders = p_.state.folders;
  // With no active profile, every profile key takes its default, and Refresh keeps the controls
  // disabled.
  profile_ = p_.host.ActiveProfile();
  const OverrideLoad o = LoadOverride(p_.fs, JoinPath(folders.program, "override.js"), folders.Temp() + "override.js2");
  if (!o.problem.empty()) p_.log.Line("Parameter editor: " + o.problem);
  override_ = o.values;
  auto value = [&](const std::string& key, const std::string& def) {
    return profile_.empty() ? def : ReadProfileKey(p_.fs, folders.Profiles(), profile_, key, def);
  };
  SetControlText(kProfile, profile_.empty() ? "" : T("Профиль") + " <" + profile_ + ">");
  for (int i = 0; i < kListCount; ++i) {
    const std::string key = kLists[i].key;
    int index = 0;
    if (key == "ExRadPel") {
      // The index is the value clamped to 0..2, so a stored 5 shows as 2 and -1 shows as 0.
      index = std::clamp(static_cast<int>(ParseIntLenient(value(key, "1"))), 0, 2);
    } else if (key == "ExSATD") {
      const int64_t v = ParseIntLenient(value(key, "0"));
      // Three entries: 0 or below selects 0, 1 selects 1, and any larger value selects "2+".
      index = v <= 0 ? 0 : v == 1 ? 1 : 2;
    } else if (key == "levels.scale.down") {
      // This row comes from the override script, not from the profile.
      index = std::clamp(override_.levelsDown, 0, 4);
    } else {
      // The remaining keys look up their value among EditorChoices once the interface tag is
      // stripped.
      index = EditorChoiceIndex(key, StripInterfaceTag(value(key, kListDefaults[i])));
    }
    SendDlgItemMessageW(hwnd_, kList + i, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The box is checked when ExMethod contains ByBlock anywhere in its text.
  CheckDlgButton(hwnd_, kBlockMode, value("ExMethod", "").find("ByBlock") != std::string::npos);
  const std::string badsad = value("Badsad", "2000:24");
  CheckDlgButton(hwnd_, kBadsad, ParseBadsad(badsad).on);
  const RadValue rad = ParseRad(value("ExRad", "2p"));
  SetControlText(kText, std::to_string(rad.radius) + (rad.b ? " b" : "") + (rad.c ? " c" : ""));
  const BlockSizeValue bs = ParseBlockSize(value("ExBlockSize", "16"));
  SetControlText(kText + 1, std::to_string(bs.width) + "x" + std::to_string(bs.height));
  SetControlText(kText + 2, badsad);
  SetControlText(kText + 3, p_.settings.Cascade("ExCropByHand", "0:0:0:0"));
  // Both light values come from the settings cascade, not from the profile, and share one row.
  SetControlText(kText + 4, p_.settings.Cascade("ZuvadavovadType", "None") + "  " +
                                p_.settings.Cascade("CustomZuvadavovadType", "8:8:300:1"));
  // The three log sliders convert their values into positions. The others are clamped to their
  // slider range, so a pnew of 700 sits at 500.
  const int positions[] = {LogSliderPosition(override_.scene), LogSliderPosition(override_.m2),
                           LogSliderPosition(override_.m1),    std::clamp(override_.blocks, 0, 100),
                           LumaSliderPosition(override_.luma), std::clamp(override_.pnew, 0, 500),
                           std::clamp(override_.pglobal, 0, 500), std::clamp(override_.pzero, 0, 500),
                           std::clamp(override_.pnbour, 0, 500), std::clamp(override_.prev, 0, 500)};
  // The first five labels show the values themselves: blocks shows its clamped position, and luma
  // is rounded to two decimals. The loop below uses labels only for i < 5 and shows the position
  // for the penalty sliders.
  const std::string labels[] = {std::to_string(override_.scene), std::to_string(override_.m2),
                                std::to_string(override_.m1),    std::to_string(positions[3]),
                                FormatDecimal(RoundTo(override_.luma, 2), 2)};
  for (int i = 0; i < kSliderCount; ++i) {
    SendDlgItemMessageW(hwnd_, kSlider + i, TBM_SETPOS, TRUE, positions[i]);
    SetControlText(kSliderValue + i, i < 5 ? labels[i] : std::to_string(positions[i]));
  }
  Refresh();
}

void ParameterEditor::Refresh() {
  if (!IsOpen()) return;
  const bool smoothing = p_.host.Smoothing();
  // The status line depends on smoothing alone, while the controls also need the engine connected
  // and a profile known.
  const bool enabled = smoothing && p_.host.EngineConnected() && !profile_.empty();
  SetControlText(kStatus, smoothing ? "" : T("Изменение параметров доступно только при проигрывании видео"));
  for (int i = 0; i < kListCount; ++i) {
    // The artefact masking only with the shaders that have it.
    const bool offered = kLists[i].control != EditorControl::Ml || ExmlOffered(ChosenAlgo());
    EnableWindow(GetDlgItem(hwnd_, kList + i), enabled && offered);
  }
  for (int i = 0; i < kSliderCount; ++i) EnableWindow(GetDlgItem(hwnd_, kSlider + i), enabled);
  EnableWindow(GetDlgItem(hwnd_, kBlockMode), enabled);
  EnableWindow(GetDlgItem(hwnd_, kBadsad), enabled);
}

std::string ParameterEditor::ChosenAlgo() {
  const int sel = static_cast<int>(SendDlgItemMessageW(hwnd_, kList, CB_GETCURSEL, 0, 0));
  const auto& choices = EditorChoices("ExAlgo");
  // No selection (CB_ERR) or an index past the choices gives an empty string.
  if (sel < 0 || sel >= static_cast<int>(choices.size())) return "";
  return choices[static_cast<size_t>(sel)].stored;
}

// A changed control goes to the engine at once, as the record the engine knows for it.
void ParameterEditor::Changed(int id) {
  // Another shader may offer the artefact masking, or no longer offer it.
  if (id == kList) Refresh();
  // Refresh runs before this return, so the Exml list follows the shader even when nothing can be
  // sent.
  if (!p_.host.Smoothing() || !p_.host.EngineConnected()) return;
  EditorRecord r;
  if (id >= kList && id < kList + kListCount) {
    const EditorList& list = kLists[id - kList];
    const int sel = static_cast<int>(SendDlgItemMessageW(hwnd_, id, CB_GETCURSEL, 0, 0));
    // A list with no selection sends nothing.
    if (sel < 0) return;
    const std::string key = list.key;
    // The selection index is the default value, which the fixed lists send. With choices,
    // ExSadgamma sends its decimal times 100 rounded half to even, so 0.7 becomes 70. ExBlend
    // sends 1 for "true" and 0 otherwise, and other keys send their stored integer.
    int32_t v = sel;
    const auto& choices = EditorChoices(key);
    if (!choices.empty() && sel < static_cast<int>(choices.size())) {
      const std::string stored = choices[static_cast<size_t>(sel)].stored;
      v = key == "ExSadgamma" ? static_cast<int32_t>(RoundHalfEven(ParseDecimalLenient(stored) * 100))
          : key == "ExBlend"  ? (stored == "true" ? 1 : 0)
                              : static_cast<int32_t>(ParseIntLenient(stored));
    }
    r = EditorRecordFor(list.control, {v});
  } else if (id == kBlockMode) {
    r = EditorRecordFor(EditorControl::BlockMode, {IsDlgButtonChecked(hwnd_, kBlockMode) ? 1 : 0});
  } else if (id == kBadsad) {
    // The threshold and block count are taken from the Badsad text row as Load showed it; only the
    // on flag comes from the box.
    const BadsadValue b = ParseBadsad(ControlText(kText + 2));
    r = EditorRecordFor(EditorControl::Badsad, {IsDlgButtonChecked(hwnd_, kBadsad) ? 1 : 0, b.threshold, b.blocks});
  } else if (id >= kSlider && id < kSlider + kSliderCount) {
    const int i = id - kSlider;
    const int pos = static_cast<int>(SendDlgItemMessageW(hwnd_, id, TBM_GETPOS, 0, 0));
    // Log sliders send the value behind the position, and linear sliders send the position itself.
    const int32_t v = kSliders[i].log ? LogSliderValue(pos) : pos;
    // Luma's label is the position divided by 100 with two decimals, so 125 shows 1.25, while the
    // raw position is what is sent.
    SetControlText(kSliderValue + i,
                   kSliders[i].control == EditorControl::Luma ? FormatDecimal(pos / 100.0, 2) : std::to_string(v));
    r = EditorRecordFor(kSliders[i].control, {v});
  }
  // An id that matches none of the branches leaves r default-made, and nothing is sent while its
  // command is zero.
  if (r.command) p_.host.EngineSend(r.command, r.args);
}

void ParameterEditor::Save() {
  // Nothing is saved without a profile or when no video is smoothed.
  if (profile_.empty() || !p_.host.Smoothing()) return;
  ProfileEdit edit(p_.fs, ProfilePath(profile_));
  if (!edit.Open()) return;
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < kListCount; ++i) {
    const auto& choices = EditorChoices(kLists[i].key);
    const int sel = static_cast<int>(SendDlgItemMessageW(hwnd_, kList + i, CB_GETCURSEL, 0, 0));
    // Lists without EditorChoices, or without a valid selection, are not written.
    if (choices.empty() || sel < 0 || sel >= static_cast<int>(choices.size())) continue;
    const std::string stored = StripInterfaceTag(edit.Value(kLists[i].key).value_or(""));
    // A stored value the list does not know stays as it is unless the user chose another.
    if (EditorChoiceIndex(kLists[i].key, stored) == sel) continue;
    values.emplace_back(kLists[i].key, choices[static_cast<size_t>(sel)].stored);
  }
  bool reapply = false;
  const ProfileSave r = edit.Save(values, reapply);
  // Results other than Saved and WriteFailed show nothing.
  if (r == ProfileSave::Saved) {
    const ProfileFolders folders = ProfileDirs();
    ValidateProfile(p_.fs, &p_.log, folders.profileCfgDir, folders.mvAllPath, edit.Path(), &p_.tr);
  } else if (r == ProfileSave::WriteFailed) {
    Say(T("Не удалось сохранить профиль! Сохраненный файл не изменен.") + "\r\n" + p_.fs.LastErrorText(),
        mb::kOk | mb::kIconError);
  }
}

// Only left and top are stored, since the size is fixed by the template.
void ParameterEditor::Close() {
  const Box b = BoxOf(hwnd_);
  p_.settings.Manager().WriteInt("main", "F8Left", b.left);
  p_.settings.Manager().WriteInt("main", "F8Top", b.top);
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

INT_PTR ParameterEditor::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE:
      Close();
      return TRUE;
    // lParam is null for the dialog's own scroll bar, which has no control id.
    case WM_HSCROLL:
      // A slider's value counts once it is let go, not while its thumb is dragged.
      if (l && LOWORD(w) != TB_THUMBTRACK) Changed(GetDlgCtrlID(reinterpret_cast<HWND>(l)));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id == IDOK) {
        Save();
        // Save has to read the lists before Close destroys the window and clears hwnd_.
        Close();
      } else if (id == IDCANCEL) {
        Close();
      } else if ((code == CBN_SELCHANGE) || (code == BN_CLICKED && (id == kBlockMode || id == kBadsad))) {
        Changed(id);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace zir
