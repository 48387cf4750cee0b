// Replies of the remote window: a WM_COPYDATA with a zero-terminated UTF-16 text to the window that
// asked, sent while that window's own SendMessage to us is still waiting.
#pragma once
#include <windows.h>

#include "emulator/model/decoder.h"

namespace zir::emu {

class CopyDataReplies : public ReplySink {
 public:
  void SetFrom(HWND from) { from_ = from; }
  bool SendText(uint64_t toWindow, uint32_t record, const std::u16string& text) override;
  bool SendBytes(uint64_t toWindow, uint32_t record, const std::string& bytes) override;

 private:
  HWND from_ = nullptr;
};

// Sends bytes as WM_COPYDATA; false when the window is gone or does not answer within the time-out.
bool SendCopyData(HWND to, HWND from, ULONG_PTR record, const void* data, DWORD bytes);

}  // namespace zir::emu
