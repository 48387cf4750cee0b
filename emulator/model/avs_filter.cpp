/*
 * Models an AVS script filter that rebuilds its chain when it is switched on, when its script
 * changes while it is on, and on every seek while it is on. Each build records an event with its
 * fields in the journal. ParseWrapper pulls the root folder and the imported name out of a wrapper
 * script. When no engine is attached, RunWrapper reads and checks that import itself. On failure
 * it writes the error file and falls back to a plain source. on_, script_, chainScript_,
 * lastError_ and builds_ are the state these methods share.
 */
#include "emulator/model/avs_filter.h"

#include <sstream>

#include "common/codepage.h"
#include "common/text.h"
#include "emulator/model/avs_script_check.h"

namespace zir::emu {

namespace {
// The text between the first `open` after `from` and the next `close`; empty when missing.
std::string Between(const std::string& s, const std::string& open, const std::string& close, size_t from = 0) {
  const size_t a = s.find(open, from);
  if (a == std::string::npos) return "";
  const size_t b = s.find(close, a + open.size());
  if (b == std::string::npos) return "";
  return s.substr(a + open.size(), b - a - open.size());
}
}  // namespace

WrapperParts ParseWrapper(const std::string& script) {
  WrapperParts w;
  w.root = Between(script, "global zirpath=\"", "\"");
  w.import = Between(script, "import(zirpath+\"", "\")");
  // Counts as a wrapper only when both quoted values were found and the script contains the Catch
  // block.
  w.isWrapper = !w.root.empty() && !w.import.empty() && script.find("Catch(err_msg)") != std::string::npos;
  w.writesSar = script.find("Logs\\SAR.txt\", \"ffdshow_sar_x\"") != std::string::npos;
  return w;
}

void AvsFilter::Switch(bool on) {
  // Switching to the current state does nothing: no rebuild and no journal entry.
  if (on == on_) return;
  on_ = on;
  if (on_) {
    BuildChain("switched-on");
  } else {
    chainScript_.clear();
    if (engine_) engine_->Stop();
    journal_.Write("event", {{"what", "avs-chain"}, {"reason", "switched-off"}});
  }
}

void AvsFilter::SetScript(const std::string& script) {
  // An identical script never rebuilds. While off, the script is only stored for the next
  // switch-on.
  const bool changed = script != script_;
  script_ = script;
  if (on_ && changed) BuildChain("script-changed");
}

void AvsFilter::OnSeek() {
  if (on_) BuildChain("seek");
}

void AvsFilter::RunWrapper(const WrapperParts& w, Fields& f) {
  const std::string imported = w.root + w.import;
  f.emplace_back("import", imported);
  std::string bytes;
  // Either a missing file or a failed read gives the same Import error.
  if (!fs_->FileExists(imported) || !fs_->ReadFile(imported, bytes)) {
    lastError_ = "Import: couldn't open \"" + imported + "\"";
  } else {
    // The imported script is read as the engine reads it before it runs it.
    const ScriptCheck check = CheckAvsScript(AnsiToUtf8(bytes), imported, *fs_);
    f.emplace_back("check", check.ok ? "ok" : "error");
    f.emplace_back("calls", Join(check.calls, ","));
    if (!check.plugins.empty()) f.emplace_back("plugins", Join(check.plugins, ";"));
    if (!check.ok) lastError_ = check.error;
  }
  // BuildChain cleared lastError_ before calling, so a non-empty value here comes from this build.
  if (!lastError_.empty()) {
    // The Catch block: the plain source with the message, and the message in the error file.
    fs_->WriteFile(w.root + "Logs\\AVSError.txt", lastError_ + "\n");
    chainScript_ = "ffdShow_source()";
    f.emplace_back("result", "error");
    f.emplace_back("error", lastError_);
    return;
  }
  // SAR.txt is written only when the wrapper writes it and a provider is set.
  if (w.writesSar && sar_) {
    const auto [x, y] = sar_();
    fs_->WriteFile(w.root + "Logs\\SAR.txt", std::to_string(x) + ":" + std::to_string(y) + "\n");
    f.emplace_back("sar", std::to_string(x) + ":" + std::to_string(y));
  }
  f.emplace_back("result", "ok");
}

void AvsFilter::BuildChain(const char* reason) {
  // Every build restarts from the stored script and a cleared error, and counts toward builds_
  // even when it fails.
  chainScript_ = script_;
  lastError_.clear();
  ++builds_;
  Fields f{{"what", "avs-chain"}, {"reason", reason}, {"build", std::to_string(builds_)}, {"script", script_}};
  const WrapperParts w = ParseWrapper(script_);
  // An attached engine takes precedence. The wrapper is run locally only without an engine and
  // with a file system.
  if (engine_) {
    if (w.isWrapper) f.emplace_back("import", w.root + w.import);
    lastError_ = engine_->Build(script_, reason, f);
  } else if (w.isWrapper && fs_) {
    RunWrapper(w, f);
  }
  journal_.Write("event", f);
}

}  // namespace zir::emu
