// A message-only window that takes the WM_COPYDATA answers sent back to the robot (ffdshow's text
// replies, the emulator's control answers). They arrive while the robot waits in its own SendMessage.
#pragma once
#include <windows.h>

#include <string>

namespace zir::robot {

class Receiver {
 public:
  Receiver();
  ~Receiver();
  HWND Handle() const { return hwnd_; }
  void Clear() { received_ = false; bytes_.clear(); }
  bool Received() const { return received_; }
  const std::string& Bytes() const { return bytes_; }
  ULONG_PTR Record() const { return record_; }
  // The bytes read as a zero-terminated UTF-16 string, in UTF-8.
  std::string Utf16Text() const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  bool received_ = false;
  ULONG_PTR record_ = 0;
  std::string bytes_;
};

}  // namespace zir::robot
