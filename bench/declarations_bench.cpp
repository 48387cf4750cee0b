// Reading declaration files must stay linear in their size: a damaged or hostile method file of many
// megabytes may cost time in proportion, never more (about 1 s per 100 MB is the budget).
//
//   declarations_bench [MB ...]     (default: 1 8 32 100)
//
// For each size it builds a method file of that many megabytes (a header of method values, "---", then
// parameters with value lists, hints and interface tags; and a second file that is one single line) and
// times each step that start-up and the profile windows run over such a file: the text conversion, the
// declaration table, the rows of the parameter list, and the profile check that refuses the file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/log.h"
#include "common/codepage.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "profiles/declarations.h"
#include "profiles/profile_store.h"

namespace zir {
namespace {

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

std::string MethodFile(size_t bytes) {
  std::string s;
  s.reserve(bytes + 256);
  for (int i = 0; i < 50; ++i) s += "Big_" + std::to_string(i) + ";" + Utf8ToAnsi("Метод ") + std::to_string(i) + "\r\n";
  s += "---\r\n";
  for (int p = 0; s.size() < bytes; ++p) {
    s += "ExKey" + std::to_string(p) + "#1#2;" + Utf8ToAnsi("Параметр ") + std::to_string(p) + " // hint\r\n";
    for (int v = 0; v < 8; ++v) s += "-" + std::to_string(v) + ";" + std::to_string(v) + (v == 3 ? ";default" : "") + "\r\n";
  }
  return s;
}

template <typename F>
double Time(F&& f) {
  const double start = CpuMs();
  f();
  return CpuMs() - start;
}

void Run(size_t megabytes, bool oneLine) {
  std::string bytes = MethodFile(megabytes << 20);
  if (oneLine) bytes = ReplaceAll(bytes, "\r\n", " ");
  std::string text;
  std::vector<Parametr> table;
  size_t rows = 0;
  const double convert = Time([&] { text = TextFileToUtf8(bytes); });
  const double declare = Time([&] { LoadDeclarations(text, false, table); });
  const double parse = Time([&] {
    for (const std::string& line : SplitLines(text)) rows += ParseDeclarationLine(line, 1).shown;
  });

  MemoryFileSystem fs;
  fs.AddFile("C:\\ZIR\\ProfileCfg\\Big", bytes);
  fs.AddFile("C:\\ZIR\\ProfileCfgAll\\MVAll", "ExCommon;Common\r\n-1;one;default\r\n");
  fs.AddFile("C:\\Data\\Profiles\\1280x720@25", "[main]\r\nExMethod=Big_1\r\nExKey1=3\r\n");
  ManualClock clock;
  Log log(fs, clock);
  const double check = Time([&] {
    ValidateProfile(fs, &log, "C:\\ZIR\\ProfileCfg\\", "C:\\ZIR\\ProfileCfgAll\\MVAll",
                    "C:\\Data\\Profiles\\1280x720@25");
  });
  const double total = convert + declare + parse;
  std::printf("%4zu MB %-9s convert %8.1f ms  declarations %8.1f ms (%zu)  rows %8.1f ms  "
              "= %6.0f ms/100 MB   profile check %6.1f ms\n",
              megabytes, oneLine ? "one line" : "lines", convert, declare, table.size(), parse,
              total * 100.0 / static_cast<double>(megabytes), check);
}

}  // namespace
}  // namespace zir

int main(int argc, char** argv) {
  zir::SetAnsiCodePage(1251);
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<size_t>(std::max(1, std::atoi(argv[i]))));
  if (sizes.empty()) sizes = {1, 8, 32, 100};
  for (size_t mb : sizes) {
    zir::Run(mb, false);
    zir::Run(mb, true);
  }
  return 0;
}
