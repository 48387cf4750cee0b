/*
 * Implements FileSystem over the wide Win32 file calls, converting every path with Wide. Directory
 * listings come back sorted case-insensitively. ReplaceFile writes a temp file beside the target
 * and moves it over the target. Only ReplaceFile records a reason for LastErrorText; the other
 * methods just return false.
 */
#include "platform/win32/win32_filesystem.h"

#include <windows.h>

#include <algorithm>

#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
std::wstring NoSlash(const std::string& path) {
  std::string p = path;
  while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return Wide(p);
}

bool WriteAll(HANDLE h, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Writes in pieces of at most 1 MiB; a call that writes nothing counts as a failure, so the
    // loop cannot spin.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20)), written = 0;
    if (!::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

std::vector<std::string> List(const std::string& dir, bool wantDirs) {
  std::vector<std::string> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(Wide(WithSlash(dir) + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    if (isDir == wantDirs) out.push_back(Narrow(name));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  // Sorting in case-insensitive order makes a listing look the same whatever order the file system
  // returns.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return ToLowerUtf8(a) < ToLowerUtf8(b);
  });
  return out;
}
}  // namespace

bool Win32FileSystem::DirExists(const std::string& path) {
  // Trailing separators are dropped first, so a directory path that ends in a backslash is
  // accepted.
  DWORD a = GetFileAttributesW(NoSlash(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::FileExists(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::CreateDir(const std::string& path) {
  if (CreateDirectoryW(NoSlash(path).c_str(), nullptr)) return true;
  // A directory that already exists counts as success. CreateDirectoryW makes only one level, so a
  // missing parent makes this fail.
  return DirExists(path);
}

bool Win32FileSystem::ReadFile(const std::string& path, std::string& bytes) {
  // Shares write and delete access, so a file that another process has open for writing can still
  // be read.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (1LL << 30);  // nothing the manager reads is that big
  if (ok) {
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      // A read that returns nothing before the expected size ends with false; bytes then keeps
      // what was read.
      ok = ::ReadFile(h, &bytes[done], static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20)), &got,
                      nullptr) && got > 0;
      done += got;
    }
    bytes.resize(done);
  }
  CloseHandle(h);
  return ok;
}

bool Win32FileSystem::WriteFile(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file; a missing folder makes the call fail, since folders
  // are never created here.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(h, bytes);
  CloseHandle(h);
  return ok;
}

bool Win32FileSystem::IsReadOnly(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_READONLY);
}

bool Win32FileSystem::ReplaceFile(const std::string& path, const std::string& bytes) {
  // Windows refuses to move a file over a read-only one; Wine replaces it. The attribute is the user's
  // wish to keep the file, so it is refused here on both.
  if (IsReadOnly(path)) {
    SetLastError(ERROR_FILE_READ_ONLY);
    return Failed();
  }
  // The temp file sits beside the target, so the final move stays on one volume.
  std::string temp = path + ".zirtmp";
  if (!WriteFile(temp, bytes)) {
    // The reason is taken before DeleteFileW, which could change the thread's last error.
    const bool failed = Failed();
    DeleteFileW(Wide(temp).c_str());
    return failed;
  }
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  if (MoveFileExW(Wide(temp).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const bool failed = Failed();
  DeleteFileW(Wide(temp).c_str());
  return failed;
}

bool Win32FileSystem::Failed() {
  // Always returns false, so callers can fail in one statement.
  lastError_ = zir::LastErrorText();
  return false;
}

bool Win32FileSystem::AppendFile(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // OPEN_ALWAYS creates the file when it is missing; the pointer is moved to the end before
  // writing.
  SetFilePointer(h, 0, nullptr, FILE_END);
  bool ok = WriteAll(h, bytes);
  CloseHandle(h);
  return ok;
}

bool Win32FileSystem::DeleteFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != FALSE; }

bool Win32FileSystem::DeleteTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(NoSlash(path).c_str());
  // Missing paths and plain files are refused.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A junction or a folder link is removed itself; what it points to lies outside the tree and stays.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(NoSlash(path).c_str()) != FALSE;
  for (const std::string& f : List(path, false)) {
    std::wstring p = Wide(JoinPath(path, f));
    // The attribute is cleared first so a read-only file can be deleted. A file that still fails
    // to delete is left behind, and the final RemoveDirectoryW then fails.
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(p.c_str());
  }
  // Subfolders are handled after the files, each emptied and removed by the same rules.
  for (const std::string& d : List(path, true)) DeleteTree(JoinPath(path, d));
  return RemoveDirectoryW(NoSlash(path).c_str()) != FALSE;
}

bool Win32FileSystem::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

std::vector<std::string> Win32FileSystem::ListFiles(const std::string& dir) { return List(dir, false); }
std::vector<std::string> Win32FileSystem::ListDirs(const std::string& dir) { return List(dir, true); }

int64_t Win32FileSystem::FolderStamp(const std::string& dir) {
  // A folder's last-write time moves when an entry is created, removed or renamed in it.
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(Wide(dir).c_str(), GetFileExInfoStandard, &d)) return -1;
  if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  // A missing path or a file gives -1; otherwise the result is the FILETIME in 100-nanosecond
  // units, with its high and low halves joined into one number.
  return static_cast<int64_t>((static_cast<uint64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) |
                              d.ftLastWriteTime.dwLowDateTime);
}

FileStamp Win32FileSystem::Stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  // A missing path or a directory gives the default FileStamp.
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &d)) return {};
  if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {};
  FileStamp s;
  s.size = (static_cast<int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  s.modified = (static_cast<int64_t>(d.ftLastWriteTime.dwHighDateTime) << 32) | d.ftLastWriteTime.dwLowDateTime;
  return s;
}

}  // namespace zir
