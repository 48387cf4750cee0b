#include "common/codepage.h"
#include "common/text.h"
#include "fuzz_target.h"
#include "media/crop_rules.h"

namespace zir {

// Holds for any input (a CropByHand.txt, a file name and a crop, as three parts): a crop stored for a file
// is the crop read back for it, in one line, storing the same crop again changes nothing, and every other line of the
// file is kept; a hand-crop value of any text gives a crop text.
ZIR_FUZZ_TARGET(crop_by_hand) {
  const std::vector<std::string> parts = fuzz::SplitParts(input, 3);
  const std::string& text = parts[0];
  // Any name a decoder may report, quotes and line breaks included: it is stored in its text-file form.
  std::string name = RepairedUtf8(parts[1]);
  if (name.empty()) name = "movie.mkv";
  const std::string crop = CropText(ParseCropText(parts[2]));

  FindCropByHand(text, name, 1920, 1080);
  const std::string stored = StoreCropByHand(text, name, 1920, 1080, crop);
  ZIR_FUZZ_CHECK(FindCropByHand(stored, name, 1920, 1080) == std::optional<std::string>(crop));
  ZIR_FUZZ_CHECK(SplitLines(stored).size() <= SplitLines(text).size() + 1);
  ZIR_FUZZ_CHECK(StoreCropByHand(stored, name, 1920, 1080, crop) == stored);
  // Another size of the same file is another entry.
  ZIR_FUZZ_CHECK(FindCropByHand(stored, name, 1280, 720) == FindCropByHand(text, name, 1280, 720));

  HandCropInput hand;
  hand.value = parts[2];
  hand.aw = 1920;
  hand.ah = 800;
  hand.monWidth = 1920;
  hand.monHeight = 1080;
  const std::string handText = HandCropText(hand);
  ZIR_FUZZ_CHECK(CropText(ParseCropText(handText)) == handText);
}

}  // namespace zir
