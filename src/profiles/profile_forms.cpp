/*
 * Checks and shapes what the profile windows take from the user. The add dialog's typed size and
 * rate become a profile name. A profile file is edited as an in-memory copy and written back only
 * while the disk still holds what was read. The setup window's declaration rows are folded into
 * one control per key with a selected value, and window boxes are docked or brought back inside
 * the work area. The free functions share no state; ProfileEdit keeps the bytes read by Open, and
 * Save and ChangedOnDisk compare the disk against them, so Open must come first.
 */
#include "profiles/profile_forms.h"

#include <algorithm>
#include <cmath>

#include "common/ini_file.h"
#include "common/text.h"

namespace zir {
namespace {

// A whole number as typed: digits only, blanks around them allowed.
bool WholeNumber(const std::string& text, int64_t& out) {
  // At most nine digits, so the value stays below one billion and the integer parse cannot
  // overflow.
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 9) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  out = ParseIntLenient(t);
  return true;
}

// A decimal as typed: digits with at most one "." or ",".
bool DecimalNumber(const std::string& text, double& out) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 16) return false;
  // Counting rather than locating the separator: "12.5", "12,5" and ",5" pass, while "1.2.3" and a
  // lone "." (no digit) do not.
  int separators = 0, digits = 0;
  for (char c : t) {
    if (c == '.' || c == ',') ++separators;
    else if (c >= '0' && c <= '9') ++digits;
    else return false;
  }
  if (separators > 1 || digits == 0) return false;
  out = ParseDecimalLenient(t);
  // A value the lenient parse turns into infinity or NaN is refused as not a number.
  return std::isfinite(out);
}

}  // namespace

NewProfileCheck CheckNewProfile(const std::string& width, const std::string& height, const std::string& rate) {
  NewProfileCheck r;
  // All three empty checks run before any range check, so an empty field is reported even when
  // another field is out of range.
  if (Trim(width).empty()) return {"Запрещен ввод пустого значения ширины видео!", ""};
  if (Trim(height).empty()) return {"Запрещен ввод пустого значения высоты видео!", ""};
  double f = 0;
  const bool rateIsNumber = DecimalNumber(rate, f);
  // A rate that reads as zero, such as "0" or "0,00", counts as empty. Rate text that is not a
  // number falls through to the rate range message, after width and height are checked.
  if (Trim(rate).empty() || (rateIsNumber && f == 0)) return {"Запрещен ввод пустого значения частоты кадров видео!", ""};
  int64_t w = 0, h = 0;
  // Width must be 25..5120 and height 25..3200; text like "12a" fails WholeNumber and gets the
  // range message instead of being parsed to 0.
  if (!WholeNumber(width, w) || w < 25 || w > 5120) return {"Ширина кадров видео находится вне разумного значения!", ""};
  if (!WholeNumber(height, h) || h < 25 || h > 3200) return {"Высота кадров видео находится вне разумного значения!", ""};
  if (!rateIsNumber || f < 5 || f > 130) return {"Частота кадров видео находится вне разумного значения!", ""};
  // The name is built from the parsed numbers, so blanks typed around a field never reach it;
  // message stays empty, which is how the caller sees acceptance.
  r.name = std::to_string(w) + "x" + std::to_string(h) + "@" + FormatDecimal(f);
  return r;
}

bool ProfileNameTaken(const std::vector<std::string>& existing, const std::string& name) {
  return std::any_of(existing.begin(), existing.end(), [&](const std::string& e) { return EqualsNoCase(e, name); });
}

std::string CheckDeletion(size_t selected, size_t total) {
  // Refuses only when the selection covers every profile; with no profiles at all (total 0)
  // nothing is refused.
  if (total > 0 && selected >= total) return "Нельзя удалить все профили!";
  return "";
}

std::string DeletedReport(const std::string& profilesText, const std::vector<std::string>& names,
                          const std::string& deletedText) {
  std::string text = profilesText;
  // Each name is padded on both sides, so ("P", {a, b}, "D") gives "P <a>  <b> D", with two blanks
  // between names.
  for (const std::string& n : names) text += " <" + n + "> ";
  return text + deletedText;
}

// ---- ProfileEdit ---------------------------------------------------------------------------------------

bool ProfileEdit::Open() {
  std::string bytes;
  // A failed read leaves stored_ empty and opened_ false; ChangedOnDisk then reports true, so Save
  // refuses to write.
  opened_ = fs_.ReadFile(path_, bytes);
  stored_ = opened_ ? bytes : std::string();
  return opened_;
}

std::optional<std::string> ProfileEdit::Value(const std::string& key) const {
  // Parsed from the stored text on each call, so it reflects the last Open or save, not the file
  // on disk now.
  return IniText(stored_).Get("main", key);
}

bool ProfileEdit::ChangedOnDisk() const {
  std::string now;
  if (!fs_.ReadFile(path_, now)) return true;
  // A byte-for-byte comparison with the text read or last written; a file that can no longer be
  // read counts as changed.
  return !opened_ || now != stored_;
}

