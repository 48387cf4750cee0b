// The shared do-nothing instance of a port's stand-in: a caller that has not been given the real
// implementation of a port holds this one, so a missing piece shows in the type and never in a crash.
#pragma once

namespace zir {

template <typename NullImplementation>
NullImplementation* NullPort() {
  static NullImplementation instance;
  return &instance;
}

}  // namespace zir
