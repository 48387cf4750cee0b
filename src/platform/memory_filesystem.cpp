/*
 * Keeps files and folders in maps keyed by a normalised path, so "C:/Games/" and "c:\games" name
 * the same entry, while each entry keeps a display spelling for listings. One counter stamps every
 * file write and every change in a folder, and Stamp and FolderStamp report it. Read-only marks
 * sit in a set of keys and block writes to a marked file and new files in a marked folder.
 */
#include "platform/memory_filesystem.h"

#include <algorithm>

#include "common/text.h"

namespace zir {

// "C:/Games/" becomes "c:\games"; a lone "\" is left as it is.
std::string MemoryFileSystem::Key(const std::string& path) {
  std::string k = ToLowerUtf8(path);
  std::replace(k.begin(), k.end(), '/', '\\');
  while (k.size() > 1 && k.back() == '\\') k.pop_back();
  return k;
}

// A key is refused when it or its direct parent is marked read-only; marks on folders higher up do
// not count.
bool MemoryFileSystem::Writable(const std::string& key) {
  if (readOnly_.count(key)) return false;
  std::string parent = Key(ParentDir(key));
  return !readOnly_.count(parent);
}

void MemoryFileSystem::Touch(const std::string& path) { folderStamps_[Key(ParentDir(path))] = ++counter_; }

bool MemoryFileSystem::DirExists(const std::string& path) { return dirs_.count(Key(path)) > 0; }
bool MemoryFileSystem::FileExists(const std::string& path) { return files_.count(Key(path)) > 0; }

bool MemoryFileSystem::CreateDir(const std::string& path) {
  std::string k = Key(path);
  if (dirs_.count(k)) return true;
  if (files_.count(k)) return false;
  std::string parent = ParentDir(path);
  // The parent must already exist, unless the path has none or its parent is a drive such as "C:".
  if (!parent.empty() && !(parent.size() == 2 && parent[1] == ':') && !dirs_.count(Key(parent))) return false;
  if (readOnly_.count(Key(parent))) return false;
  std::string display = path;
  while (display.size() > 1 && display.back() == '\\') display.pop_back();
  dirs_[k] = display;
  return true;
}

bool MemoryFileSystem::ReadFile(const std::string& path, std::string& bytes) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return false;
  bytes = it->second.bytes;
  return true;
}

bool MemoryFileSystem::WriteFile(const std::string& path, const std::string& bytes) {
  std::string k = Key(path);
  // A folder at the path also gives "access denied"; a missing parent folder gives "path not
  // found".
  if (!Writable(k) || dirs_.count(k)) {
    lastError_ = "access denied";
    return false;
  }
  std::string parent = ParentDir(path);
  if (!parent.empty() && !dirs_.count(Key(parent))) {
    lastError_ = "path not found";
    return false;
  }
  Entry& e = files_[k];
  // An overwrite keeps the name from the first write, so listings show the original case.
  if (e.name.empty()) e.name = FileNameOf(path);
  e.bytes = bytes;
  e.version = ++counter_;
  Touch(path);
  return true;
}

bool MemoryFileSystem::ReplaceFile(const std::string& path, const std::string& bytes) { return WriteFile(path, bytes); }

bool MemoryFileSystem::AppendFile(const std::string& path, const std::string& bytes) {
  auto it = files_.find(Key(path));
  std::string current = it == files_.end() ? std::string() : it->second.bytes;
  // Appending to a missing file creates it, under WriteFile's checks.
  return WriteFile(path, current + bytes);
}

bool MemoryFileSystem::DeleteFile(const std::string& path) {
  std::string k = Key(path);
  if (!files_.count(k)) return false;
  if (!Writable(k)) return false;
  files_.erase(k);
  Touch(path);
  return true;
}

bool MemoryFileSystem::DeleteTree(const std::string& path) {
  std::string k = Key(path);
  if (!dirs_.count(k)) return false;
  std::string prefix = k + "\\";
  bool ok = true;
  // Read-only files below the folder stay and make the call return false after the others are
  // already gone; folders are removed only when every file could go.
  for (auto it = files_.begin(); it != files_.end();) {
    if (StartsWith(it->first, prefix)) {
      if (readOnly_.count(it->first)) { ok = false; ++it; continue; }
      Touch(it->first);
      it = files_.erase(it);
    } else {
      ++it;
    }
  }
  if (!ok) return false;
  for (auto it = dirs_.begin(); it != dirs_.end();) {
    if (StartsWith(it->first, prefix)) it = dirs_.erase(it);
    else ++it;
  }
  dirs_.erase(k);
  return true;
}

bool MemoryFileSystem::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) return false;
  if (failIfExists && files_.count(Key(to))) return false;
  std::string bytes = it->second.bytes;
  return WriteFile(to, bytes);
}

std::vector<std::string> MemoryFileSystem::ListFiles(const std::string& dir) {
  std::string prefix = Key(dir) + "\\";
  std::vector<std::string> out;
  for (auto& [k, e] : files_)
    if (StartsWith(k, prefix) && k.find('\\', prefix.size()) == std::string::npos) out.push_back(e.name);
  return out;
}

std::vector<std::string> MemoryFileSystem::ListDirs(const std::string& dir) {
  std::string prefix = Key(dir) + "\\";
  std::vector<std::string> out;
  for (auto& [k, display] : dirs_)
    if (StartsWith(k, prefix) && k.find('\\', prefix.size()) == std::string::npos) out.push_back(FileNameOf(display));
  return out;
}

// A missing file gives the default stamp; otherwise the stamp holds its size and the counter value
// of its last write.
FileStamp MemoryFileSystem::Stamp(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return {};
  return {static_cast<int64_t>(it->second.bytes.size()), it->second.version};
}

int64_t MemoryFileSystem::FolderStamp(const std::string& dir) {
  const std::string k = Key(dir);
  if (!dirs_.count(k)) return -1;
  auto it = folderStamps_.find(k);
  // -1 means no such folder; 0 means a folder where no file has changed yet.
  return it == folderStamps_.end() ? 0 : it->second;
}

void MemoryFileSystem::AddDir(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '\\') p.pop_back();
  std::string parent = ParentDir(p);
  // Missing parents are added first by recursion, which stops at a drive root such as "C:".
  if (!parent.empty() && !(parent.size() == 2 && parent[1] == ':') && !dirs_.count(Key(parent))) AddDir(parent);
  dirs_[Key(p)] = p;
}

// Unlike WriteFile, ignores read-only marks and replaces the stored name with this spelling.
void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes) {
  std::string parent = ParentDir(path);
  if (!parent.empty()) AddDir(parent);
  Entry& e = files_[Key(path)];
  e.name = FileNameOf(path);
  e.bytes = bytes;
  e.version = ++counter_;
  Touch(path);
}

bool MemoryFileSystem::IsReadOnly(const std::string& path) {
  const std::string k = Key(path);
  // A folder marked read-only still reports false here, since only files are checked.
  return files_.count(k) > 0 && readOnly_.count(k) > 0;
}

void MemoryFileSystem::SetReadOnly(const std::string& path, bool ro) {
  if (ro) readOnly_.insert(Key(path));
  else readOnly_.erase(Key(path));
}

std::string MemoryFileSystem::Content(const std::string& path) {
  auto it = files_.find(Key(path));
  return it == files_.end() ? std::string() : it->second.bytes;
}

}  // namespace zir
