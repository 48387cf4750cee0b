/*
 * Builds the file names, command lines and message texts used to start external programs and
 * scripts, without starting anything itself. ResolveScriptFile fills in a missing script
 * extension, StartFormOf turns a script into the program that runs it, and CommandLineOf joins a
 * file and its parameters. MissingRunnerOf and HookBaseOf check the file system beforehand, and
 * the remaining functions compose translated log and message texts.
 */
#include "maintenance/launch_rules.h"

#include "common/text.h"

namespace zir {

namespace {
// Gives the index just after the last slash or backslash, or 0 when there is none.
size_t NameStart(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string ScriptExtensionOf(const std::string& file) {
  const size_t dot = file.rfind('.');
  // A dot in a folder name does not count, so C:\a.b\run has no extension. The result keeps the
  // dot and is lower case.
  if (dot == std::string::npos || dot < NameStart(file)) return "";
  return ToLowerAscii(file.substr(dot));
}
}  // namespace

std::string ResolveScriptFile(const std::string& file, FileSystem& fs) {
  // A file that already has an extension, or an empty name, is returned as given. Otherwise the
  // first existing file among .wsf, .ws, .cmd and .bat wins, and with none the name stays bare.
  if (!ScriptExtensionOf(file).empty() || file.empty()) return file;
  for (const char* ext : {".wsf", ".ws", ".cmd", ".bat"})
    if (fs.FileExists(file + ext)) return file + ext;
  return file;
}

// A colon anywhere counts, so "C:x" has a folder part.
bool HasFolderPart(const std::string& file) { return NameStart(file) > 0 || file.find(':') != std::string::npos; }

StartForm StartFormOf(const std::string& file, const std::string& parameters, const std::string& programFolder) {
  const std::string ext = ScriptExtensionOf(file);
  if (ext == ".wsf") return {"cscript", "/nologo \"" + file + "\" " + parameters};
  // The runner path is joined to the program folder without a separator, so the folder must end
  // with a backslash.
  if (ext == ".ws") return {programFolder + "Utilities\\ws.exe", "/r \"" + file + "\" " + parameters};
  // What the system would do for a command file, spelled out: with /s and the whole line in quotes, cmd keeps
  // both a quoted path with blanks and quoted arguments as they are.
  if (ext == ".cmd" || ext == ".bat") return {"cmd.exe", "/s /c \"" + CommandLineOf(file, parameters) + "\""};
  // Any other extension, or none, starts the file itself with the parameters unchanged.
  return {file, parameters};
}

std::string CommandLineOf(const std::string& file, const std::string& parameters) {
  std::string line = file;
  // The file is quoted only when it has a blank and no quote mark yet. Parameters are appended
  // only after a non-empty file, so an empty file gives an empty line.
  if (file.find(' ') != std::string::npos && file.find('"') == std::string::npos) line = Quoted(file);
  if (!line.empty() && !parameters.empty()) line += " " + parameters;
  return line;
}

std::string ToolStartLogText(const std::string& file, const std::string& parameters, bool recordErrors,
                             const Translator& tr) {
  const std::string self = "\\ZIRMgr";
  // A file ending in \ZIRMgr (exact case) is logged as just its parameters.
  if (file.size() >= self.size() && file.compare(file.size() - self.size(), self.size(), self) == 0)
    return "ZIRMgr: " + parameters;
  return tr.Tr("запуск приложения...") + "\r\n" + tr.Tr("команда") + ": " + file + "\r\n" + tr.Tr("параметры") +
         ": " + parameters + "\r\n" + tr.Tr("запись в лог") + ": " + (recordErrors ? "True" : "False");
}

std::string StartFailureLogText(const std::string& file, const std::string& parameters, const Translator& tr) {
  return tr.Tr("Ошибка запуска:") + " " + file + " " + parameters;
}

std::string StartFailureMessage(const std::string& file, const std::string& parameters, const Translator& tr) {
  // Same text as the log line, but with a line break after the heading for the message shown to
  // the user.
  return tr.Tr("Ошибка запуска:") + "\r\n" + " " + file + " " + parameters;
}

std::string TimeoutLogText(const std::string& file, const std::string& parameters, const Translator& tr) {
  return tr.Tr("Ошибка превышения времени ожидания при вызове") + ": " + file + " " + parameters;
}

std::string TimeoutMessage(const Translator& tr) {
  return tr.Tr("Превышено время ожидания открытия видео! Вероятно произошел сбой в") + "\r\n" +
         tr.Tr("работе алгоритма. Выяснить причину можно посмотрев журнал последнего запуска.");
}

std::string MissingFileMessage(const std::string& file, const Translator& tr) {
  return tr.Tr("Запускаемый файл не найден!") + "\r\n" + file;
}

std::string MissingRunnerOf(const std::string& file, const std::string& programFolder, FileSystem& fs) {
  if (ScriptExtensionOf(file) != ".ws") return "";
  // Only .ws scripts need a runner; taking its path from StartFormOf keeps the checked path the
  // same as the one started.
  const std::string runner = StartFormOf(file, "", programFolder).file;
  return fs.FileExists(runner) ? "" : runner;
}

std::string MissingRunnerMessage(const std::string& file, const std::string& runner, const Translator& tr) {
  return tr.Tr("Сценарий не выполнен: не найдена программа его запуска") + "\r\n" + runner + "\r\n" + file;
}

std::string RizeveduArguments(const std::string& userId, const std::string& language) {
  return "/play /uid=" + userId + " /language=" + language;
}

std::string HookBaseOf(const std::string& programFolder, const std::string& key, FileSystem& fs) {
  const std::string folder = programFolder + "ExtCmd\\";
  const std::string name = Trim(key);
  // With no ExtCmd folder there are no hooks, whatever the key.
  if (name.empty() || !fs.DirExists(programFolder + "ExtCmd")) return "";
  // A key is a file name inside ExtCmd, never a path out of it.
  if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return "";
  // Returns the base path without an extension. The first existing file among .ws, .cmd and .bat
  // decides, and .wsf is not looked for here.
  for (const char* ext : {".ws", ".cmd", ".bat"})
    if (fs.FileExists(folder + name + ext)) return folder + name;
  return "";
}

std::string EditorProgramOf(const std::string& editorPath, FileSystem& fs) {
  const std::string path = Trim(editorPath);
  if (!path.empty() && fs.FileExists(path)) return path;
  // A blank or missing editor path falls back to the bare name notepad.
  return "notepad";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace zir
