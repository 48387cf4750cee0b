#include "common/decoder_vocabulary.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "emulator/model/text_decode.h"

namespace zir {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST(DecoderVocabulary, Utf16EndsInATwoByteZero) {
  // Т is U+0422: the bytes 0x22 0x04.
  EXPECT_EQ(EncodeRemoteText("Тест", false), Bytes({0x22, 0x04, 0x35, 0x04, 0x41, 0x04, 0x42, 0x04, 0, 0}));
  EXPECT_EQ(EncodeRemoteText("a", false), Bytes({'a', 0, 0, 0}));
  EXPECT_EQ(EncodeRemoteText("", false), Bytes({0, 0}));
  // Letters beyond А..я keep their own code units.
  EXPECT_EQ(EncodeRemoteText("Ёё", false), Bytes({0x01, 0x04, 0x51, 0x04, 0, 0}));
}

TEST(DecoderVocabulary, EightBitIsTheAnsiCodePageWithOneZero) {
  SetAnsiCodePage(1251);
  EXPECT_EQ(EncodeRemoteText("Тест 1", true), Bytes({0xD2, 0xE5, 0xF1, 0xF2, ' ', '1', 0}));
}

TEST(DecoderVocabulary, ReplyIsReadWithinItsSize) {
  const std::string t = Bytes({0x22, 0x04, 'x', 0, 0, 0, 'y', 0});
  EXPECT_EQ(DecodeReplyText(t.data(), t.size()), "Тx");
  // No terminator inside cbData: the text ends at cbData, nothing beyond it is read.
  const std::string unterminated = Bytes({'a', 0, 'b', 0, 'c'});
  EXPECT_EQ(DecodeReplyText(unterminated.data(), 4), "ab");
  EXPECT_EQ(DecodeReplyText(unterminated.data(), 5), "ab");  // the odd byte is dropped
  EXPECT_EQ(DecodeReplyText(nullptr, 100), "");
  EXPECT_EQ(DecodeReplyText(t.data(), 0), "");
}

// The emulated decoder reads texts with its own tables: what the manager encodes must read back as the
// text it meant, so an encoding fault on either side shows.
TEST(DecoderVocabulary, TheEmulatorReadsWhatTheManagerMeantInBothEncodings) {
  SetAnsiCodePage(1251);
  const char* texts[] = {"Воспроизведение", "Ёлка ёж — «кавычки» №5", "Plain ASCII 0-9", "",
                         "Тест\r\nв две строки"};
  for (const char* t : texts) {
    const std::string wide = EncodeRemoteText(t, false);
    EXPECT_EQ(emu::DecodeUtf16Le(wide), t);
    const std::string narrow = EncodeRemoteText(t, true);
    EXPECT_EQ(emu::DecodeAnsi(narrow, 1251), t);
  }
  // Letters beyond the basic plane travel as surrogate pairs.
  EXPECT_EQ(emu::DecodeUtf16Le(EncodeRemoteText("\U0001F600x", false)), "\U0001F600x");
  // Hand-written bytes: Т е (1251), é (1252), the euro sign in both.
  EXPECT_EQ(emu::DecodeAnsi("\xD2\xE5\x88", 1251), "Те€");
  EXPECT_EQ(emu::DecodeAnsi("caf\xE9 \x80", 1252), "café €");
  EXPECT_EQ(emu::DecodeUtf16Le(std::string("\x22\x04\x00\x00\x41\x00", 6)), "Т");  // ends at the zero unit
  // Both code pages agree with the manager's own tables wherever a character is defined.
  for (unsigned cp : {1251u, 1252u}) {
    for (int b = 0x20; b < 0x100; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::string mine = emu::DecodeAnsi(byte, cp);
      if (mine == "\xEF\xBF\xBD") continue;  // undefined in the code page
      EXPECT_EQ(mine, AnsiToUtf8(byte, cp)) << cp << " " << b;
    }
  }
}

}  // namespace
}  // namespace zir
