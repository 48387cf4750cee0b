#include "media/media_info.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/codepage.h"
#include "common/outside_text.h"

namespace zir {

void SetMediaFile(MediaInfo& m, const std::string& fullPath) {
  const size_t slash = fullPath.find_last_of('\\');
  if (slash == std::string::npos) {
    m.filePath.clear();
    m.fileName = fullPath;
    return;
  }
  m.fileName = fullPath.substr(slash + 1);
  m.filePath = fullPath.substr(0, slash);
  if (m.filePath.size() == 2 && m.filePath[1] == ':') m.filePath += '\\';  // a drive root keeps its backslash
}

std::string FormatMediaDouble(double value) {
  if (!std::isfinite(value) || value == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde±XX: 15 significant digits
  std::string s = buf;
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exponent >= 0) {
    const size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) {
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  } else {
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return negative ? "-" + out : out;
}

std::string MediaInfoText(const MediaInfo& m, const std::string& autoCrop, const std::string& optProfile) {
  auto i = [](int32_t v) { return std::to_string(v); };
  const std::string lines[] = {
      "[main]",
      "FileName=" + TextFileForm(m.fileName),
      "FilePath=" + TextFileForm(m.filePath),
      "Xish=" + i(m.Xish),
      "Yish=" + i(m.Yish),
      "AutoCrop=" + autoCrop,
      "CropParams=" + m.CropParams,
      "CBHWidth=" + i(m.CBHWidth),
      "CBHHeight=" + i(m.CBHHeight),
      "ResWidth=" + i(m.ResWidth),
      "ResHeight=" + i(m.ResHeight),
      "WithZuvadavovadWidth=" + i(m.WithZuvadavovadWidth),
      "WithZuvadavovadHeight=" + i(m.WithZuvadavovadHeight),
      "FPS=" + FormatMediaDouble(m.FPS),
      "num=" + i(m.num),
      "den=" + i(m.den),
      "frameorder=" + m.frameorder,
      "Fres=" + FormatMediaDouble(m.Fres),
      "ExAspect=" + FormatMediaDouble(m.ExAspect),
      "NewAspect=" + FormatMediaDouble(m.NewAspect),
      "MonWidth=" + i(m.MonWidth),
      "MonHeight=" + i(m.MonHeight),
      "MonFreq=" + i(m.MonFreq),
      "MonFreqD3D=" + FormatMediaDouble(m.MonFreqD3D),
      "OptProfile=" + optProfile,
  };
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  // The lighter MVTools2 form, only when one was chosen; LightsZoom stays the last line, the mark of a
  // whole file.
  if (m.MvBlockSize > 0) text += "\r\nMvBlockSize=" + i(m.MvBlockSize);
  if (m.MvPel > 0) text += "\r\nMvPel=" + i(m.MvPel);
  if (m.MvByBlock) text += "\r\nMvByBlock=1";
  text += "\r\nLightsZoom=" + FormatMediaDouble(m.LightsZoom);
  return text;
}

bool WriteMediaInfoFile(FileSystem& fs, const std::string& path, const MediaInfo& m, AutoCropState& autoCrop,
                        const std::string& optProfile) {
  if (autoCrop.IsMeasuring()) autoCrop.Clear();
  // The other texts come from settings and profile files; one that would start a line of its own (a second
  // OptProfile or num ahead of the real one) is not published at all.
  for (const std::string* text : {&m.CropParams, &m.frameorder, &autoCrop.Crop(), &optProfile})
    if (!FitsTextPlace(*text, TextPlace::Line)) return false;
  // Built whole and replaced in one step: a reader never sees half a file, and a failure keeps the old one.
  return fs.ReplaceFile(path, Utf8ToAnsi(MediaInfoText(m, autoCrop.Crop(), optProfile)));
}

IniFile& MediaInfoReader::File() {
  if (!file_) file_ = std::make_unique<IniFile>(fs_, path_);
  return *file_;
}

std::string MediaInfoReader::ProfileName(const std::string& current) {
  if (!current.empty()) return current;
  return File().ReadString("main", "OptProfile", "");
}

std::string MediaInfoReader::Key(const std::string& key) { return File().ReadString("main", key, ""); }

}  // namespace zir
