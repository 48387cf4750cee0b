#include "emulator/win32/copydata_replies.h"

namespace zir::emu {

bool SendCopyData(HWND to, HWND from, ULONG_PTR record, const void* data, DWORD bytes) {
  if (!to || !IsWindow(to)) return false;
  COPYDATASTRUCT cds{};
  cds.dwData = record;
  cds.cbData = bytes;
  cds.lpData = const_cast<void*>(data);
  DWORD_PTR result = 0;
  // The asker normally waits inside its own SendMessage and takes this at once; the time-out only keeps
  // a vanished or hung asker from freezing the player.
  return SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds),
                             SMTO_NORMAL, 5000, &result) != 0;
}

bool CopyDataReplies::SendText(uint64_t toWindow, uint32_t record, const std::u16string& text) {
  std::u16string z = text;
  z.push_back(u'\0');
  return SendCopyData(reinterpret_cast<HWND>(static_cast<uintptr_t>(toWindow)), from_, record, z.data(),
                      static_cast<DWORD>(z.size() * sizeof(char16_t)));
}

bool CopyDataReplies::SendBytes(uint64_t toWindow, uint32_t record, const std::string& bytes) {
  return SendCopyData(reinterpret_cast<HWND>(static_cast<uintptr_t>(toWindow)), from_, record, bytes.data(),
                      static_cast<DWORD>(bytes.size()));
}

}  // namespace zir::emu
