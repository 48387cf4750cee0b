/*
 * String helpers for backslash paths that also accept '/' as a separator and never touch the disk.
 */
#include "common/filesystem.h"

namespace zir {

std::string WithSlash(const std::string& dir) {
  // An empty folder stays empty rather than becoming a root "\".
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir;
  return dir + "\\";
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return WithSlash(dir) + name;
}

// Trailing separators are dropped first, one character always kept: "C:\dir\" gives "C:", and
// "C:\" gives "" once no separator is left.
std::string ParentDir(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  size_t pos = p.find_last_of("\\/");
  if (pos == std::string::npos) return "";
  return p.substr(0, pos);
}

std::string FileNameOf(const std::string& path) {
  size_t pos = path.find_last_of("\\/");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// The dot is looked for only in the file name, and the last one counts: "x.tar.gz" gives ".gz".
std::string ExtensionOf(const std::string& path) {
  std::string name = FileNameOf(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? "" : name.substr(dot);
}

std::string BaseNameOf(const std::string& path) {
  std::string name = FileNameOf(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace zir
