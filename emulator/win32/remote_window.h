// ffdshow's remote-control window: hidden, top-level, of class "ffdshow_remote_class". It exists only
// while the decoder's `isRemote` switch is on; its message number is chosen when it is created.
#pragma once
#include <windows.h>

#include "emulator/model/decoder.h"
#include "emulator/win32/copydata_replies.h"

namespace zir::emu {

class RemoteWindow {
 public:
  RemoteWindow(HINSTANCE instance, Decoder& decoder, CopyDataReplies& replies, Journal& journal);
  ~RemoteWindow();
  bool Create(UINT messageNumber, bool userMessage);
  void Destroy();
  HWND Handle() const { return hwnd_; }
  UINT MessageNumber() const { return message_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

  HINSTANCE instance_;
  Decoder& decoder_;
  CopyDataReplies& replies_;
  Journal& journal_;
  HWND hwnd_ = nullptr;
  UINT message_ = 0;
};

}  // namespace zir::emu
