/*
 * Reads the declared ExDwnResize and ExMulti values from MVAll and steps a video's setting down
 * through them. Sizes are ranked by the output area ApplyOutputSize gives for this video, and
 * ratios by the rate ApplyConversion gives, so each step is judged on what it would produce.
 * ApplyLightSetting and DescribeLightSetting use the same two functions, so the log names exactly
 * what is applied.
 */
#include "profiles/lighten.h"

#include "common/codepage.h"
#include "common/declaration_line.h"
#include "common/text.h"
#include "profiles/declarations.h"

namespace zir {

namespace {

std::vector<std::string> DeclaredValues(const std::vector<Parametr>& table, const char* key) {
  std::vector<std::string> out;
  for (const Parametr& p : table) {
    // Keys and values are compared without their interface tag and surrounding blanks; values that
    // are empty after that are dropped.
    if (Trim(StripInterfaceTag(p.key)) != key) continue;
    for (const std::string& v : p.allowedValues) {
      std::string value = Trim(StripInterfaceTag(v));
      if (!value.empty()) out.push_back(std::move(value));
    }
    break;  // the first declaration of a key is the one in force
  }
  return out;
}

double Area(const std::string& exDwnResize, const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  const OutputSize size = ApplyOutputSize(exDwnResize, in, s);
  // 1280 x 720 gives 921600; a size whose area is 0 is never taken as lighter.
  return static_cast<double>(size.ResWidth) * size.ResHeight;
}

// The output rate a ratio gives the video; a ratio that had to be replaced by 1:1 is no choice at all.
std::optional<double> OutputRate(const std::string& exMulti, const ProfileChoiceInput& in,
                                 const ProfileChoiceSettings& s) {
  const RateConversion c = ApplyConversion(exMulti, in, s);
  if (c.malformed) return std::nullopt;
  return c.Fres;
}

}  // namespace

LightChoices ReadLightChoices(FileSystem& fs, const std::string& mvAllPath) {
  LightChoices choices;
  std::string bytes;
  if (!fs.ReadFile(mvAllPath, bytes)) return choices;
  std::vector<Parametr> table;
  // In append mode no ExMethod entry is added, and lines before "---" declare parameters as well.
  LoadDeclarations(TextFileToUtf8(bytes), true, table);
  choices.resize = DeclaredValues(table, "ExDwnResize");
  choices.ratio = DeclaredValues(table, "ExMulti");
  return choices;
}

std::optional<LightSetting> NextLighter(const LightChoices& choices, const LightSetting& current,
                                        const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  const double area = Area(current.exDwnResize, in, s);
  const std::string* size = nullptr;
  double sizeArea = 0;
  for (const std::string& v : choices.resize) {
    const double a = Area(v, in, s);
    // The area must be strictly smaller than now and strictly larger than the best so far, so ties
    // keep the first declared: with 921600 now, 409600, 518400 and 518400 pick the first 518400.
    if (a > 0 && a < area && (!size || a > sizeArea)) {
      size = &v;
      sizeArea = a;
    }
  }
  // A smaller size always wins; ratios are tried only once no smaller size is declared.
  if (size) return LightSetting{*size, current.exMulti};

  // A current ratio the conversion cannot use runs as 1:1, and nothing is lower than that.
  const double rate = OutputRate(current.exMulti, in, s).value_or(in.frameRate * in.speedFactor);
  const std::string* ratio = nullptr;
  double ratioRate = 0;
  for (const std::string& v : choices.ratio) {
    const std::optional<double> r = OutputRate(v, in, s);
    if (r && *r > 0 && *r < rate && (!ratio || *r > ratioRate)) {
      ratio = &v;
      ratioRate = *r;
    }
  }
  if (ratio) return LightSetting{current.exDwnResize, *ratio};
  return std::nullopt;
}

LightSetting Lighter(const LightChoices& choices, const LightSetting& own, int steps, const ProfileChoiceInput& in,
                     const ProfileChoiceSettings& s, int& taken) {
  LightSetting setting = own;
  taken = 0;
  // Zero or negative steps return the own setting with taken 0.
  while (taken < steps) {
    const std::optional<LightSetting> next = NextLighter(choices, setting, in, s);
    if (!next) break;
    setting = *next;
    ++taken;
  }
  return setting;
}

void ApplyLightSetting(const LightSetting& setting, const ProfileChoiceInput& in, const ProfileChoiceSettings& s,
                       ProfileChoiceResult& choice) {
  choice.conversion = ApplyConversion(setting.exMulti, in, s);
  choice.size = ApplyOutputSize(setting.exDwnResize, in, s);
}

std::string DescribeLightSetting(const LightSetting& setting, const ProfileChoiceInput& in,
                                 const ProfileChoiceSettings& s) {
  const OutputSize size = ApplyOutputSize(setting.exDwnResize, in, s);
  const RateConversion c = ApplyConversion(setting.exMulti, in, s);
  // E.g. "960x540 (ExDwnResize=...), 2:1 (ExMulti=...)"; num and den come from the conversion, not
  // from the ExMulti text.
  return std::to_string(size.ResWidth) + "x" + std::to_string(size.ResHeight) + " (ExDwnResize=" +
         setting.exDwnResize + "), " + std::to_string(c.num) + ":" + std::to_string(c.den) + " (ExMulti=" +
         setting.exMulti + ")";
}

}  // namespace zir
