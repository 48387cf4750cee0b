// Win32 pieces of ffdshow's set-up: the version resource of a file and starting ffdshow's configuration.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zir {

// The four numbers of a file's version resource; empty when it has none.
std::vector<int> FileVersionNumbers(const std::string& path);
// Starts the command line, waits `waitMs` with `wait` (messages keep flowing), then ends the process.
void RunAndEnd(const std::string& commandLine, int waitMs, const std::function<void(int ms)>& wait);

}  // namespace zir
