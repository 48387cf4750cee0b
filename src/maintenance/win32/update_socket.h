// SocketForUpdate: the update check's socket, asynchronous on the main window (Winsock 1.1 notifications
// through WSAAsyncSelect), so the GUI thread never waits on the network.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "maintenance/update_checker.h"

namespace zir {

class Win32UpdateSocket : public UpdateSocket {
 public:
  // `socketMessage` and `resolveMessage` are two private window messages of `window`.
  Win32UpdateSocket(HWND window, UINT socketMessage, UINT resolveMessage);
  ~Win32UpdateSocket() override;
  void SetCheck(UpdateChecker* check) { check_ = check; }

  bool Connect(const std::string& host, int port) override;
  void Send(const std::string& bytes) override;
  std::string Receive(size_t max) override;
  void Disconnect() override;
  bool Connected() const override { return socket_ != INVALID_SOCKET; }
  void StartTimeLimit(int ms) override;

  // The window's handler for the two messages; false for any other message.
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // "Connection refused (10061)".
  static std::string ErrorText(int code);

 private:
  bool StartConnect(unsigned long address);
  void Fail(int code);
  void StopTimeLimit();
  // A thread timer: it needs no window, so Form1's timer messages stay the watcher's.
  static void CALLBACK TimeLimitProc(HWND, UINT, UINT_PTR id, DWORD);

  HWND window_;
  UINT socketMessage_, resolveMessage_;
  UpdateChecker* check_ = nullptr;
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  HANDLE resolve_ = nullptr;
  UINT_PTR timeLimit_ = 0;
  int port_ = 80;
  char hostBuffer_[MAXGETHOSTSTRUCT] = {};
};

}  // namespace zir
