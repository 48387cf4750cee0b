// The version resource of an executable or library.
#pragma once
#include <string>
#include <vector>

#include "platform/file_version.h"

namespace zir {

// The four numbers of a file's version resource; empty when it has none.
std::vector<int> FileVersionNumbers(const std::string& path);

// The product name of a file's version resource, in the first language of its translation table; empty
// when it has none.
std::string FileProductName(const std::string& path);

class Win32FileVersionReader : public FileVersionReader {
 public:
  std::vector<int> Numbers(const std::string& path) override { return FileVersionNumbers(path); }
};

}  // namespace zir
