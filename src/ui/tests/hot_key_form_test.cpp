/*
 * Checks the hot-key form's helpers: reading a key field as one key code, and spotting rows whose
 * modifiers and key collide, with the warning that names both rows.
 */
#include "ui/hot_key_form.h"

#include <gtest/gtest.h>

#include <map>

#include "app/log.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(HotKeyFormTest, AKeyFieldGivesOneLetterOrDigitUpperCased) {
  // A field is trimmed and upper-cased, and only a single Latin letter or digit gives a key; -1 in
  // this table stands for no key.
  struct Case { const char* field; int key; } cases[] = {
      {"p", 'P'}, {"P", 'P'}, {" 7 ", '7'}, {"", -1}, {"F5", -1}, {";", -1}, {"ж", -1}, {"pp", -1},
  };
  for (const Case& c : cases) {
    const std::optional<uint8_t> key = KeyOfField(c.field);
    EXPECT_EQ(key ? *key : -1, c.key) << c.field;
  }
}

TEST(HotKeyFormTest, TwoRowsWithCtrlShiftPAreNamedInTheWarning) {
  IdentityTranslator tr;
  std::vector<HotKeyFormRow> rows = FormRowsOf(DefaultHotKeys(), tr);
  EXPECT_FALSE(FirstDuplicate(rows).has_value());  // the defaults are all different
  rows[5].key = "p";                                // Ctrl+Shift+O becomes Ctrl+Shift+p
  // Row 5's "p" meets row 0's "P" because the key comparison ignores case, so row 0 is the one
  // reported.
  ASSERT_EQ(DuplicateRow(rows, 5), 0u);
  EXPECT_EQ(FirstDuplicate(rows), 0u);
  // The warning lists row 0's caption before row 5's.
  EXPECT_EQ(DuplicateWarning(rows, 5, 0, tr),
            "Запрещено задавать разным горячим клавишам одинаковые комбинации.\r\n"
            "Обнаружено совпадение:\r\n - Вкл/выкл ZIR\r\n - Вкл/выкл OSD");
  // Another modifier makes the combination different again; empty key fields collide with nothing.
  rows[5].modifiers |= hotkey::kAlt;
  EXPECT_FALSE(DuplicateRow(rows, 5).has_value());
  rows[1].key = rows[2].key = "";
  rows[1].modifiers = rows[2].modifiers;
  EXPECT_FALSE(FirstDuplicate(rows).has_value());
}

}  // namespace
}  // namespace zir
