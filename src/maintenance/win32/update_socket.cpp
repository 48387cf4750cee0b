/*
 * Drives the update check's TCP connection through window messages. Connect either connects
 * straight to a dotted address or starts an asynchronous name lookup that answers as
 * resolveMessage, after which StartConnect opens a socket that reports connect, read and close as
 * socketMessage. The window passes both messages to OnMessage, which turns them into the
 * UpdateChecker's OnConnect, OnRead, OnClose and OnError and drops notices of lookups or sockets
 * already discarded. A thread timer, reached through a file-level pointer, delivers the time
 * limit. Disconnect cancels the lookup, the timer and the socket together, so each Connect starts
 * clean.
 */
#include "maintenance/win32/update_socket.h"

#include <cstdio>

namespace zir {

namespace {
// The socket whose time limit runs (there is one update socket).
Win32UpdateSocket* timedSocket = nullptr;
}  // namespace

Win32UpdateSocket::Win32UpdateSocket(HWND window, UINT socketMessage, UINT resolveMessage)
    : window_(window), socketMessage_(socketMessage), resolveMessage_(resolveMessage) {}

// WSACleanup is paired only with a WSAStartup that Connect actually performed.
Win32UpdateSocket::~Win32UpdateSocket() {
  Disconnect();
  if (started_) WSACleanup();
}

std::string Win32UpdateSocket::ErrorText(int code) {
  const char* text = nullptr;
  switch (code) {
    case WSAECONNREFUSED: text = "Connection refused"; break;
    case WSAETIMEDOUT: text = "Connection timed out"; break;
    case WSAEHOSTUNREACH: text = "No route to host"; break;
    case WSAENETUNREACH: text = "Network is unreachable"; break;
    case WSAECONNRESET: text = "Connection reset by peer"; break;
    case WSAECONNABORTED: text = "Connection aborted"; break;
    case WSAHOST_NOT_FOUND: text = "Host not found"; break;
    case WSATRY_AGAIN: text = "Host not found, try again"; break;
    case WSANO_DATA: text = "No address for the host name"; break;
    default: text = "Socket error"; break;
  }
  char buf[96];
  // Example: code 10061 gives "Connection refused (10061)"; an unlisted code gives "Socket error
  // (n)".
  std::snprintf(buf, sizeof buf, "%s (%d)", text, code);
  return buf;
}

bool Win32UpdateSocket::Connect(const std::string& host, int port) {
  // Ending any earlier lookup, socket and timer first means a second Connect never leaves an older
  // connection reporting.
  Disconnect();
  if (!started_) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
    started_ = true;
  }
  port_ = port;
  // A dotted IPv4 address needs no lookup; anything else goes to the asynchronous lookup below.
  unsigned long address = inet_addr(host.c_str());
  if (address != INADDR_NONE) return StartConnect(address);
  // A name is looked up without blocking; the answer comes as resolveMessage.
  resolve_ = WSAAsyncGetHostByName(window_, resolveMessage_, host.c_str(), hostBuffer_, sizeof hostBuffer_);
  return resolve_ != nullptr;
}

bool Win32UpdateSocket::StartConnect(unsigned long address) {
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return false;
  // WSAAsyncSelect makes the socket non-blocking, so connect usually answers WSAEWOULDBLOCK and
  // the result arrives later as FD_CONNECT.
  if (WSAAsyncSelect(socket_, window_, socketMessage_, FD_CONNECT | FD_READ | FD_CLOSE) != 0) {
    Disconnect();
    return false;
  }
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<u_short>(port_));
  to.sin_addr.s_addr = address;
  if (connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
    Disconnect();
    return false;
  }
  return true;
}

