// The encode export as the manager does it: MediaInfo.ini's AVSsrc for the mode, the ZIRMgr "encode"
// command, then AVS\encode.avs saved through the save dialog or installed as XviD4PSP 5's preset
// "ZIR-<OptProfile>".
#pragma once
#include <string>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "common/translate.h"
#include "filterchain/encode_export.h"
#include "platform/filesystem.h"
#include "platform/registry.h"

namespace zir {

// What the export asks of the manager around it: the command runner, the environment check and the player.
class EncodeExportHost {
 public:
  virtual ~EncodeExportHost() = default;
  // <program folder>ZIRMgr with `args`, waited for; false when it did not start or did not end in time.
  virtual bool RunManagerCommand(const std::string& args) = 0;
  // Another program's install folder from its uninstall entry ("" when not installed).
  virtual std::string InstallFolder(const std::string& namePrefix) = 0;
  virtual bool AvisynthPlus() = 0;
  virtual bool PlayerIs64Bit() = 0;
};

// The main window's save dialog.
struct SaveDialogRequest {
  std::string title;
  std::string initialFolder;  // empty: the dialog's own default
  std::string filter;         // "<name>|<masks>" pairs joined by "|"
};

class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // True with the confirmed file name; false when the user cancelled.
  virtual bool Choose(const SaveDialogRequest& request, std::string& file) = 0;
};

class NullSaveFileDialog : public SaveFileDialog {
 public:
  bool Choose(const SaveDialogRequest&, std::string&) override { return false; }
};

// The main window's open dialog, asked for the video to export from when nothing plays.
using OpenDialogRequest = SaveDialogRequest;

class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;
  // True with the chosen existing file; false when the user cancelled.
  virtual bool Choose(const OpenDialogRequest& request, std::string& file) = 0;
};

struct EncodeExportParts {
  const Folders& folders;
  FileSystem& fs;
  Registry& reg;
  Log& log;
  Reporter& reporter;
  MessageBoxes& boxes;
  const Translator& tr;
  EncodeExportHost& host;
  SaveFileDialog& dialog;
};

// XviD4PSP 5's settings key; its string value Filtering names the selected filtering preset.
constexpr char kXviD4PSPKey[] = "Software\\Winnydows\\XviD4PSP5\\";

// The preset file of a profile in XviD4PSP's folder: <folder>\presets\filtering\ZIR-<profile>.avs.
std::string XviD4PSPPresetPath(const std::string& installFolder, const std::string& profile);

class EncodeScriptExport : public EncodeExport {
 public:
  explicit EncodeScriptExport(const EncodeExportParts& parts) : p_(parts) {}
  void Request(int mode) override;
  bool Pending() override { return pending_; }
  void Export() override;
  void Prepare(int mode) override {
    mode_ = mode;
    pending_ = false;
  }

 private:
  std::string T(const std::string& ru) const { return p_.tr.Tr(ru); }
  // AVS\encode.avs made afresh by the command; false (reported) when there is none to export.
  bool ProduceScript(std::string& script);
  void SaveAsFile(const std::string& script);
  void InstallPreset(const std::string& script);
  bool WriteScript(const std::string& path, const std::string& script);

  EncodeExportParts p_;
  int mode_ = exportmode::kFile;
  bool pending_ = false;
  std::string lastFile_;  // the file chosen last time, whose folder the dialog opens in
};

}  // namespace zir
