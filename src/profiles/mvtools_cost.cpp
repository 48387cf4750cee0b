#include "profiles/mvtools_cost.h"

#include <algorithm>
#include <cstdint>

#include "common/text.h"

namespace zir {

namespace {

// Seconds per source frame for each term on the reference machine, fitted by bench/mvtools_cost_bench over
// 168 measurements (84 forms, two runs) of the engine the manager drives (AviSynth+ and MVTools2 built for
// 32-bit Windows, run under Wine) on a 2-processor machine, with the manager's own quick test beside it:
// relative error 10.5 % RMS, 26 % at worst (refining at 1080p is underrated by up to a quarter). The 64-bit
// engine of an x64 player did the same 1080p forms in 0.5 to 0.8 of the time (0.66 on average): the model
// is on the safe side there. The margin the choice keeps covers the usual error, the index the rest.
constexpr std::array<double, kMvCostTerms> kCoefficients = {0, 0, 0.00316095, 0.0044958, 0.00120845,
                                                           0.0101492, 0, 0.0297031, 0.0125018};
// The share of one more engine thread that Prefetch turns into output: on two processors Prefetch(2) made
// between 1.4 and 2.3 times the rate of one thread (1.8 on average) in the 32-bit engine under Wine, and
// between 1.4 and 1.6 times in the native one under CPU quotas (bench/quota_check.sh); a player decoding
// beside it takes its own share.
constexpr double kPrefetchShare = 0.6;

bool IsBlockSide(int64_t v) { return v == 4 || v == 8 || v == 16 || v == 32 || v == 64; }

void ParseBlock(const std::string& text, int& w, int& h) {
  const auto parts = Split(ToLowerAscii(Trim(text)), 'x');
  int64_t a = 0, b = 0;
  if (parts.size() == 1 && TryParseInt(Trim(parts[0]), a) && IsBlockSide(a)) {
    w = h = static_cast<int>(a);
  } else if (parts.size() == 2 && TryParseInt(Trim(parts[0]), a) && TryParseInt(Trim(parts[1]), b) && IsBlockSide(a) &&
             IsBlockSide(b)) {
    w = static_cast<int>(a);
    h = static_cast<int>(b);
  }
}

}  // namespace

int MvSearchType(int exSearch, int block) {
  switch (exSearch) {
    case 2: return 4;
    case 3: return 5;
    case 4: return 3;
    default: return block >= 32 ? 5 : 4;
  }
}

bool FitMvBlock(int frameW, int frameH, int& bw, int& bh) {
  int side = std::max(8, std::min(bw, bh));
  while (side > 8 && (side * 4 > frameW || side * 4 > frameH)) side /= 2;
  bw = bh = side;
  return side * 4 <= frameW && side * 4 <= frameH;
}

bool IsBlockProfile(const std::string& method, const std::string& algo) {
  const size_t u = method.find('_');
  const std::string variant = u == std::string::npos ? "" : method.substr(u + 1);
  return EqualsNoCase(variant, "ByBlock") || Trim(algo) == "11";
}

std::string InterpolationModuleFile(const std::string& method) {
  const size_t u = method.find('_');
  return ToLowerAscii(u == std::string::npos ? method : method.substr(0, u)) + ".dll";
}

MvForm MvFormOf(const MvProfileKeys& keys, int width, int height, int num, int den) {
  MvForm f;
  f.blocks = IsBlockProfile(keys.method, keys.algo);
  int bw = 16, bh = 16;
  ParseBlock(keys.blockSize, bw, bh);
  FitMvBlock(width, height, bw, bh);
  f.block = bw;
  const int64_t pel = ParseIntLenient(Trim(keys.pel));
  f.pel = pel == 1 || pel == 4 ? static_cast<int>(pel) : 2;
  f.search = MvSearchType(static_cast<int>(ParseIntLenient(Trim(keys.search))), f.block);
  const int64_t radius = ParseIntLenient(Trim(keys.radius));
  f.radius = radius >= 1 ? static_cast<int>(std::min<int64_t>(radius, 999)) : 2;
  f.recalc = EqualsNoCase(Trim(keys.recalc), "true");
  f.width = width;
  f.height = height;
  f.num = std::max(1, num);
  f.den = std::max(1, den);
  return f;
}

std::array<double, kMvCostTerms> MvCostTermsOf(const MvForm& f) {
  const double area = static_cast<double>(f.width) * f.height / 1e6;  // megapixels
  // Blocks overlap by half for flow frames: four times the blocks, each as costly.
  const double overlap = f.blocks ? 1.0 : 4.0;
  const double searched = area * overlap;
  // The exhaustive search tries every point of its square; the hexagon about seven per step.
  const double exhaustive = f.search == 3 ? (2.0 * f.radius + 1) * (2.0 * f.radius + 1) / 7.0 : 0;
  const double block = std::max(4, f.block);
  // Of num frames made from den source frames one lies on a source frame and is a copy.
  const double made = static_cast<double>(std::max(0, f.num - 1)) / std::max(1, f.den);
  return {
      area,                                                         // source and the super clip's base
      area * (f.pel * f.pel - 1),                                   // the sub-pixel planes and their search
      searched * (f.search == 4 ? 1.0 : exhaustive),                // hexagon (or exhaustive) search
      searched * (f.search == 5 ? 1.0 : 0.0),                       // multi-hexagon search
      area * 1e6 / (block * block) * overlap / 1000.0,              // per thousand blocks
      // Refining on half-size blocks costs about the same with or without the overlap: per pixel, not per block.
      Refines(f) ? area : 0.0,
      f.blocks ? 0.0 : area,                                        // flow masks, once per source frame
      f.blocks ? 0.0 : area * made,                                 // frames from the flow
      f.blocks ? area * made : 0.0,                                 // frames of whole blocks
  };
}

const std::array<const char*, kMvCostTerms>& MvCostTermNames() {
  static const std::array<const char*, kMvCostTerms> names = {
      "area", "area*(pel^2-1)", "area*overlap*hexagon", "area*overlap*multi-hexagon", "kblocks",
      "area*recalc", "area*flow", "area*made*flow", "area*made*blocks"};
  return names;
}

double MvSecondsPerSourceFrame(const MvForm& form, int cpuMark) {
  const auto terms = MvCostTermsOf(form);
  double seconds = 0;
  for (int i = 0; i < kMvCostTerms; ++i) seconds += kCoefficients[i] * terms[i];
  if (cpuMark > 0) seconds *= static_cast<double>(kMvCostReferenceMark) / cpuMark;
  return seconds;
}

double MvPrefetchGain(const MvRunner& r) {
  const int parallel = std::max(1, std::min(r.threads, r.processors));
  return 1.0 + kPrefetchShare * (parallel - 1);
}

double MvExpectedOutputRate(const MvForm& form, const MvRunner& runner) {
  const double seconds = MvSecondsPerSourceFrame(form, runner.cpuMark);
  if (!(seconds > 0)) return 1e9;
  const double perSource = static_cast<double>(form.num) / std::max(1, form.den);
  return perSource / seconds * MvPrefetchGain(runner);
}

MvForm WithLighter(MvForm form, const MvLighter& l) {
  if (l.block > 0) {
    int bw = l.block, bh = l.block;
    FitMvBlock(form.width, form.height, bw, bh);
    form.block = bw;
  }
  if (l.pel > 0) form.pel = l.pel;
  if (l.blocks) form.blocks = true;
  return form;
}

std::vector<MvLighter> MvFormSteps(const MvForm& form) {
  std::vector<MvLighter> steps;
  MvLighter l;
  MvForm now = form;
  // Larger blocks, one size at a time, while the frame holds four of them each way.
  for (int side = now.block * 2; side <= 32; side *= 2) {
    int bw = side, bh = side;
    FitMvBlock(form.width, form.height, bw, bh);
    if (bw <= now.block) break;
    l.block = bw;
    now = WithLighter(form, l);
    steps.push_back(l);
  }
  if (now.pel > 1) {
    l.pel = 1;
    now = WithLighter(form, l);
    steps.push_back(l);
  }
  if (!now.blocks) {
    l.blocks = true;
    steps.push_back(l);
  }
  return steps;
}

}  // namespace zir
