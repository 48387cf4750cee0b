// The manager's end of the interpolation engine's pipe.
#pragma once
#include <functional>
#include <string>

#include "app/log.h"
#include "app/settings.h"
#include "common/null_port.h"
#include "platform/message_pump.h"
#include "playerlink/engine_pipe.h"
#include "playerlink/pipe_channel.h"
#include "playerlink/pipe_record.h"

namespace zir {

class EngineLink : public EnginePipe {
 public:
  EngineLink(PipeChannel& channel, SettingsFiles& files, MessagePump& pump, Log& log,
             EngineWrites& writes = *NullPort<NullEngineWrites>())
      : channel_(channel), files_(files), pump_(pump), log_(log), writes_(writes) {}

  void Poll() override;
  EngineReports ReadReports() override;
  void Send(uint8_t command, const std::vector<int32_t>& args) override;
  bool Connected() const override { return connected_; }

  // The engine's first kept switch (sent as command 5 while it is set).
  void SetFirstSwitch(bool on) { firstSwitch_ = on; }
  // The manual crop window's live preview (command 1's arguments; empty when the live mode is off): a
  // restarted engine gets it again with the switches.
  void KeepManualCrop(const std::vector<int32_t>& args) { liveCrop_ = args; }

 private:
  void Lost(const char* why);

  PipeChannel& channel_;
  SettingsFiles& files_;
  MessagePump& pump_;
  Log& log_;
  EngineWrites& writes_;
  PipeRecordReader reader_;
  bool everOpened_ = false, connected_ = false, firstSwitch_ = false;
  std::vector<int32_t> liveCrop_;
  bool polling_ = false;  // a failed resend inside Poll does not poll again
};

}  // namespace zir
