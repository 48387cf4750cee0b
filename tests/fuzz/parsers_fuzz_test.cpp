// Every parser that reads bytes from outside (settings and profile files, language files, decoder dumps
// and replies, script result files, bitmaps) is fed seeded random and mutated input under ASan/UBSan.
// The tests assert only what must hold for any input: no crash, no hang, results in range.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "media/measure_rules.h"
#include "playerlink/remote_text.h"
#include "profiles/declarations.h"
#include "profiles/profile_store.h"
#include "ui/language.h"
#include "mutate.h"

namespace zir {
namespace {

// Valid-looking seeds, so that mutations reach deep into each parser.
const std::vector<std::string> kSeeds = {
    "[main]\r\nLNGFile=English\r\nOSDLeft=40\r\n\"quoted\"=\"v\"\r\n",
    "[LNG]\r\nLanguage=English\r\nВоспроизведение=Playback\r\n//empty string=\r\n",
    ";Input size;Input FPS;Input SAR;Output FPS\r\n;1920x1080;23.976;SAR: 64/45;23.976\r\n",
    "1.185185\r\n1\r\n",
    "---;Метод;ExMethod\r\n-ZirFlow2_Std;Стандартный;default\r\nExBlockSize;Размер блока;16#2\r\n//hint\r\n",
    std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x00\x05\x00\x00\xd0\x02\x00\x00"
                "\x01\x00\x18\x00", 30),
    "1280x720@23.976",
};

using fuzz::Mutate;

template <typename F>
void ForEachInput(int rounds, F&& f) {
  std::mt19937 rng(20261212);
  for (int i = 0; i < rounds; ++i) {
    std::string input;
    if (i % 5 == 0) {
      input.resize(rng() % 512);
      for (char& c : input) c = static_cast<char>(rng() & 0xFF);
    } else {
      input = Mutate(rng, kSeeds[rng() % kSeeds.size()]);
    }
    f(input);
  }
}

TEST(Fuzz, NumbersAndText) {
  ForEachInput(20000, [](const std::string& in) {
    double d = ParseDecimalLenient(in);
    EXPECT_TRUE(std::isfinite(d));
    ParseIntLenient(in);
    std::string u = AnsiToUtf8(in, 1251);
    EXPECT_TRUE(IsValidUtf8(u));
    EXPECT_TRUE(IsValidUtf8(Utf16ToUtf8(Utf8ToUtf16(in))));
    Utf8ToAnsi(in, 1251);
    SplitLines(in);
    ToLowerUtf8(in);
  });
}

TEST(Fuzz, IniTextKeepsWhatItDoesNotChange) {
  ForEachInput(15000, [](const std::string& in) {
    IniText t(in);
    for (const std::string& s : t.Sections()) t.Keys(s);
    t.Set("main", "Probe", "1");
    IniText again(t.Bytes());
    auto v = again.Get("main", "Probe");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, "1");
  });
}

TEST(Fuzz, LanguageFiles) {
  ForEachInput(15000, [](const std::string& in) {
    for (const LanguageEntry& e : ParseLanguageText(in)) {
      (void)e;
    }
  });
}

TEST(Fuzz, DecoderDumpsRepliesAndScriptResults) {
  ForEachInput(20000, [](const std::string& in) {
    OsdMeasurement m = ParseOsdDump(in);
    EXPECT_TRUE(std::isfinite(m.fps) && std::isfinite(m.outputFps) && std::isfinite(m.sarValue));
    EXPECT_GT(m.sarValue, 0);
    SarReading sar = ParseSarFile(in);
    EXPECT_TRUE(std::isfinite(sar.value));
    EXPECT_GT(sar.value, 0);
    int32_t w = 0, h = 0;
    if (ReadBitmapSize(in, w, h)) {
      EXPECT_GT(w, 0);
      EXPECT_GT(h, 0);
    }
    std::string reply = DecodeReplyText(in.data(), in.size());
    EXPECT_TRUE(IsValidUtf8(reply));
    DecodeReplyText(in.data(), in.size() / 2);  // a record shorter than its text
  });
}

TEST(Fuzz, DeclarationLinesAndProfileNames) {
  ForEachInput(20000, [](const std::string& in) {
    for (const std::string& line : SplitLines(in)) ParseDeclarationLine(line, static_cast<int>(line.size() % 4));
    ParseProfileName(in);
  });
}

}  // namespace
}  // namespace zir