ProfileSave ProfileEdit::Save(const std::vector<std::pair<std::string, std::string>>& values,
                              bool& methodOrMultiChanged) {
  methodOrMultiChanged = false;
  // Checked before any value is applied, so a changed file is neither merged nor overwritten.
  if (ChangedOnDisk()) return ProfileSave::ChangedOnDisk;
  IniText text(stored_);
  for (const auto& [key, value] : values) {
    const std::optional<std::string> before = text.Get("main", key);
    // Keys whose stored value is already exactly this text are left alone.
    if (before && *before == value) continue;
    // The flag compares the new value with the old one minus its interface tag, so a value that
    // differs only by the tag is written but does not ask for a new set-up.
    if ((key == "ExMethod" || key == "ExMulti") && (!before || StripInterfaceTag(*before) != value))
      methodOrMultiChanged = true;
    text.Set("main", key, value);
  }
  const std::string bytes = text.Bytes();
  // Compares the rendered text rather than counting changes: when Set leaves the bytes as they
  // were, nothing is written.
  if (bytes == stored_) return ProfileSave::Unchanged;
  if (!fs_.ReplaceFile(path_, bytes)) {
    // Nothing reached the disk, so no new set-up is requested, and stored_ keeps the old text for
    // the next attempt's comparison.
    methodOrMultiChanged = false;
    return ProfileSave::WriteFailed;
  }
  // Later ChangedOnDisk checks compare against what this save wrote.
  stored_ = bytes;
  return ProfileSave::Saved;
}

// ---- Setup controls ------------------------------------------------------------------------------------

std::vector<SetupControl> GroupSetupControls(const std::vector<MenuItm>& rows,
                                             const std::vector<std::pair<std::string, std::string>>& globals) {
  std::vector<SetupControl> out;
  SetupControl method;
  method.kind = SetupControl::Method;
  method.key = "ExMethod";
  // Rows before the first row whose name starts with "--" list the method values; that row is
  // skipped, and every later row is a parameter or one of its values.
  bool inParameters = false;
  SetupControl* current = nullptr;
  for (const MenuItm& row : rows) {
    if (!inParameters) {
      if (StartsWith(row.name, "--")) {
        inParameters = true;
        continue;
      }
      if (!row.shown) continue;
      // The row marked default becomes the selection; if several are marked, the last wins.
      if (row.state == "default") method.selected = static_cast<int>(method.values.size());
      method.values.emplace_back(Trim(StripInterfaceTag(row.name)), row.caption);
      method.hints.push_back(row.hint);
      continue;
    }
    if (row.isValueRow) {
      // A value of a hidden parameter stays hidden with it.
      if (!current || !row.shown) continue;
      if (row.state == "default") current->selected = static_cast<int>(current->values.size());
      current->values.emplace_back(Trim(StripInterfaceTag(row.name)), row.caption);
      current->hints.push_back(row.hint);
      continue;
    }
    // current is reset at each parameter row and set again only after any push_back, because
    // push_back may move the elements it points into.
    current = nullptr;
    if (!row.shown) continue;
    SetupControl c;
    c.key = Trim(StripInterfaceTag(row.name));
    c.caption = row.caption;
    c.hint = row.hint;
    // Only rows whose state is "true" or "false" become switches; all others stay lists.
    if (row.state == "true" || row.state == "false") {
      c.kind = SetupControl::Switch;
      c.checked = row.state == "true";
    }
    // The same key declared again (once per interface) adds to the control already there.
    auto same = std::find_if(out.begin(), out.end(), [&](const SetupControl& o) { return o.key == c.key; });
    if (same != out.end()) {
      // Whether a repeat collects values depends on the repeated row's own kind: a switch repeat
      // leaves current null, so the value rows after it are dropped.
      current = c.kind == SetupControl::List ? &*same : nullptr;
      continue;
    }
    out.push_back(c);
    current = out.back().kind == SetupControl::List ? &out.back() : nullptr;
  }
  // Only lists with no default and at least one value consult globals. A later global entry with
  // the same key overrides an earlier match, and with no match the first value is taken.
  for (SetupControl& c : out) {
    if (c.kind != SetupControl::List || c.selected >= 0 || c.values.empty()) continue;
    for (const auto& [key, value] : globals) {
      if (key != c.key) continue;
      const std::string v = Trim(StripInterfaceTag(value));
      for (size_t i = 0; i < c.values.size(); ++i)
        if (c.values[i].first == v) c.selected = static_cast<int>(i);
    }
    if (c.selected < 0) c.selected = 0;
  }
  // The method never looks at globals: with no default it takes its first value.
  if (method.selected < 0 && !method.values.empty()) method.selected = 0;
  // Inserted at the front after the globals pass, so the method is the first control; with no
  // method values the erase below removes it.
  out.insert(out.begin(), method);
  // Parameters without values cannot be shown as a list: they keep what the declarations give them.
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const SetupControl& c) { return c.kind != SetupControl::Switch && c.values.empty(); }),
            out.end());
  return out;
}

