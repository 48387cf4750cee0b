/*
 * Keeps the thirteen hot keys: default rows, the text of each hotkey.ini value in both directions,
 * combination texts for the duplicate check, and registration. Load and Save change table_ first.
 * Apply then unregisters and registers again through the registrar, and registered_ records the
 * outcome for each row.
 */
#include "ui/hot_key_table.h"

#include "app/log.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zir {

namespace {
const char kMain[] = "main";

void RemoveAll(std::string& s, const std::string& word) {
  // Each search starts again from the beginning, so an occurrence formed by joining the pieces
  // around a removal is removed too: "cctrltrl" loses "ctrl" twice and ends empty.
  for (size_t p = s.find(word); p != std::string::npos; p = s.find(word)) s.erase(p, word.size());
}
}  // namespace

std::array<HotKeyRow, kHotKeyCount> DefaultHotKeys() {
  using namespace hotkey;
  // Ctrl|Shift is 2|4 = 6. Each row gives enabled, id, modifiers, key and caption, in that order.
  const int cs = kCtrl | kShift;
  return {{
      {1, kToggleManager, cs, 'P', "Вкл/выкл ZIR"},
      {1, kActiveProfile, cs, 'A', "Открыть активный профиль"},
      {1, kPerformance, cs, 'G', "Открыть графики производительности"},
      {1, kDeinterlace, cs, 'D', "Вкл/выкл деинтерлейс"},
      {1, kJitterTest, cs, 'T', "Вкл/выкл тест дрожания"},
      {1, kOsd, cs, 'O', "Вкл/выкл OSD"},
      {1, kSubtitles, cs, 'Q', "Вкл/выкл субтитры"},
      {1, kFileInfo, cs, 'I', "Показать в OSD имя видео-файла и время воспроизведения"},
      {1, kLight, cs, 'B', "Вкл/выкл подсветку"},
      {1, kRizevedu, cs | kWin, 'B', "Вкл/выкл подсветку RIZevedu"},
      {1, kStereo, kCtrl | kWin, 'M', "Переключить стерео режим (3D)"},
      {1, kGpu, cs | kWin, 'G', "Вкл/выкл GPU-ускорение"},
      {1, kAutoCrop, cs, 'C', "Вкл/выкл автоподрезку краев"},
  }};
}

bool IsHotKeyCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool ParseHotKeyValue(std::string_view value, HotKeyRow& entry) {
  // Everything from "//" on is a caption comment. Lower-casing lets the modifier words match in
  // any case.
  std::string s(value.substr(0, value.find("//")));
  s = ToLowerAscii(Trim(s));
  int enabled = -1;
  if (s.find("1|") != std::string::npos) enabled = 1;
  // When both markers appear, "0|" is tested second and wins. With neither marker, entry.enabled
  // is kept.
  if (s.find("0|") != std::string::npos) enabled = 0;
  int mods = 0;
  if (s.find("ctrl") != std::string::npos) mods |= hotkey::kCtrl;
  if (s.find("shift") != std::string::npos) mods |= hotkey::kShift;
  if (s.find("alt") != std::string::npos) mods |= hotkey::kAlt;
  if (s.find("win") != std::string::npos) mods |= hotkey::kWin;
  // Trace "1|CTRL+SHIFT+P // x": the comment is cut, giving "1|ctrl+shift+p". That sets enabled 1
  // and modifiers 6, and removing the words leaves "p", so the key is 'P'.
  for (const char* w : {"1|", "0|", "ctrl", "shift", "alt", "win", "+"}) RemoveAll(s, w);
  s = ToUpperAscii(Trim(s));
  if (s.size() != 1 || !IsHotKeyCharacter(s[0])) return false;
  // Nothing is written into entry before this point, so a refused value leaves it as it was.
  if (enabled >= 0) entry.enabled = static_cast<uint8_t>(enabled);
  entry.modifiers = static_cast<uint8_t>(mods);
  entry.key = static_cast<uint8_t>(s[0]);
  return true;
}

