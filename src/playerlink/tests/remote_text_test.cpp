#include "playerlink/remote_text.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST(RemoteText, Utf16EndsInATwoByteZero) {
  // Т is U+0422: the bytes 0x22 0x04.
  EXPECT_EQ(EncodeRemoteText("Тест", false), Bytes({0x22, 0x04, 0x35, 0x04, 0x41, 0x04, 0x42, 0x04, 0, 0}));
  EXPECT_EQ(EncodeRemoteText("a", false), Bytes({'a', 0, 0, 0}));
  EXPECT_EQ(EncodeRemoteText("", false), Bytes({0, 0}));
  // Letters beyond А..я keep their own code units.
  EXPECT_EQ(EncodeRemoteText("Ёё", false), Bytes({0x01, 0x04, 0x51, 0x04, 0, 0}));
}

TEST(RemoteText, EightBitIsTheAnsiCodePageWithOneZero) {
  SetAnsiCodePage(1251);
  EXPECT_EQ(EncodeRemoteText("Тест 1", true), Bytes({0xD2, 0xE5, 0xF1, 0xF2, ' ', '1', 0}));
}

TEST(RemoteText, ReplyIsReadWithinItsSize) {
  const std::string t = Bytes({0x22, 0x04, 'x', 0, 0, 0, 'y', 0});
  EXPECT_EQ(DecodeReplyText(t.data(), t.size()), "Тx");
  // No terminator inside cbData: the text ends at cbData, nothing beyond it is read.
  const std::string unterminated = Bytes({'a', 0, 'b', 0, 'c'});
  EXPECT_EQ(DecodeReplyText(unterminated.data(), 4), "ab");
  EXPECT_EQ(DecodeReplyText(unterminated.data(), 5), "ab");  // the odd byte is dropped
  EXPECT_EQ(DecodeReplyText(nullptr, 100), "");
  EXPECT_EQ(DecodeReplyText(t.data(), 0), "");
}

TEST(RemoteMessage, AgreementTable) {
  const std::string key = "Software\\GNU\\ffdshow\\";
  struct Case {
    bool fromReg;
    int64_t ffdRemoteMsg;
    std::optional<uint32_t> mode, user;
    uint32_t expected;
    std::optional<uint32_t> modeAfter;
  } cases[] = {
      {true, 32786, 0u, 40000u, 0xC123, 0u},         // registered number
      {true, 32786, std::nullopt, std::nullopt, 0xC123, std::nullopt},
      {true, 0, 1u, 40000u, 40000, 1u},              // ffdshow's user number
      {true, 0, 1u, std::nullopt, 32786, 1u},        // ffdshow's own default when it has none
      {false, 0, 1u, 40000u, 0xC123, 0u},            // the manager chooses the registered number
      {false, -5, std::nullopt, std::nullopt, 0xC123, 0u},
      {false, 32786, 0u, 40000u, 32786, 1u},         // ... or its own
  };
  for (const auto& c : cases) {
    MemoryRegistry reg;
    reg.AddKey(RegRoot::CurrentUser, key);
    if (c.mode) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageMode", *c.mode);
    if (c.user) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageUser", *c.user);
    RemoteMessageSettings s{c.fromReg, c.ffdRemoteMsg};
    EXPECT_EQ(AgreeRemoteMessage(reg, key, s, 0xC123), c.expected) << c.fromReg << " " << c.ffdRemoteMsg;
    EXPECT_EQ(reg.ReadDword(RegRoot::CurrentUser, key, "remoteMessageMode"), c.modeAfter);
    // The manager never writes ffdshow's own number.
    EXPECT_EQ(reg.ReadDword(RegRoot::CurrentUser, key, "remoteMessageUser"), c.user);
  }
}

}  // namespace
}  // namespace zir
