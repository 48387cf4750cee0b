/*
 * Tests that DecoderSettingsChange writes a table of decoder settings in table order, saves the
 * user's values only on the first Apply, and on Restore gives each entry back as its Afterwards
 * rule says. It also tests that ScopedDecoderSettings restores when it ends, unless the decoder is
 * no longer alive. RecordingDecoder keeps numbers and texts in maps and logs every write as "id=v"
 * or "id='text'", so the tests can compare the exact order.
 */
#include "media/decoder_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "media/measure.h"

namespace zir {
namespace {

// A decoder that holds its parameters and writes down every write, in order.
class RecordingDecoder : public MeasureLink {
 public:
  bool Alive() override { return alive; }
  int64_t GetParam(int id) override { return numbers[id]; }
  void SetParam(int id, int64_t v) override {
    numbers[id] = v;
    writes.push_back(std::to_string(id) + "=" + std::to_string(v));
  }
  void PutParamText(int id, const std::string& t) override {
    texts[id] = t;
    writes.push_back(std::to_string(id) + "='" + t + "'");
  }
  int64_t Position() override { return 0; }
  void Seek(int64_t) override {}
  std::string GetParamText(int id) override { return texts[id]; }
  int64_t FrameRateX1000() override { return 0; }
  void Grab() override {}
  uint64_t CurrentWindow() override { return 0; }
  void SetTextIs8Bit(bool) override {}

  bool alive = true;
  std::map<int, int64_t> numbers;
  std::map<int, std::string> texts;
  std::vector<std::string> writes;
};

// Id 2 appears twice: Apply writes it both times, but Restore gives it back only once, as 0.
// Entries without an Afterwards rule are left as written.
std::vector<DecoderSetting> Table() {
  return {{1, 5},                              // stays
          {2, 0, Afterwards::Cleared},         // back to 0
          {3, "mine", Afterwards::Restored},   // back to the user's text
          {4, 7, Afterwards::Restored},        // back to the user's number
          {5, "fmt", Afterwards::Cleared},     // back to ""
          {2, 1}};                             // on at the end
}

TEST(DecoderSettings, GiveBackInTableOrderWhatTheTableSaysOnceAndKeepTheUsersValuesAcrossReapplies) {
  RecordingDecoder d;
  d.numbers = {{1, 11}, {2, 12}, {4, 14}};
  d.texts = {{3, "user"}, {5, "old"}};
  DecoderSettingsChange change(Table());
  EXPECT_FALSE(change.Saved());
  change.Apply(d);
  EXPECT_TRUE(change.Saved());
  EXPECT_EQ(d.writes, (std::vector<std::string>{"1=5", "2=0", "3='mine'", "4=7", "5='fmt'", "2=1"}));
  // Had this Apply saved again, it would have recorded the table's values, and Restore would then
  // write back 'mine' and 7 instead of 'user' and 14.
  change.Apply(d);  // a second grab before the restore
  d.writes.clear();
  change.Restore(d);
  EXPECT_EQ(d.writes, (std::vector<std::string>{"2=0", "3='user'", "4=14", "5=''"}));
  EXPECT_EQ(d.numbers[1], 5);
  EXPECT_FALSE(change.Saved());
  d.writes.clear();
  // After a Restore nothing is saved, so a second Restore writes nothing.
  change.Restore(d);
  EXPECT_TRUE(d.writes.empty());
}

TEST(DecoderSettings, TheScopeGivesBackWhenItEndsButNothingToADecoderThatIsGone) {
  RecordingDecoder d;
  d.numbers = {{4, 14}};
  {
    ScopedDecoderSettings scope(d, Table());
    EXPECT_EQ(d.numbers[4], 7);
  }
  EXPECT_EQ(d.numbers[4], 14);
  EXPECT_EQ(d.numbers[2], 0);

  {
    ScopedDecoderSettings scope(d, Table());
    d.alive = false;
    d.writes.clear();
  }
  EXPECT_TRUE(d.writes.empty());
}

}  // namespace
}  // namespace zir
