/*
 * Builds and sends the AviSynth wrapper texts, and handles the files the scripts leave behind.
 * WrapperScript writes the text to the decoder's script parameter. IssueMain alternates the prefix
 * so that each main wrapper differs from the last. Prepare sends the setup parameters first and
 * the video delay only after reading de-interlace. The free functions take a result file once,
 * decide when the result folder needs a look, and classify an error text.
 */
#include "filterchain/wrapper_script.h"

#include "common/text.h"

namespace zir {

std::string WrapperText(const std::string& settingsRoot, const std::string& script, const std::string& prefix,
                        bool recordSar) {
  // The prefix takes the first line, so only that line changes between wrappers.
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
  // Join puts CR LF only between lines, so there is none after the closing brace.
  return Join(lines, "\r\n");
}

// For example, an empty prefix becomes two blanks, two blanks become three, and three become two.
std::string NextScriptPrefix(const std::string& prefix) { return prefix == "  " ? "   " : "  "; }

void WrapperScript::Issue(const std::string& script, const std::string& prefix) {
  decoder_.PutParamText(ffparam::kAvsScript, WrapperText(root_, script, prefix, recordSar_));
}

void WrapperScript::IssueMain() {
  // The prefix is advanced before issuing, so the first main wrapper starts with two blanks.
  prefix_ = NextScriptPrefix(prefix_);
  Issue(kMainScript, prefix_);
}

int64_t WrapperScript::Prepare(const std::vector<RemoteParam>& setup, int64_t videoDelay) {
  for (const RemoteParam& p : setup)
    if (p.id != ffparam::kVideoDelay) decoder_.SetParam(p.id, p.value);
  const int64_t deinterlace = decoder_.GetParam(ffparam::kDeinterlace);
  decoder_.SetParam(ffparam::kVideoDelay, videoDelay);
  // The preparation wrapper uses an empty prefix and leaves `prefix_` alone, so the alternation of
  // the main wrapper continues unchanged.
  Issue(kPrepareScript, "");
  return deinterlace;
}

std::optional<std::string> TakeResultFile(FileSystem& fs, const std::string& path) {
  // A missing file gives no value. An existing empty file gives an empty string.
  if (!fs.FileExists(path)) return std::nullopt;
  std::string bytes;
  fs.ReadFile(path, bytes);  // an unreadable file counts as empty, and is removed all the same
  fs.DeleteFile(path);
  return bytes;
}

bool ResultFolderWatch::LookNow(const std::string& folder, int64_t nowMs) {
  const int64_t stamp = fs_.FolderStamp(folder);
  // A time earlier than the last look does not count as recent. If the clock goes back, a full
  // look is forced.
  const bool recent = nowMs >= lookedMs_ && nowMs - lookedMs_ < kFullLookMs;
  // The look is skipped only when there has been an earlier look at the same folder, with the same
  // stamp, less than 1000 ms ago.
  if (looked_ && folder == folder_ && stamp == stamp_ && recent) return false;
  looked_ = true;
  folder_ = folder;
  stamp_ = stamp;
  lookedMs_ = nowMs;
  return true;
}

AvsErrorKind ClassifyAvsError(const std::string& text) {
  // The GPU mark is checked first. A text that begins with "Frame size" but also contains the mark
  // counts as running out of GPU memory.
  if (text.find(kGpuOutOfMemoryMark) != std::string::npos) return AvsErrorKind::GpuOutOfMemory;
  if (StartsWith(text, "Frame size ")) return AvsErrorKind::FrameSizeNote;
  return AvsErrorKind::ScriptError;
}

void OpenScriptInEditor(ScriptEditor& editor, const std::string& settingsRoot) {
  // The path is quoted so that a root with spaces reaches the editor as one argument.
  editor.Open("\"" + settingsRoot + "AVS\\ffdShow.avs" + "\"");
}

}  // namespace zir