std::vector<std::pair<std::string, std::string>> SetupValues(const std::vector<SetupControl>& controls) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const SetupControl& c : controls) {
    // A switch always writes 1 or 0. A list or the method writes only when its selection indexes a
    // value, so a control still at -1 leaves its key untouched by Save.
    if (c.kind == SetupControl::Switch) {
      out.emplace_back(c.key, c.checked ? "1" : "0");
    } else if (c.selected >= 0 && c.selected < static_cast<int>(c.values.size())) {
      out.emplace_back(c.key, c.values[static_cast<size_t>(c.selected)].first);
    }
  }
  return out;
}

// ---- Places --------------------------------------------------------------------------------------------

std::optional<Box> DockedPlace(const Box& setup, const Box& performance, int snap) {
  // Strict comparisons: boxes that only touch top to bottom do not count as overlapping.
  const bool overlapV = performance.top < setup.bottom && setup.top < performance.bottom;
  if (!overlapV) return std::nullopt;
  Box to = performance;
  // The setup window's right edge is tried first. Example: setup 100..500, performance left 505
  // with width 300, snap 10: |505-500| = 5, so it moves to 500..800 at setup's top.
  if (std::abs(performance.left - setup.right) <= snap) {
    to.left = setup.right;
  } else if (std::abs(performance.right - setup.left) <= snap) {
    to.left = setup.left - performance.Width();
  } else {
    return std::nullopt;
  }
  to.right = to.left + performance.Width();
  to.top = setup.top;
  to.bottom = to.top + performance.Height();
  return to;
}

StoredPlace PlaceToStore(const Box& window, const Box& workArea) {
  StoredPlace p;
  p.left = window.left;
  p.top = window.top;
  p.height = window.Height();
  // Distances are signed: a window past an edge stores a negative one, which PlaceFromStored
  // treats as 0.
  p.fromLeft = window.left - workArea.left;
  p.fromRight = workArea.right - window.right;
  p.fromTop = window.top - workArea.top;
  p.fromBottom = workArea.bottom - window.bottom;
  p.known = true;
  return p;
}

Box PlaceFromStored(const StoredPlace& stored, int width, int minHeight, const Box& workArea) {
  // The stored height is capped at the work area's height and raised to minHeight; with nothing
  // stored it is just minHeight.
  const int height = std::max(minHeight, std::min(stored.known ? stored.height : 0, workArea.Height()));
  Box b;
  if (!stored.known) {
    // Example: work area 0..1920 and width 400 give left 760.
    b.left = workArea.left + (workArea.Width() - width) / 2;
    b.top = workArea.top + (workArea.Height() - height) / 2;
  } else {
    b.left = stored.left;
    b.top = stored.top;
    // Example: stored left 2000, fromLeft 2000, fromRight 160, width 400, on an area now 0..1600.
    // Since 2400 > 1600 and fromRight is nearer, left becomes 1600 - 160 - 400 = 1040.
    if (b.left < workArea.left || b.left + width > workArea.right) {
      // Kept at its distance from the nearer side.
      b.left = stored.fromLeft <= stored.fromRight ? workArea.left + std::max(0, stored.fromLeft)
                                                   : workArea.right - std::max(0, stored.fromRight) - width;
    }
    if (b.top < workArea.top || b.top + height > workArea.bottom) {
      b.top = stored.fromTop <= stored.fromBottom ? workArea.top + std::max(0, stored.fromTop)
                                                  : workArea.bottom - std::max(0, stored.fromBottom) - height;
    }
  }
  // Final clamp for every case; a window wider than the area ends pinned to its left edge, and a
  // taller one to its top.
  b.left = std::max(workArea.left, std::min(b.left, workArea.right - width));
  b.top = std::max(workArea.top, std::min(b.top, workArea.bottom - height));
  b.right = b.left + width;
  b.bottom = b.top + height;
  return b;
}

std::optional<std::string> CustomLightTypeOf(const std::string& text) {
  std::vector<std::string> parts;
  std::string field;
  // The appended ":" ends the last field, so all four fields are checked in the same loop.
  for (char c : text + ":") {
    if (c != ':') {
      field += c;
      continue;
    }
    field = Trim(field);
    // An empty field (as in "8::300:1") or one longer than six characters is refused; six digits
    // keep stol within range.
    if (field.empty() || field.size() > 6) return std::nullopt;
    for (char d : field)
      if (d < '0' || d > '9') return std::nullopt;
    if (std::stol(field) > 100000) return std::nullopt;
    // Re-formatted from the number, so leading zeros and blanks are dropped: " 08: 8 :300:1" gives
    // "8:8:300:1".
    parts.push_back(std::to_string(std::stol(field)));
    field.clear();
  }
  // Three or five well-formed fields are refused here, after each field passed.
  if (parts.size() != 4) return std::nullopt;
  return parts[0] + ":" + parts[1] + ":" + parts[2] + ":" + parts[3];
}

}  // namespace zir
