// The manager's side of the ffdshow remote protocol, as a test tool needs it: find a remote window, send
// it the remote message and the copy-data records, and read the text answers.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "tools/robot/receiver.h"

namespace zir::robot {

class RemoteClient {
 public:
  // messageNumber 0: the number the decoder's registry values select (as ffdshow reads them).
  RemoteClient(HWND remote, UINT messageNumber, Receiver& receiver);
  UINT MessageNumber() const { return message_; }

  std::optional<LRESULT> Code(WPARAM code, LPARAM arg);
  std::optional<LRESULT> GetParam(int id) { return Code(3, id); }
  bool SetParam(int id, LPARAM value);
  // Without `ansi` the text goes as UTF-16 (with the extra zero byte the manager adds), else as bytes
  // of the system code page.
  bool PutParamText(int id, const std::string& text, bool ansi);
  std::optional<std::string> GetParamText(int id);
  std::optional<std::string> SourceFileName();

 private:
  bool SendCopy(ULONG_PTR record, const std::string& bytes, LRESULT* result);

  HWND remote_;
  UINT message_;
  Receiver& receiver_;
};

UINT DecoderMessageNumber();

}  // namespace zir::robot
