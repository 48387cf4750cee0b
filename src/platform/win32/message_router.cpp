/*
 * Maps each fixed message number to its slot, and Route hands the message to that slot's handler.
 * The one run-time message set by AlsoRoute is checked first, and 0 there means there is none.
 */
#include "platform/win32/message_router.h"

namespace zir {

MessageSlot MessageRouter::SlotOf(UINT msg) {
  switch (msg) {
    case WM_COPYDATA: return MessageSlot::CopyData;
    case WM_TIMER: return MessageSlot::Timer;
    case kTrayMessage: return MessageSlot::Tray;
    case WM_HOTKEY: return MessageSlot::HotKey;
    case WM_POWERBROADCAST: return MessageSlot::Power;
    case WM_DISPLAYCHANGE:
    case WM_EXITSIZEMOVE: return MessageSlot::Display;
    case kPipeMessage: return MessageSlot::Pipe;
    case kSocketMessage:
    case kSocketResolveMessage: return MessageSlot::Socket;
  }
  return MessageSlot::Count;
}

bool MessageRouter::Route(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  const MessageSlot slot = (extraMsg_ && msg == extraMsg_) ? extraSlot_ : SlotOf(msg);
  if (slot == MessageSlot::Count) return false;
  WindowMessageHandler* h = slots_[Index(slot)];
  // False when the slot has no handler or the handler declines, which leaves the message to
  // default handling.
  return h && h->OnMessage(msg, w, l, result);
}

}  // namespace zir
