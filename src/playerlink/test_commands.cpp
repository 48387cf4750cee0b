/*
 * Turns one test command line into a call on the FfdshowLink and an "ok <value>" or error answer.
 * The verb and up to three more words are read with a stream. Text arguments are cut from the raw
 * line by RestAfter, so their spacing survives. Verbs not handled here, such as ffdversion or
 * hook, get the error answer.
 */
#include "playerlink/test_commands.h"

#include <sstream>

#include "common/text.h"

namespace zir {

namespace {

// The text after the first `skip` words.
std::string RestAfter(const std::string& line, int skip) {
  // For "puttext 7 hello  world" with skip 2, the scan stops at the space after "7" and returns
  // "hello  world". A line that ends with the last skipped word gives "".
  size_t at = 0;
  for (int i = 0; i < skip; ++i) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return "";
    at = line.find(' ', at);
    if (at == std::string::npos) return "";
  }
  return at + 1 <= line.size() ? line.substr(at + 1) : "";
}

bool Int(const std::string& s, int64_t& out) { return TryParseInt(s, out); }

}  // namespace

std::string RunLinkTestCommand(FfdshowLink& link, const std::string& command) {
  std::istringstream in(command);
  std::string verb, a, b, c;
  in >> verb >> a >> b >> c;
  int64_t x = 0, y = 0, z = 0;
  if (verb == "search") {
    const SearchResult r = link.PlayerSearch();
    const CurrentPlayer& p = link.Players().Current();
    const char* what = r == SearchResult::Found ? "found" : r == SearchResult::Refused64 ? "refused64" : "none";
    return "ok " + std::string(what) + " " + std::to_string(link.CurrentWindow()) + " " + std::to_string(p.pid) +
           " " + p.appName;
  }
  if (verb == "probe") return "ok " + std::string(link.SecondPlayerProbe() ? "1" : "0");
  if (verb == "exclusive") {
    link.ExclusiveAviSynth();
    return "ok 1";
  }
  if (verb == "get" && Int(a, x)) return "ok " + std::to_string(link.GetParam(static_cast<int>(x)));
  if (verb == "set" && Int(a, x) && Int(b, y)) {
    link.SetParam(static_cast<int>(x), y);
    return "ok 1";
  }
  if (verb == "puttext" && Int(a, x)) {
    link.PutParamText(static_cast<int>(x), RestAfter(command, 2));
    return "ok 1";
  }
  if (verb == "gettext" && Int(a, x)) return "ok " + link.GetParamText(static_cast<int>(x));
  if (verb == "showtext" && Int(a, x) && Int(b, y) && Int(c, z)) {
    // The text starts after four words: the verb, then X, Y and FRAMES.
    link.ShowText(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), RestAfter(command, 4));
    return "ok 1";
  }
  if (verb == "cleartext") {
    link.ClearText();
    return "ok 1";
  }
  // Only the exact words 0 and 1 are taken; anything else falls through to the error answer.
  if (verb == "text8bit" && (a == "0" || a == "1")) {
    link.SetTextIs8Bit(a == "1");
    return "ok 1";
  }
  if (verb == "filename") return "ok " + link.GetSourceFileName();
  if (verb == "reopen") {
    link.ReopenTrick();
    return "ok 1";
  }
  if (verb == "filterorder") {
    link.FilterOrderSetup();
    return "ok 1";
  }
  if (verb == "priority" && Int(a, x)) {
    link.SetPriorityPlayer(static_cast<int>(x));
    return "ok 1";
  }
  if (verb == "message") return "ok " + std::to_string(link.MessageNumber());
  return "error unknown or malformed command";
}

}  // namespace zir
