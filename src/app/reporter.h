// Error and warning reporters: every report is logged first; a message box follows unless `Silent` is set
// in ZIRMgr.ini (read afresh at each call). Boxes carry the applet caption "ZIR Manager" and no owner.
#pragma once
#include <string>
#include <vector>

#include "app/log.h"
#include "common/ini_file.h"
#include "common/translate.h"

namespace zir {

// Message-box flags and answers, with the values the Windows API gives them.
namespace mb {
constexpr unsigned kOk = 0x0, kOkCancel = 0x1, kYesNo = 0x4, kYesNoCancel = 0x3;
constexpr unsigned kIconError = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconInformation = 0x40;
constexpr unsigned kSetForeground = 0x10000, kTopmost = 0x40000;
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
}  // namespace mb

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows `text` with the applet caption; returns the pressed button.
  virtual int Show(const std::string& text, unsigned flags) = 0;
};

class Reporter {
 public:
  Reporter(Log& log, MessageBoxes& boxes) : log_(log), boxes_(boxes) {}
  void SetManagerIni(IniFile* ini) { managerIni_ = ini; }

  void ShowError(const std::string& text);
  int AskWarning(const std::string& text, unsigned flags);
  int AskError(const std::string& text, unsigned flags);
  bool Silent();

 private:
  Log& log_;
  MessageBoxes& boxes_;
  IniFile* managerIni_ = nullptr;
};

// A change the user asked for that files refused to keep (read-only, a full disk) would be lost at the next
// start, or at once: each file is logged and one box names them all. Nothing when `paths` is empty.
void TellUnsavedChange(const std::vector<std::string>& paths, Log& log, MessageBoxes& boxes, const Translator& tr);

}  // namespace zir
