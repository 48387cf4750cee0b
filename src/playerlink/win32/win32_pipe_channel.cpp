#include "playerlink/win32/win32_pipe_channel.h"

namespace zir {

bool Win32PipeChannel::Open(const std::string& name) {
  Close();
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Byte reads take every waiting record in one call (the reader joins records across reads); message
  // reads, where byte reads are refused, take one record a call.
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  byteReads_ = SetNamedPipeHandleState(h, &mode, nullptr, nullptr) != 0;
  if (!byteReads_) {
    mode = PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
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
  // No peek first: a non-blocking read says as much (no data, or a broken pipe), and each call is a round
  // trip to the system that runs many times a second.
  char buffer[2048];
  while (true) {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_DATA) return true;  // nothing (more) waits
      if (error != ERROR_MORE_DATA) return false;
    }
    out.append(buffer, got);
    // A byte read that did not fill the buffer took all there was; message reads go on to the empty pipe.
    if (got == 0 || (byteReads_ && got < sizeof buffer)) return true;
    if (out.size() > (1u << 20)) return true;  // the caller bounds what it keeps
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
