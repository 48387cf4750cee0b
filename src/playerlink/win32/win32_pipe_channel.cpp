#include "playerlink/win32/win32_pipe_channel.h"

namespace zir {

bool Win32PipeChannel::Open(const std::string& name) {
  Close();
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Message reads keep each record whole; where the server writes bytes, the reader joins them again.
  DWORD mode = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(h, &mode, nullptr, nullptr)) {
    mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(h, &mode, nullptr, nullptr)) {
      CloseHandle(h);
      return false;
    }
  }
  handle_ = h;
  return true;
}

bool Win32PipeChannel::Healthy() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  DWORD state = 0;
  return GetNamedPipeHandleStateA(handle_, &state, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

bool Win32PipeChannel::ReadAvailable(std::string& out) {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  char buffer[2048];
  while (true) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) return true;
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) && GetLastError() != ERROR_MORE_DATA) {
      return GetLastError() == ERROR_NO_DATA;
    }
    out.append(buffer, got);
    if (got == 0 || out.size() > (1u << 20)) return true;  // the caller bounds what it keeps
  }
}

bool Win32PipeChannel::Write(const std::string& record) {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The count a non-blocking write reports is unreliable under Wine; success of the call is what counts.
  return WriteFile(handle_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) != 0;
}

void Win32PipeChannel::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace zir
