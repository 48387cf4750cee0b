// The message router of the main form (Form1): the messages other subsystems answer reach the handler in
// their slot. Copy data (ffdshow's replies, the test channel), the three timers, and the slots the tray
// icon, the hot keys, the power messages, the engine's pipe and the update socket take. A slot without a
// handler leaves its message to the window's default handling.
#pragma once
#include <windows.h>

#include <array>

namespace zir {

// The tray icon's, the pipe's and the update socket's own notification messages.
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kPipeMessage = WM_APP + 2;
constexpr UINT kSocketMessage = WM_APP + 3;
// The update server's name looked up: also the socket's.
constexpr UINT kSocketResolveMessage = WM_APP + 4;

class WindowMessageHandler {
 public:
  virtual ~WindowMessageHandler() = default;
  // True when the message was handled; `result` is then the window procedure's answer.
  virtual bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) = 0;
};

enum class MessageSlot { CopyData, Timer, Tray, HotKey, Power, Display, Pipe, Socket, Count };

class MessageRouter {
 public:
  void Attach(MessageSlot slot, WindowMessageHandler& handler) { slots_[Index(slot)] = &handler; }
  // A registered message (its number known only at run time) joins a slot.
  void AlsoRoute(UINT msg, MessageSlot slot) {
    extraMsg_ = msg;
    extraSlot_ = slot;
  }
  // The slot a message belongs to; Count for none.
  static MessageSlot SlotOf(UINT msg);
  bool Route(UINT msg, WPARAM w, LPARAM l, LRESULT& result);

 private:
  static size_t Index(MessageSlot s) { return static_cast<size_t>(s); }
  UINT extraMsg_ = 0;
  MessageSlot extraSlot_ = MessageSlot::Count;
  std::array<WindowMessageHandler*, static_cast<size_t>(MessageSlot::Count)> slots_{};
};

}  // namespace zir
