/*
 * Logs each report before any box is shown. Silent is asked at every call, so a changed key takes
 * effect on the next report, and a silent question gets a fixed answer instead of a box.
 */
#include "app/reporter.h"

namespace zir {

bool Reporter::Silent() { return managerIni_ && managerIni_->ReadBool("main", "Silent", false); }

void Reporter::ShowError(const std::string& text) {
  log_.Line("Error: " + text);
  if (!Silent()) boxes_.Show(text, mb::kOk | mb::kSetForeground);
}

int Reporter::AskWarning(const std::string& text, unsigned flags) {
  log_.Line("Warning: " + text);
  if (Silent()) return mb::kIdYes;
  return boxes_.Show(text, flags);
}

int Reporter::AskError(const std::string& text, unsigned flags) {
  // Leading line breaks are cut from both the log and the box. ResetInterval keeps the time the
  // box stays open from showing as the next line's duration. When silent the answer is OK, as
  // AskWarning answers Yes.
  size_t start = text.find_first_not_of("\r\n");
  std::string body = start == std::string::npos ? std::string() : text.substr(start);
  log_.Line("Error: " + body);
  log_.ResetInterval();
  if (Silent()) return mb::kIdOk;
  return boxes_.Show(body, flags);
}

void TellUnsavedChange(const std::vector<std::string>& paths, Log& log, MessageBoxes& boxes, const Translator& tr) {
  if (paths.empty()) return;
  const std::string unsaved = tr.Tr("Изменение не сохранено: не удалось записать файл");
  std::string files;
  for (const std::string& path : paths) {
    log.Line(unsaved + " " + path);
    files += "\r\n" + path;
  }
  boxes.Show(unsaved + files + "\r\n" + tr.Tr("Проверьте, что файл не защищен от записи и на диске есть место."),
             mb::kOk | mb::kIconError | mb::kSetForeground);
}

}  // namespace zir
