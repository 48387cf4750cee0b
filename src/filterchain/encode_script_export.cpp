#include "filterchain/encode_script_export.h"

#include "app/manager_command.h"
#include "common/ini_file.h"

namespace zir {

std::string XviD4PSPPresetPath(const std::string& installFolder, const std::string& profile) {
  std::string folder = installFolder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\presets\\filtering\\ZIR-" + profile + ".avs";
}

void EncodeScriptExport::Request(int mode) {
  mode_ = mode == exportmode::kXviD4PSP ? exportmode::kXviD4PSP : exportmode::kFile;
  pending_ = true;
}

void EncodeScriptExport::Export() {
  pending_ = false;
  // The command reads the source kind from the media parameters: an encoder opens the file itself, a
  // filtering preset works on XviD4PSP's own source.
  const std::string mediaInfo = p_.folders.Settings() + "MediaInfo.ini";
  IniFile media(p_.fs, mediaInfo);
  if (!media.WriteString("main", "AVSsrc", mode_ == exportmode::kFile ? "DirectShowSource" : "")) {
    p_.reporter.ShowError(T("Не удалось записать файл") + " " + mediaInfo);
    return;
  }
  std::string script;
  if (!ProduceScript(script)) return;
  if (mode_ == exportmode::kFile)
    SaveAsFile(script);
  else
    InstallPreset(script);
}

bool EncodeScriptExport::ProduceScript(std::string& script) {
  // The script of an earlier export must not pass for the answer of a command that failed this time.
  const std::string path = p_.folders.Avs() + "encode.avs";
  p_.fs.DeleteFile(path);
  if (p_.fs.FileExists(path)) {
    p_.reporter.ShowError(path + "\r\n" + T("Не удалось удалить файл"));
    return false;
  }
  const std::string args = ManagerCommandArguments("encode", p_.folders.settingsRoot, p_.host.AvisynthPlus(),
                                                   p_.host.PlayerIs64Bit());
  // A command that did not start or did not end has been reported by the runner; what it may have left
  // half written is not exported.
  if (!p_.host.RunManagerCommand(args)) return false;
  if (!p_.fs.FileExists(path)) {
    p_.log.Line("ZIRMgr: encode -> " + path + " " + T("не найден"));
    return false;
  }
  if (!p_.fs.ReadFile(path, script)) {
    p_.reporter.ShowError(T("Не удалось прочитать файл") + " " + path);
    return false;
  }
  return true;
}

void EncodeScriptExport::SaveAsFile(const std::string& script) {
  SaveDialogRequest request;
  request.title = T("Сохранить скрипт в файл");
  request.initialFolder = lastFile_.empty() ? "" : ParentDir(lastFile_);
  request.filter = T("AVS файл") + " (AVS)|*.avs;";
  std::string file;
  if (!p_.dialog.Choose(request, file) || file.empty()) return;
  lastFile_ = file;
  if (!WriteScript(file, script)) return;
  const std::string text = T("Скрипт") + " \"" + file + "\" " + T("успешно создан.") + "\r\n" +
                           T("Для сохранения видео с плавностью с использованием") + "\r\n" +
                           T("данного скрипта ZIRMgr должен быть выключен.");
  p_.log.Line(text);
  p_.boxes.Show(text, mb::kIconExclamation);
}

void EncodeScriptExport::InstallPreset(const std::string& script) {
  const std::string folder = p_.host.InstallFolder("XviD4PSP");
  if (folder.empty()) {
    // Without the folder the preset would land in a bare \presets\filtering\ of the current drive.
    p_.reporter.ShowError(T("Не найдена папка установки XviD4PSP5. Фильтр не создан."));
    return;
  }
  IniFile media(p_.fs, p_.folders.Settings() + "MediaInfo.ini");
  const std::string preset = "ZIR-" + media.ReadString("main", "OptProfile", "");
  const std::string file = XviD4PSPPresetPath(folder, preset.substr(4));
  if (!WriteScript(file, script)) return;
  // XviD4PSP that has never run has no key yet: the preset is there to choose, nothing is selected.
  if (p_.reg.KeyExists(RegRoot::CurrentUser, kXviD4PSPKey))
    p_.reg.WriteString(RegRoot::CurrentUser, kXviD4PSPKey, "Filtering", preset);
  const std::string text = T("Фильтр") + " \"" + preset + "\" " + T("успешно создан.") + "\r\n" +
                           T("Для сохранения видео в программе XviD4PSP5 с использованием") + "\r\n" +
                           T("данного фильтра ZIRMgr должен быть выключен.");
  p_.log.Line(text);
  p_.boxes.Show(text, mb::kIconExclamation);
}

bool EncodeScriptExport::WriteScript(const std::string& path, const std::string& script) {
  // Replaced, not deleted and rewritten: a write that fails keeps what the file held.
  if (p_.fs.ReplaceFile(path, script)) return true;
  const std::string reason = p_.fs.LastErrorText();
  p_.reporter.ShowError(T("Не удалось записать файл") + " " + path + (reason.empty() ? "" : ": " + reason));
  return false;
}

}  // namespace zir
