/*
 * Applies and undoes a table of decoder parameter writes through a MeasureLink. Apply saves the
 * prior values of the Restored entries once, then writes every entry in table order. Restore
 * writes back by the same position and ends the saved state.
 */
#include "media/decoder_settings.h"

#include "media/measure.h"

namespace zir {

namespace {

void Write(MeasureLink& link, int id, const DecoderValue& v) {
  if (v.isText) link.PutParamText(id, v.text);
  else link.SetParam(id, v.number);
}

}  // namespace

void DecoderSettingsChange::Apply(MeasureLink& link) {
  // Read once: applying again before the restore must not take the manager's own values for the user's.
  if (!saved_) {
    before_.clear();
    for (const DecoderSetting& s : table_) {
      // A placeholder keeps before_ one-to-one with table_, which Restore indexes by position.
      if (s.afterwards != Afterwards::Restored) before_.emplace_back(int64_t{0});
      else if (s.value.isText) before_.emplace_back(link.GetParamText(s.id));
      else before_.emplace_back(link.GetParam(s.id));
    }
    saved_ = true;
  }
  for (const DecoderSetting& s : table_) Write(link, s.id, s.value);
}

void DecoderSettingsChange::Restore(MeasureLink& link) {
  if (!saved_) return;
  // Cleared before the liveness check, so a decoder that is gone still ends the change, and the
  // next Apply reads afresh.
  saved_ = false;
  if (!link.Alive()) return;
  for (size_t i = 0; i < table_.size(); ++i) {
    const DecoderSetting& s = table_[i];
    if (s.afterwards == Afterwards::Restored) Write(link, s.id, before_[i]);
    else if (s.afterwards == Afterwards::Cleared) Write(link, s.id, s.value.isText ? DecoderValue("") : DecoderValue(int64_t{0}));
  }
}

}  // namespace zir
