#include "app/video_report.h"

#include "common/codepage.h"
#include "common/outside_text.h"
#include "common/text.h"

namespace zir {

namespace {
std::string Size(const FrameSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
}  // namespace

std::string FormatVideoReport(const VideoReport& r, const Translator& tr) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\r\n"; };
  auto labelled = [&](const char* label, const std::string& value) { line(tr.Tr(label) + " " + value); };

  line(tr.Tr("Параметры последнего обработанного файла видео:"));
  // The decoder's name of the file, in its text-file form: it stays on its line, and a name the code page
  // lacks letters for is told from another one.
  labelled("Имя файла:", TextFileForm(r.fileName));
  labelled("Размер кадра и частота:",
           Size(r.source) + " pixels, " + FormatDecimal(r.ffdshowFps * r.softTelecine, 3) + " fps");
  if (r.softTelecine != 1.0)
    labelled("Внутренняя ffdShow-частота:", FormatDecimal(r.ffdshowFps, 3) + " fps (" +
                                                tr.Tr("soft-telecined коэффициент:") + " " +
                                                FormatDecimal(r.softTelecine, 3) + ")");
  FrameSize previous = r.source;
  if (r.stereo) {
    labelled("На каждый 3D-ракурс:", Size(r.perView) + " pixels");
    previous = r.perView;
  }
  // Each stage is reported only when it changed the size that came out of the stage before it.
  const std::pair<const char*, FrameSize> stages[] = {{"После автоподрезки краев:", r.afterAutoCrop},
                                                      {"После подрезки краев:", r.afterCrop},
                                                      {"После уменьшения размера:", r.afterDownsize},
                                                      {"После подсветки краев:", r.afterZuvadavovad}};
  for (const auto& [label, size] : stages) {
    if (size.width <= 0 || size.height <= 0) continue;
    if (size != previous) labelled(label, Size(size) + " pixels");
    previous = size;
  }
  line("");
  line(tr.Tr("Определившиеся параметры монитора"));
  labelled("Размер экрана и частота обновления:", Size(r.screen) + " pixels, " + FormatDecimal(r.refreshHz, 3) + " Hz");
  // The screen in the video's own pixels: shown when the sample aspect (or the crop step) changed it.
  if (r.afterAspect.width > 0 && r.afterAspect.height > 0 && r.afterAspect != r.screen)
    labelled("После корректировки соотношений сторон:",
             Size(r.afterAspect) + " pixels (SAR=" + FormatDecimal(r.sar, 4) + ")");
  line("");
  line(tr.Tr("Данные о повышении плавности видео"));
  labelled("Коэффициент повышения плавности:", std::to_string(r.num) + ":" + std::to_string(r.den));
  labelled("Результирующая частота видеокадров:", FormatDecimal(r.resultFps, 3) + " fps");
  if (!r.lighterWork.empty()) labelled("Облегчено под производительность компьютера:", r.lighterWork);
  labelled("Текущий определившийся профиль:", TextFileForm(r.profileName));
  for (const std::string& l : SplitLines(r.profileText)) line(l);
  return out;
}

bool WriteVideoReport(FileSystem& fs, const std::string& logsDir, const VideoReport& r, const Translator& tr) {
  std::string path = WithSlash(logsDir) + "debuginfo.txt";
  fs.DeleteFile(path);
  return fs.WriteFile(path, Utf8ToAnsi(FormatVideoReport(r, tr)));
}

}  // namespace zir
