/*
 * The Clock backed by Windows local time and the performance counter.
 */
#pragma once
#include "platform/clock.h"

namespace zir {

class Win32Clock : public Clock {
 public:
  int64_t LocalMs() override;
  int64_t MonotonicMs() override;
};

}  // namespace zir
