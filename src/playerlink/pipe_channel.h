// The client end of a named pipe, non-blocking once open.
#pragma once
#include <string>

namespace zir {

class PipeChannel {
 public:
  virtual ~PipeChannel() = default;
  virtual bool Open(const std::string& name) = 0;
  virtual bool IsOpen() const = 0;
  // Asking the pipe for its state succeeds (the server is still there).
  virtual bool Healthy() = 0;
  // Appends every byte waiting; false when the pipe broke.
  virtual bool ReadAvailable(std::string& out) = 0;
  // One whole record; false when the pipe refused it.
  virtual bool Write(const std::string& record) = 0;
  virtual void Close() = 0;
};

}  // namespace zir
