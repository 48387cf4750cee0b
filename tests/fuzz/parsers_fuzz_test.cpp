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
#include "emulator/model/avs_script_check.h"
#include "media/crop_rules.h"
#include "maintenance/environment.h"
#include "maintenance/locale_dates.h"
#include "maintenance/update_checker.h"
#include "media/measure_rules.h"
#include "common/decoder_vocabulary.h"
#include "platform/memory_filesystem.h"
#include "playerlink/pipe_record.h"
#include "profiles/declarations.h"
#include "profiles/profile_store.h"
#include "scriptgen/script_gen.h"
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
    "[main]\r\nFileName=a.mkv\r\nFilePath=C:\\V\r\nXish=1280\r\nYish=720\r\nCropParams=0:8:0:8\r\nCBHWidth=1280\r\n"
    "CBHHeight=704\r\nResWidth=1280\r\nResHeight=704\r\nWithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\n"
    "FPS=23.976\r\nnum=5\r\nden=2\r\nOptProfile=1280x720@25\r\nLightsZoom=0",
    "[main]\r\nExMethod=ZirFlow2_Std\r\nExAlgo=13\r\nExBlockSize=16x8\r\nBadsad=-2000:24\r\nExRad=2pb\r\n"
    "ExSadgamma=0.5\r\nExRecalc=true\r\nExSearch=0#2\r\n",
    "LoadPlugin(\"C:\\P\\zirflow2.dll\")\r\nffdShow_source()\r\nsuper = MSuper(last, pel=2) # c\r\n"
    "function F(clip c) { return c }\r\nSubtitle(\"\"\"x\"\"\")\r\n",
};

using fuzz::Mutate;

// The fixed seed makes every run see the same inputs. Every fifth input (i % 5 == 0) is up to 511
// random bytes; the rest are mutations of a seed.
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
    // A lenient decimal must be finite for any text; the integer, lowercase and line calls need
    // only finish without a sanitizer report.
    double d = ParseDecimalLenient(in);
    EXPECT_TRUE(std::isfinite(d));
    ParseIntLenient(in);
    std::string u = AnsiToUtf8(in, 1251);
    EXPECT_TRUE(IsValidUtf8(u));
    // Even input that is not UTF-8 must come back as valid UTF-8 after the round trip through
    // UTF-16.
    EXPECT_TRUE(IsValidUtf8(Utf16ToUtf8(Utf8ToUtf16(in))));
    Utf8ToAnsi(in, 1251);
    SplitLines(in);
    ToLowerUtf8(in);
  });
}

TEST(Fuzz, IniTextKeepsWhatItDoesNotChange) {
  ForEachInput(15000, [](const std::string& in) {
    // Parses any text, sets one key and parses the written bytes again: the key must read back as
    // "1", whatever else the text held.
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
    // The entries are only walked; the property is that parsing finishes cleanly.
    for (const LanguageEntry& e : ParseLanguageText(in)) {
      (void)e;
    }
  });
}

TEST(Fuzz, DecoderDumpsRepliesAndScriptResults) {
  ForEachInput(20000, [](const std::string& in) {
    // Whatever the dump holds, the rates stay finite and the SAR positive.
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
    // Half the length stands for a record shorter than its text, which must be read only within
    // the given size.
    DecodeReplyText(in.data(), in.size() / 2);  // a record shorter than its text
  });
}

TEST(Fuzz, DeclarationLinesAndProfileNames) {
  ForEachInput(20000, [](const std::string& in) {
    // The second argument takes the values 0 to 3 from the line's length, so each is exercised.
    for (const std::string& line : SplitLines(in)) ParseDeclarationLine(line, static_cast<int>(line.size() % 4));
    ParseProfileName(in);
  });
}

// The script generator's readers and script builder, and the emulator's reading of a script: any text
// gives a result or one error line, and a script built from accepted input passes the engine's reading.
TEST(Fuzz, ScriptGeneratorAndScriptCheck) {
  MemoryFileSystem fs;
  gen::ScriptInputs good;
  std::string error;
  // Seeds 7 and 8 are a media file and a profile, asserted valid so that every round starts from
  // working inputs.
  ASSERT_TRUE(gen::ReadMediaParams(kSeeds[7], good.media, error)) << error;
  ASSERT_TRUE(gen::ReadProfile(kSeeds[8], good.profile, error)) << error;
  good.request.command = "play";
  // Any inputs the readers accept must build a script that the emulator's check passes.
  auto built = [&](const gen::ScriptInputs& si) {
    const std::string script = gen::BuildScript(si);
    const emu::ScriptCheck check = emu::CheckAvsScript(script, "f.avs", fs);
    EXPECT_TRUE(check.ok) << check.error << "\n" << script;
  };
  ForEachInput(6000, [&](const std::string& in) {
    // Each round restores the good inputs, so only one reader's part comes from the fuzz text.
    gen::ScriptInputs si = good;
    error.clear();
    if (gen::ReadMediaParams(in, si.media, error)) built(si);
    else EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    si = good;
    error.clear();
    if (gen::ReadProfile(in, si.profile, error)) built(si);
    else EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Raw text goes through the script check too; only a clean finish is required.
    emu::CheckAvsScript(in, "f.avs", fs);
  });
}