void Win32UpdateSocket::Send(const std::string& bytes) {
  if (socket_ == INVALID_SOCKET) return;
  size_t sent = 0;
  // The request is a few hundred bytes: a fresh connection's buffer takes it whole.
  while (sent < bytes.size()) {
    // The loop ends early at the first send that returns zero or less.
    int n = send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

std::string Win32UpdateSocket::Receive(size_t max) {
  if (socket_ == INVALID_SOCKET || max == 0) return "";
  u_long waiting = 0;
  // Only what FIONREAD says is waiting is read, at most `max`. Example: 5000 waiting with max 2048
  // reads 2048 bytes.
  if (ioctlsocket(socket_, FIONREAD, &waiting) != 0 || waiting == 0) return "";
  std::string block(waiting < max ? waiting : max, '\0');
  int n = recv(socket_, &block[0], static_cast<int>(block.size()), 0);
  if (n <= 0) return "";
  block.resize(static_cast<size_t>(n));
  return block;
}

void Win32UpdateSocket::StartTimeLimit(int ms) {
  StopTimeLimit();
  // A timer repeats until it is killed, so TimeLimitProc stops it before reporting, which makes
  // the limit fire once.
  timeLimit_ = SetTimer(nullptr, 0, static_cast<UINT>(ms), &TimeLimitProc);
  if (timeLimit_) timedSocket = this;
}

void Win32UpdateSocket::StopTimeLimit() {
  if (!timeLimit_) return;
  KillTimer(nullptr, timeLimit_);
  timeLimit_ = 0;
  if (timedSocket == this) timedSocket = nullptr;
}

void CALLBACK Win32UpdateSocket::TimeLimitProc(HWND, UINT, UINT_PTR id, DWORD) {
  Win32UpdateSocket* self = timedSocket;
  // The callback carries no object; a timer id that does not match the current limit is stale and
  // is simply killed.
  if (!self || self->timeLimit_ != id) {
    KillTimer(nullptr, id);
    return;
  }
  self->StopTimeLimit();
  if (self->check_) self->check_->OnTimeLimit();
  else self->Disconnect();
}

void Win32UpdateSocket::Disconnect() {
  StopTimeLimit();
  if (resolve_) {
    WSACancelAsyncRequest(resolve_);
    resolve_ = nullptr;
  }
  if (socket_ != INVALID_SOCKET) {
    // Notifications are switched off before the socket closes. Messages already queued can still
    // arrive, and OnMessage drops them because the socket handle no longer matches.
    WSAAsyncSelect(socket_, window_, 0, 0);
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
}

void Win32UpdateSocket::Fail(int code) {
  if (check_) check_->OnError(code, ErrorText(code));
  else Disconnect();
}

bool Win32UpdateSocket::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == resolveMessage_) {
    // The lookup handle identifies the request; Disconnect clears resolve_, so the answer to a
    // cancelled lookup matches nothing.
    if (reinterpret_cast<HANDLE>(wParam) != resolve_) return true;  // a cancelled lookup
    resolve_ = nullptr;
    int error = WSAGETASYNCERROR(lParam);
    const hostent* h = reinterpret_cast<const hostent*>(hostBuffer_);
    if (error != 0 || !h->h_addr_list || !h->h_addr_list[0]) {
      Fail(error ? error : WSANO_DATA);
      return true;
    }
    unsigned long address;
    // The first address of the lookup is copied, already in network byte order, as StartConnect
    // expects.
    memcpy(&address, h->h_addr_list[0], sizeof address);
    if (!StartConnect(address)) Fail(WSAGetLastError());
    return true;
  }
  if (msg != socketMessage_) return false;
  // A notice without a check to report to is dropped, as is one for a socket closed since.
  if (static_cast<SOCKET>(wParam) != socket_ || !check_) return true;  // a socket closed since
  int error = WSAGETSELECTERROR(lParam);
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_CONNECT:
      if (error) Fail(error);
      else check_->OnConnect();
      break;
    case FD_READ:
      if (error) Fail(error);
      else check_->OnRead();
      break;
    case FD_CLOSE:
      // What arrived with the close is read before the verdict.
      check_->OnRead();
      // OnRead may already have ended the check and closed the socket; then OnClose is not
      // reported a second time.
      if (socket_ != INVALID_SOCKET) {
        Disconnect();
        check_->OnClose();
      }
      break;
  }
  return true;
}

}  // namespace zir
