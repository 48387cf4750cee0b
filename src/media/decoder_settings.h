// Decoder settings that measuring changes for a while and then gives back: the frame grab's until the
// watch begins, the on-screen-display dump's for the length of one dump. One table says, per parameter,
// what measuring writes and what the parameter gets afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zir {

class MeasureLink;

// A decoder parameter's value: a number, or a text for the text parameters.
struct DecoderValue {
  // Implicit, so that a table reads as {id, value}.
  DecoderValue(int n) : number(n) {}
  DecoderValue(int64_t n) : number(n) {}
  DecoderValue(std::string s) : isText(true), text(std::move(s)) {}
  DecoderValue(const char* s) : DecoderValue(std::string(s)) {}
  bool isText = false;
  int64_t number = 0;
  std::string text;
};

// What a parameter gets when the change ends.
enum class Afterwards {
  Stays,     // the value measuring wrote stays
  Restored,  // the value it held before the change
  Cleared,   // 0, or "" for a text
};

struct DecoderSetting {
  int id;
  DecoderValue value;
  Afterwards afterwards = Afterwards::Stays;
};

// A change of decoder settings that lasts beyond one call. Apply writes the table in its order, reading
// first, once, what the Restored parameters hold; Restore writes back, in the table's order, what the
// table says, once, and nothing to a decoder that is gone.
class DecoderSettingsChange {
 public:
  explicit DecoderSettingsChange(std::vector<DecoderSetting> table) : table_(std::move(table)) {}
  void Apply(MeasureLink& link);
  void Restore(MeasureLink& link);
  // The values before the change have been read and not yet written back.
  bool Saved() const { return saved_; }

 private:
  std::vector<DecoderSetting> table_;
  std::vector<DecoderValue> before_;  // one per table entry; meaningful for the Restored ones
  bool saved_ = false;
};

// The same for the length of a scope: the settings go back however the scope ends.
class ScopedDecoderSettings {
 public:
  ScopedDecoderSettings(MeasureLink& link, std::vector<DecoderSetting> table) : link_(link), change_(std::move(table)) {
    change_.Apply(link_);
  }
  ~ScopedDecoderSettings() { change_.Restore(link_); }
  // Gives the settings back before the scope ends.
  void Restore() { change_.Restore(link_); }
  ScopedDecoderSettings(const ScopedDecoderSettings&) = delete;
  ScopedDecoderSettings& operator=(const ScopedDecoderSettings&) = delete;

 private:
  MeasureLink& link_;
  DecoderSettingsChange change_;
};

}  // namespace zir
