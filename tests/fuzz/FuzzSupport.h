// Shared by the libFuzzer targets: the log kept quiet, and a check that stops the run with a
// message when a reader breaks one of its promises (libFuzzer then saves the input).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/device/Log.h"

namespace fuzz {

inline void Quiet() {
  static bool done = [] {
    vt::Log::SetEcho(false);
    return true;
  }();
  (void)done;
  vt::Log::Drain();  // what the readers logged for the last input; keeps the buffer small
}

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

}  // namespace fuzz
