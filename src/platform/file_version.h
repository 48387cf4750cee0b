// The version resource of an executable or library, as the core asks for it.
#pragma once
#include <string>
#include <vector>

namespace zir {

class FileVersionReader {
 public:
  virtual ~FileVersionReader() = default;
  // The four numbers of a file's version resource; empty when it has none.
  virtual std::vector<int> Numbers(const std::string& path) = 0;
};

}  // namespace zir