std::string FormatHotKeyValue(const HotKeyRow& e) {
  // Modifiers are written in the order Alt, Ctrl, Shift, Win, each as a word that ParseHotKeyValue
  // reads back.
  std::string v = e.enabled ? "1|" : "0|";
  if (e.modifiers & hotkey::kAlt) v += "ALT+";
  if (e.modifiers & hotkey::kCtrl) v += "CTRL+";
  if (e.modifiers & hotkey::kShift) v += "SHIFT+";
  if (e.modifiers & hotkey::kWin) v += "WIN+";
  v += static_cast<char>(e.key);
  return v + " // " + e.caption;
}

std::string CombinationText(int m, const std::string& key) {
  std::string t;
  // The flags give four digits in the order Alt, Ctrl, Shift, Win: Ctrl+Shift with "P" gives
  // "0110P".
  for (int bit : {hotkey::kAlt, hotkey::kCtrl, hotkey::kShift, hotkey::kWin}) t += (m & bit) ? '1' : '0';
  return t + key;
}

std::optional<size_t> DuplicateOf(const std::vector<std::string>& combinations, size_t row) {
  // Returns the lowest other index with an equal text, which may come before row. row must be
  // inside the vector.
  for (size_t i = 0; i < combinations.size(); ++i)
    if (i != row && combinations[i] == combinations[row]) return i;
  return std::nullopt;
}

void HotKeySet::Load(IniFile& ini, size_t from) {
  const std::array<HotKeyRow, kHotKeyCount> defaults = DefaultHotKeys();
  for (size_t i = from; i < kHotKeyCount; ++i) {
    HotKeyRow& e = table_[i];
    // The ini key is the hot key's numeric id, such as "1004".
    const std::string value = Trim(ini.ReadString(kMain, std::to_string(e.id), ""));
    if (value.empty()) {
      // An absent or blank value restores the default enabled flag, modifiers and key. The id and
      // caption are left alone.
      e.enabled = defaults[i].enabled;
      e.modifiers = defaults[i].modifiers;
      e.key = defaults[i].key;
    } else if (!ParseHotKeyValue(value, e)) {
      log_.Line("hotkey.ini: " + std::to_string(e.id) + "=" + value + " names no single key; the hot key stays off");
      if (registered_[i]) registrar_.Unregister(e.id);
      registered_[i] = false;
      // A value that names no single key keeps the row's previous fields but leaves it
      // unregistered; continue skips Apply.
      continue;
    }
    Apply(i);
  }
}

void HotKeySet::Apply(size_t row) {
  HotKeyRow& e = table_[row];
  // Unregistering first means a changed combination never stays registered under the old keys, and
  // a disabled row ends up unregistered.
  registrar_.Unregister(e.id);
  registered_[row] = false;
  if (!e.enabled) return;
  registered_[row] = registrar_.Register(e.id, e.modifiers, e.key);
  if (!registered_[row])
    log_.Line("hot key " + std::to_string(e.id) + " (" + FormatHotKeyValue(e) + ") is held by another program");
}

void HotKeySet::UnregisterPlaybackKeys() {
  // Rows 0 to 2 stay registered; only the playback rows from kFirstPlaybackHotKey on are dropped.
  for (size_t i = kFirstPlaybackHotKey; i < kHotKeyCount; ++i) {
    registrar_.Unregister(table_[i].id);
    registered_[i] = false;
  }
}

bool HotKeySet::Save(IniFile& ini, size_t row, const HotKeyRow& entry) {
  if (row >= kHotKeyCount) return false;
  // Starting from the current row keeps its id and caption. Only enabled, modifiers and key come
  // from entry.
  HotKeyRow next = table_[row];
  next.enabled = entry.enabled;
  next.modifiers = entry.modifiers;
  next.key = static_cast<uint8_t>(ToUpperAscii(std::string(1, static_cast<char>(entry.key)))[0]);
  // The file is written before table_ changes, so a refused write leaves memory and registration
  // as they were.
  if (!ini.WriteString(kMain, std::to_string(next.id), FormatHotKeyValue(next))) return false;
  table_[row] = next;
  Apply(row);
  return true;
}

}  // namespace zir
