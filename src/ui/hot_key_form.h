// The hot-key window's rows as the user edits them, and its rules: the duplicate check after a change and
// what "Сохранить" takes. The window itself is Win32 (ui/win32/hot_key_window); the tray owns the table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/translate.h"
#include "ui/hot_key_table.h"

namespace zir {

struct HotKeyFormRow {
  bool enabled = true;
  int modifiers = 0;     // hotkey::kAlt | kCtrl | kShift | kWin
  std::string key;       // the key field as typed (UTF-8)
  std::string caption;   // translated, as the window shows it
};

std::vector<HotKeyFormRow> FormRowsOf(const std::array<HotKeyRow, kHotKeyCount>& table, const Translator& tr);
// The key a field gives: one Latin letter or digit (the virtual-key codes the hot keys use), upper-cased.
// Nothing for an empty or longer field, or any other character.
std::optional<uint8_t> KeyOfField(const std::string& field);
// The row whose combination equals that of `row`, or nothing. A row with an empty key field is saved by
// nobody, so it collides with nothing.
std::optional<size_t> DuplicateRow(const std::vector<HotKeyFormRow>& rows, size_t row);
// The first row that has a duplicate, or nothing.
std::optional<size_t> FirstDuplicate(const std::vector<HotKeyFormRow>& rows);
// The warning naming both rows, in table order.
std::string DuplicateWarning(const std::vector<HotKeyFormRow>& rows, size_t a, size_t b, const Translator& tr);

// What a save of the hot-key window did: the rows as they now stand (keys upper-cased), and, when
// hotkey.ini refused a row, the message that tells the user so (the window then stays open).
struct HotKeySave {
  std::vector<HotKeyFormRow> rows;
  std::string failure;
};

// What the hot-key window reads and saves through; the tray implements it.
class HotKeyEditor {
 public:
  virtual ~HotKeyEditor() = default;
  virtual std::vector<HotKeyFormRow> FormRows() = 0;
  // Writes each row whose key field gives a key into hotkey.ini and registers it again. A row the file
  // refuses, and the rows after it, keep their former keys, in the file and in force.
  virtual HotKeySave SaveForm(const std::vector<HotKeyFormRow>& rows) = 0;
};

}  // namespace zir
