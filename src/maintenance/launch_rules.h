// The launcher's rules, apart from Windows: which file a command name means, how script files are started,
// the command line, the log and message texts of the tool runner, the hook and the editor to use.
#pragma once
#include <string>

#include "common/filesystem.h"
#include "common/translate.h"

namespace zir {

// A file named without an extension means the first of <name>.wsf, .ws, .cmd, .bat that exists; a name
// with an extension, or one without any of the four, is kept as it is.
std::string ResolveScriptFile(const std::string& file, FileSystem& fs);

// A path that names a folder (a bare program name is left to the system's search path).
bool HasFolderPart(const std::string& file);

// What is started for a file: a Windows Script File through the console script host, a .ws script through
// the program's own runner Utilities\ws.exe, a command or batch file through cmd.exe; anything else as it is.
struct StartForm {
  std::string file;
  std::string parameters;
};
StartForm StartFormOf(const std::string& file, const std::string& parameters, const std::string& programFolder);

// The file, quoted when it holds a blank and no quote, then a blank and the parameters when both are there.
std::string CommandLineOf(const std::string& file, const std::string& parameters);

// The tool runner's log lines and messages.
std::string ToolStartLogText(const std::string& file, const std::string& parameters, bool recordErrors,
                             const Translator& tr);
std::string StartFailureLogText(const std::string& file, const std::string& parameters, const Translator& tr);
std::string StartFailureMessage(const std::string& file, const std::string& parameters, const Translator& tr);
std::string TimeoutLogText(const std::string& file, const std::string& parameters, const Translator& tr);
std::string TimeoutMessage(const Translator& tr);
std::string MissingFileMessage(const std::string& file, const Translator& tr);

// The hook of a setting: <program folder>ExtCmd\<key> when a .ws, .cmd or .bat file of that name exists
// (the launcher then resolves the extension itself, so a .wsf of that name wins); empty otherwise.
std::string HookBaseOf(const std::string& programFolder, const std::string& key, FileSystem& fs);

// EditorPath when it names an existing program, else Notepad.
std::string EditorProgramOf(const std::string& editorPath, FileSystem& fs);

// The runner a script needs from the program folder (Utilities\ws.exe for a .ws script) when that runner is
// missing; empty when nothing is missing. Without it the script is refused with MissingRunnerMessage.
std::string MissingRunnerOf(const std::string& file, const std::string& programFolder, FileSystem& fs);
std::string MissingRunnerMessage(const std::string& file, const std::string& runner, const Translator& tr);

// The arguments of the RIZevedu settings program: "/play /uid=<user id> /language=<language name>".
std::string RizeveduArguments(const std::string& userId, const std::string& language);

// "<text>" in double quotes, as the fixed callers pass their file arguments.
std::string Quoted(const std::string& text);

}  // namespace zir
