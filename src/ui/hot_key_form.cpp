/*
 * Turns the hot-key table into editable form rows, reads a key from a typed field, and finds rows
 * that share a combination. The duplicate check maps every row to a combination text and compares
 * those texts.
 */
#include "ui/hot_key_form.h"

#include "common/text.h"

namespace zir {

std::vector<HotKeyFormRow> FormRowsOf(const std::array<HotKeyRow, kHotKeyCount>& table, const Translator& tr) {
  std::vector<HotKeyFormRow> rows;
  for (const HotKeyRow& e : table)
    rows.push_back({e.enabled != 0, e.modifiers, e.key ? std::string(1, static_cast<char>(e.key)) : "",
                    tr.Tr(e.caption)});
  return rows;
}

std::optional<uint8_t> KeyOfField(const std::string& field) {
  // Trimming and upper-casing come first, so " p " gives 'P'. A multi-byte UTF-8 letter is longer
  // than one byte and is refused.
  const std::string s = ToUpperAscii(Trim(field));
  if (s.size() != 1 || !IsHotKeyCharacter(s[0])) return std::nullopt;
  return static_cast<uint8_t>(s[0]);
}

namespace {
// The duplicate check's texts; a row with an empty key field gets a text no other row can have.
std::vector<std::string> Combinations(const std::vector<HotKeyFormRow>& rows) {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string key = ToUpperAscii(Trim(rows[i].key));
    // CombinationText always begins with four '0'/'1' digits, so a text starting with a line break
    // matches no filled row, and the index keeps empty rows apart from one another.
    out.push_back(key.empty() ? "\n" + std::to_string(i) : CombinationText(rows[i].modifiers, key));
  }
  return out;
}
}  // namespace

std::optional<size_t> DuplicateRow(const std::vector<HotKeyFormRow>& rows, size_t row) {
  // An out-of-range row has no duplicate.
  if (row >= rows.size()) return std::nullopt;
  return DuplicateOf(Combinations(rows), row);
}

std::optional<size_t> FirstDuplicate(const std::vector<HotKeyFormRow>& rows) {
  // The result is the lowest-numbered row that has any partner; DuplicateRow on it names the
  // partner.
  for (size_t i = 0; i < rows.size(); ++i)
    if (DuplicateRow(rows, i)) return i;
  return std::nullopt;
}

std::string DuplicateWarning(const std::vector<HotKeyFormRow>& rows, size_t a, size_t b, const Translator& tr) {
  // Sorting the pair makes the earlier row appear first in the message, whichever order the caller
  // passes.
  if (a > b) std::swap(a, b);
  return tr.Tr("Запрещено задавать разным горячим клавишам одинаковые комбинации.") + "\r\n" +
         tr.Tr("Обнаружено совпадение:") + "\r\n - " + rows[a].caption + "\r\n - " + rows[b].caption;
}

}  // namespace zir
