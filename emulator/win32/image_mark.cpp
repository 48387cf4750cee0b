/*
 * Patches the machine type in the running executable's own header. It moves the image to
 * "<path>.running-<pid>" and writes the patched copy as a new file at the old path. Restore
 * deletes that copy and moves the original back. The two paths it keeps hold the undo: an empty
 * aside_ means there is nothing to restore, so further calls do nothing.
 */
#include "emulator/win32/image_mark.h"

#include <windows.h>

#include "emulator/model/pe_image.h"
#include "platform/win32/win32_text.h"

namespace zir::emu {

namespace {
bool ReadAll(const std::wstring& path, std::string& bytes) {
  // Shares write and delete access, so the file can be read even while others hold it open; an
  // empty file reads as success.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(h, nullptr);
  bytes.assign(size, '\0');
  DWORD got = 0;
  const bool ok = size == 0 || (::ReadFile(h, &bytes[0], size, &got, nullptr) && got == size);
  CloseHandle(h);
  return ok;
}

bool WriteNew(const std::wstring& path, const std::string& bytes) {
  // CREATE_NEW fails if the path exists, so the copy can only be written once the original has
  // moved away.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(h);
  return ok;
}
}  // namespace

bool ImageMark::MarkX64() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  // A result that fills the buffer means a truncated path.
  if (n == 0 || n >= MAX_PATH * 2) return false;
  const std::wstring path(buf, n);
  // For example, C:\t\ffdemu.exe in process 1234 is moved to C:\t\ffdemu.exe.running-1234.
  const std::wstring aside = path + L".running-" + std::to_wstring(GetCurrentProcessId());
  std::string image;
  PeMarks marks;
  bool ok = ReadAll(path, image) && ReadPeMarks(image, marks);
  if (ok) {
    marks.machine = kMachineAmd64;
    // Without flags, MoveFileExW fails if the aside name already exists.
    ok = WritePeMarks(image, marks) && MoveFileExW(path.c_str(), aside.c_str(), 0);
    if (ok) {
      path_ = path;
      aside_ = aside;
      ok = WriteNew(path, image);
      // A failed write undoes the move, so the original is at its path again.
      if (!ok) Restore();
    }
  }
  journal_.Write("event", {{"what", "image-mark"}, {"machine", "0x8664"}, {"file", Narrow(path)},
                           {"result", ok ? "marked" : "failed: " + LastErrorText()}});
  return ok;
}

void ImageMark::Restore() {
  if (aside_.empty()) return;
  DeleteFileW(path_.c_str());
  const bool ok = MoveFileExW(aside_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  journal_.Write("event", {{"what", "image-mark"}, {"result", ok ? "restored" : "restore-failed"}});
  aside_.clear();
}

}  // namespace zir::emu
