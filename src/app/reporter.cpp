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
  size_t start = text.find_first_not_of("\r\n");
  std::string body = start == std::string::npos ? std::string() : text.substr(start);
  log_.Line("Error: " + body);
  log_.ResetInterval();
  if (Silent()) return mb::kIdOk;
  return boxes_.Show(body, flags);
}

}  // namespace zir
