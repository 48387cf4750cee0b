/*
 * Tests LoadDeclarations, the interface-tag helpers and ParseDeclarationLine on small declaration
 * texts. In the method file, the lines before "---" become the single ExMethod entry. After it, a
 * line without a leading "-" opens a parameter, and each "-" line adds a value to the last
 * parameter. The cases pin defaults, true/false parameters, append versus restart, comments, blank
 * lines and garbage input.
 */
#include "profiles/declarations.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

// Method values lose their "#" tags. A "default" state marks the default value, and a true/false
// state on a parameter without values gives the list 0, 1 with that default. Text after " // " is
// a hint. The bare "-;" line adds no value here.
const char* const kMethodFile =
    "abc_1;Метод abc, быстрый\r\n"
    "abc_2#2;Метод abc, точный\r\n"
    "---\r\n"
    "ExAlgo;Шейдер // подсказка\r\n"
    "-1;1. Простой\r\n"
    "-13#1#2;13. Стандартный;default\r\n"
    "-;пустое значение\r\n"
    "ExAlgo#2;Шейдер для интерфейса 2\r\n"
    "-23;23. Усложненный\r\n"
    "ExFix;Исправлять края;false\r\n"
    "ExOn;Включено;true\r\n"
    "ExFree;Свободное значение\r\n";

TEST(Declarations, MethodFileDeclaresExMethodFirstThenParameters) {
  std::vector<Parametr> t;
  LoadDeclarations(kMethodFile, false, t);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].key, "ExMethod");
  EXPECT_EQ(t[0].allowedValues, (std::vector<std::string>{"abc_1", "abc_2"}));
  EXPECT_EQ(t[0].defaultValue, "abc_2");  // the last header line
  EXPECT_EQ(t[1].key, "ExAlgo");
  EXPECT_EQ(t[1].allowedValues, (std::vector<std::string>{"1", "13"}));
  EXPECT_EQ(t[1].defaultValue, "13");
  // Declared again for interface 2 under the same key: a separate entry with its own list.
  EXPECT_EQ(t[2].key, "ExAlgo");
  EXPECT_EQ(t[2].allowedValues, (std::vector<std::string>{"23"}));
  EXPECT_EQ(t[2].defaultValue, "");
  EXPECT_EQ(t[3].key, "ExFix");
  EXPECT_EQ(t[3].allowedValues, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(t[3].defaultValue, "0");
  // t[4] is ExOn, whose "true" state gives the default 1.
  EXPECT_EQ(t[4].defaultValue, "1");
  EXPECT_EQ(t[5].key, "ExFree");
  EXPECT_TRUE(t[5].allowedValues.empty());
}

TEST(Declarations, AppendTreatsEveryNonValueLineAsParameter) {
  std::vector<Parametr> t;
  LoadDeclarations(kMethodFile, false, t);
  // With append, no "---" header is looked for: every line is a parameter or a value.
  LoadDeclarations("ExMulti;Кратность\n-1;x1;default\n-5:2;x2.5\nExDwnResize;Размер\n-NO_PARAM;нет;default\n",
                   true, t);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].key, "ExMethod");  // the method's entries stay
  EXPECT_EQ(t[6].key, "ExMulti");
  EXPECT_EQ(t[6].allowedValues, (std::vector<std::string>{"1", "5:2"}));
  EXPECT_EQ(t[6].defaultValue, "1");
  EXPECT_EQ(t[7].defaultValue, "NO_PARAM");
  // Without append the table starts again with ExMethod only.
  LoadDeclarations("x;y\n---\n", false, t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].allowedValues, (std::vector<std::string>{"x"}));
}

TEST(Declarations, DefaultMarkerAnywhereInTheLineAndEmptyDefaultValue) {
  std::vector<Parametr> t;
  // The ";default" marker still counts after a hint, and an empty value carrying it makes the
  // default empty.
  LoadDeclarations("ExA;a\n-5;five // comment;default\n-;none;default\n", true, t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].allowedValues, (std::vector<std::string>{"5", ""}));
  EXPECT_EQ(t[0].defaultValue, "");
}

TEST(Declarations, BlankAndCommentLinesDeclareNothing) {
  std::vector<Parametr> t;
  // Blank lines, whitespace-only lines and "//" lines are skipped, and spaces around "ExA " and "-
  // 7 " are trimmed.
  LoadDeclarations("m_1;m\n\n---\n\n// a note on the parameters\nExA ;a\n- 7 ;seven\n  \n", false, t);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].allowedValues, (std::vector<std::string>{"m_1"}));
  EXPECT_EQ(t[1].key, "ExA");
  EXPECT_EQ(t[1].allowedValues, (std::vector<std::string>{"7"}));
}

TEST(Declarations, GarbageNeverCrashes) {
  std::vector<Parametr> t;
  // Control bytes, 0xff, a lone "#" and values before any parameter are fed in both modes. The
  // checks are only that nothing crashes, that an orphan value adds nothing to an empty table, and
  // that the restart leaves t non-empty.
  const char raw[] = "\0\x01\xff-;;;---\r\r\n-\n;\n#\n-#;default";
  std::string binary(raw, sizeof raw - 1);
  LoadDeclarations(binary, false, t);
  LoadDeclarations(binary, true, t);
  LoadDeclarations("-orphan;value before any parameter\n", true, t);
  std::vector<Parametr> empty;
  LoadDeclarations("-orphan;x\n", true, empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(t.empty());
}

TEST(Declarations, InterfaceTags) {
  struct Case { const char* key; int iface; bool shown; };
  const Case cases[] = {
      {"ExAlgo", 0, true}, {"ExAlgo#2", 2, true}, {"ExAlgo#2", 1, false}, {"ExAlgo#1#2", 1, true},
      {"ExAlgo#1#2", 2, true}, {"ExAlgo#1#2", 0, false}, {"ExAlgo#12", 1, true},  // plain substring test
  };
  // An untagged key shows for interface 0. "ExAlgo#12" shows for interface 1 because "#1" is found
  // in it as a plain substring.
  for (const Case& c : cases) EXPECT_EQ(ShownForInterface(c.key, c.iface), c.shown) << c.key << " " << c.iface;
  EXPECT_EQ(StripInterfaceTag("ExAlgo#1#2"), "ExAlgo");
  EXPECT_EQ(StripInterfaceTag("5#2"), "5");
}

TEST(Declarations, RowParse) {
  // The name keeps its tag, the state is the third field, and the text after " // " becomes the
  // hint.
  MenuItm r = ParseDeclarationLine("ExAlgo#2;Шейдер;true // Выбор шейдера", 1);
  EXPECT_EQ(r.name, "ExAlgo#2");
  EXPECT_EQ(r.caption, "Шейдер");
  EXPECT_EQ(r.state, "true");
  EXPECT_EQ(r.hint, "Выбор шейдера");
  EXPECT_EQ(r.isValueRow, 0);
  EXPECT_EQ(r.shown, 0);

  // A value row loses its leading "-" in name.
  MenuItm v = ParseDeclarationLine("-13;13. Стандартный;default", 0);
  EXPECT_EQ(v.name, "13");
  EXPECT_EQ(v.isValueRow, 1);
  EXPECT_EQ(v.state, "default");
  EXPECT_EQ(v.shown, 1);

  // The separator is a row named "---" that is not a value row.
  MenuItm sep = ParseDeclarationLine("---", 0);
  EXPECT_EQ(sep.name, "---");
  EXPECT_EQ(sep.isValueRow, 0);
  MenuItm empty = ParseDeclarationLine("", 0);
  EXPECT_EQ(empty.name, "");
}

}  // namespace
}  // namespace zir
