// The version resource of an executable or library.
#pragma once
#include <string>
#include <vector>

namespace zir {

// The four numbers of a file's version resource; empty when it has none.
std::vector<int> FileVersionNumbers(const std::string& path);

}  // namespace zir
