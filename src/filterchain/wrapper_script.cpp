#include "filterchain/wrapper_script.h"

#include "common/text.h"

namespace zir {

std::string WrapperText(const std::string& settingsRoot, const std::string& script, const std::string& prefix,
                        bool recordSar) {
  std::vector<std::string> lines = {
      prefix,
      "global zirpath=\"" + settingsRoot + "\"",
      "Try {",
      " import(zirpath+\"" + script + "\")",
  };
  if (recordSar) {
    lines.push_back(" delim=\":\"");
    lines.push_back(" WriteFileStart(zirpath+\"Logs\\SAR.txt\", \"ffdshow_sar_x\",\"delim\",\"ffdshow_sar_y\")");
  }
  lines.push_back("}");
  lines.push_back("Catch(err_msg) {");
  lines.push_back(" ffdShow_source().Subtitle(err_msg)");
  lines.push_back(" WriteFileStart(zirpath+\"Logs\\AVSError.txt\", \"err_msg\")");
  lines.push_back("}");
  return Join(lines, "\r\n");
}

std::string NextScriptPrefix(const std::string& prefix) { return prefix == "  " ? "   " : "  "; }

void WrapperScript::Issue(const std::string& script, const std::string& prefix) {
  decoder_.PutParamText(avsparam::kScript, WrapperText(root_, script, prefix, recordSar_));
}

void WrapperScript::IssueMain() {
  prefix_ = NextScriptPrefix(prefix_);
  Issue(kMainScript, prefix_);
}

void WrapperScript::Prepare(const std::vector<RemoteParam>& setup, int64_t videoDelay,
                            const std::function<void(int64_t)>& deinterlaceState) {
  for (const RemoteParam& p : setup)
    if (p.id != avsparam::kVideoDelay) decoder_.SetParam(p.id, p.value);
  if (deinterlaceState) deinterlaceState(decoder_.GetParam(avsparam::kDeinterlace));
  decoder_.SetParam(avsparam::kVideoDelay, videoDelay);
  Issue(kPrepareScript, "");
}

void WrapperScript::RestorePlainSource(const std::function<void(int)>& wait) {
  decoder_.PutParamText(avsparam::kScript, kPlainSource);
  const int64_t at = decoder_.Position();
  decoder_.Seek(at - 1);
  if (wait) wait(100);
  decoder_.Seek(at);
}

std::optional<std::string> TakeResultFile(FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path)) return std::nullopt;
  std::string bytes;
  fs.ReadFile(path, bytes);  // an unreadable file counts as empty, and is removed all the same
  fs.DeleteFile(path);
  return bytes;
}

AvsErrorKind ClassifyAvsError(const std::string& text) {
  if (text.find(kGpuOutOfMemoryMark) != std::string::npos) return AvsErrorKind::GpuOutOfMemory;
  if (StartsWith(text, "Frame size ")) return AvsErrorKind::FrameSizeNote;
  return AvsErrorKind::ScriptError;
}

void OpenScriptInEditor(ScriptEditor& editor, const std::string& settingsRoot) {
  editor.Open("\"" + settingsRoot + "AVS\\ffdShow.avs" + "\"");
}

}  // namespace zir