// The engine's pipe stream, fed in random slices, and the crop list: records come out whole, the tally
// takes only what fits its fields, and the list survives a store of any crop.
TEST(Fuzz, EnginePipeAndCropList) {
  std::string frame = {2, 1, 4}, crop = {2, 5, 5};
  frame += std::string(16, '\x01');
  crop += std::string(4, '\x0a') + std::string("\x8c\0\0\0\x8c\0\0\0", 8) + std::string(8, '\0');
  // Two hand-made records, joined as frame, crop, frame, seed the pipe reader; the second seed is
  // crop-list text.
  const std::vector<std::string> seeds = {frame + crop + frame, "\"movie.mkv\" 1920 1080 0:140:0:140\r\n\"b\" 1 2 3"};
  std::mt19937 rng(1213);
  for (int i = 0; i < 8000; ++i) {
    // Every fourth input is a run of bytes 0 to 3 only.
    const std::string in = i % 4 == 0 ? std::string(rng() % 700, static_cast<char>(rng() & 3))
                                      : Mutate(rng, seeds[rng() % seeds.size()]);
    PipeRecordReader reader;
    PipeReports out;
    // Slices of 1 to 40 bytes split records across calls to Feed.
    for (size_t at = 0; at < in.size();) {
      const size_t n = 1 + rng() % 40;
      reader.Feed(std::string_view(in).substr(at, n), out);
      at += n;
    }
    EXPECT_LT(reader.Pending(), 23u);
    CropTally tally;
    for (const CropReport& c : out.crops) {
      // Record must accept a crop exactly when every field fits in 0..0xFFFF and the frame is not
      // negative.
      const bool fits = c.top >= 0 && c.top <= 0xFFFF && c.bottom >= 0 && c.bottom <= 0xFFFF &&
                        c.horizontal1 >= 0 && c.horizontal1 <= 0xFFFF && c.horizontal2 >= 0 &&
                        c.horizontal2 <= 0xFFFF && c.frame >= 0;
      EXPECT_EQ(tally.Record(c.frame, c.top, c.bottom, c.horizontal1, c.horizontal2), fits);
      tally.Decide(static_cast<int32_t>(rng() % 2200));
    }
    for (int32_t f : out.frames) EXPECT_TRUE(f >= 0 && f <= 0xFFFFFF);
    const auto found = FindCropByHand(in, "movie.mkv", 1920, 1080);
    const std::string stored = StoreCropByHand(in, "movie.mkv", 1920, 1080, "1:2:3:4");
    // Storing a crop into any list text and finding it again must give back the stored crop.
    EXPECT_EQ(FindCropByHand(stored, "movie.mkv", 1920, 1080), std::optional<std::string>("1:2:3:4"));
    if (found) ParseCropText(*found);
    HandCropText({in, static_cast<int32_t>(rng() % 4000), static_cast<int32_t>(rng() % 3000), 1920, 1080});
  }
}

// The update server's reply, the user's stored dates and versions.txt: whatever the server or the file
// holds, the verdict is one of the states and a version it names is a version text.
TEST(Fuzz, UpdateReplyDatesAndKnownBuilds) {
  const std::vector<std::string> seeds = {
      "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n9.9.9\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n3.1.7\r\n\r\n3.2.1\r\n\r\n0\r\n\r\n",
      "HTTP/1.0 404 Not Found\r\n\r\n<html><body>Not Found</body></html>",
      "HTTP/1.1 200 OK\r\n\r\n3.1.6\n---\n2.0.1\n",
      "12.08.2015 12:00:00",
      "AviSynth 2.6=1A2B3C4D\r\nAviSynth+ r3=0BADF00D\r\n=\r\nx=\r\n",
  };
  InstalledVersions installed{"3.1.6", true, "2.0"};
  std::mt19937 rng(20261213);
  for (int i = 0; i < 20000; ++i) {
    const std::string in = Mutate(rng, seeds[rng() % seeds.size()]);
    const HttpReply open = ReadHttpReply(in, false);
    // A complete reply must not change when more bytes follow it.
    if (open.status == HttpReply::Complete) {
      const HttpReply more = ReadHttpReply(in + "\r\n0.0.1\r\n", false);
      EXPECT_TRUE(more.status == HttpReply::Complete && more.body == open.body) << in;
    }
    UpdateVerdict v = EvaluateUpdateReply(in, installed);
    ASSERT_LE(v.state, update::kFailed);
    // "---" is excluded from the version-text check.
    if (v.state == update::kNewer && v.managerVersion != "---") {
      EXPECT_TRUE(IsVersionText(v.managerVersion)) << in;
    }
    CompareVersions(in, "3.1.6");
    UpdateServer server;
    if (ParseUpdateServer(in, server)) {
      EXPECT_TRUE(server.port >= 1 && server.port <= 65535);
    }
    int64_t ms = 0;
    // Parses the text under the default layout and under a month-day-year layout with AM/PM.
    ParseLocalDateTime(in, DateLayout{}, ms);
    ParseLocalDateTime(in, DateLayout{"mdy", "AM", "PM"}, ms);
    // Whatever the name, the text must carry the given CRC.
    const std::string text = AvisynthCrcText("1A2B3C4D", in);
    EXPECT_NE(text.find("(CRC32:1A2B3C4D)"), std::string::npos);
    // The second argument is a prefix of 0 to 8 bytes.
    DescribeAvisynth(in, in.substr(0, in.size() % 9));
  }
}

}  // namespace
}  // namespace zir
