#include "playerlink/engine_link.h"

namespace zir {

// Bytes read per poll at most: a stalled manager must not swallow an endless stream in one tick.
constexpr size_t kMaxReadPerPoll = 64 * 1024;

void EngineLink::Lost(const char* why) {
  channel_.Close();
  reader_.Reset();  // a record cut off by the lost server is never completed
  // A server that accepts and drops at once would otherwise log two lines a tick.
  if (connected_) log_.Repeated("pipe lost", std::string("PipePoll: ") + why);
  connected_ = false;
}

void EngineLink::Poll() {
  // Timer2 polls all along; a connected pipe needs nothing here (its switches went with the connection,
  // and the reads of every Timer3 tick and each write find a broken pipe).
  if (connected_ && channel_.IsOpen()) return;
  if (channel_.IsOpen() && !channel_.Healthy()) Lost("the engine's pipe is gone");
  if (!channel_.IsOpen() && channel_.Open(kEnginePipeName)) {
    everOpened_ = true;
    pump_.PumpedWait(10);
  }
  const bool was = connected_;
  connected_ = channel_.IsOpen() && channel_.Healthy();
  if (connected_ && !was) log_.Repeated("pipe connected", "PipePoll: connected to the engine");
  if (!everOpened_ || !connected_ || polling_) return;
  // The engine forgets its switches when it restarts: give them again.
  polling_ = true;
  if (!liveCrop_.empty()) Send(pipecmd::kManualCrop, liveCrop_);
  if (firstSwitch_) Send(pipecmd::kSwitch, {1});
  if (files_.Settings().ReadBool("main", "EnableHWZuvadavovad", false)) Send(pipecmd::kHardwareLight, {1});
  polling_ = false;
}

EngineReports EngineLink::ReadReports() {
  EngineReports out;
  if (!channel_.IsOpen()) return out;
  std::string bytes;
  if (!channel_.ReadAvailable(bytes)) {
    Lost("the engine's pipe broke while reading");
    Poll();
    return out;
  }
  if (bytes.size() > kMaxReadPerPoll) {
    log_.Repeated("pipe overflow", "PipeRead: " + std::to_string(bytes.size()) + " bytes at once, the oldest dropped");
    bytes.erase(0, bytes.size() - kMaxReadPerPoll);
    reader_.Reset();
  }
  PipeReports r;
  reader_.Feed(bytes, r);
  if (r.skippedBytes > 0)
    log_.Repeated("pipe garbage", "PipeRead: " + std::to_string(r.skippedBytes) + " bytes of no known record skipped");
  out.frames = std::move(r.frames);
  out.crops = std::move(r.crops);
  return out;
}

void EngineLink::Send(uint8_t command, const std::vector<int32_t>& args) {
  if (!channel_.IsOpen()) return;
  if (!channel_.Healthy()) {
    Lost("the engine's pipe is gone");
    if (!polling_) Poll();
    return;
  }
  // The written count is not trusted (Wine reports 0 for records the server did receive): only a refused
  // write counts as nothing written.
  if (!channel_.Write(PipeRecord(command, args))) {
    Lost("a record could not be written");
    if (!polling_) Poll();
    return;
  }
  writes_.RecordWritten();
}

}  // namespace zir
