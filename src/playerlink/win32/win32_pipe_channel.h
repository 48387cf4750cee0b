// The client end of a named pipe under Windows: opened as an existing file, switched to byte reads and
// PIPE_NOWAIT so a stalled server never blocks the GUI thread.
#pragma once
#include <windows.h>

#include "playerlink/pipe_channel.h"

namespace zir {

class Win32PipeChannel : public PipeChannel {
 public:
  ~Win32PipeChannel() override { Close(); }
  bool Open(const std::string& name) override;
  bool IsOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
  bool Healthy() override;
  bool ReadAvailable(std::string& out) override;
  bool Write(const std::string& record) override;
  void Close() override;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool byteReads_ = true;
};

}  // namespace zir
