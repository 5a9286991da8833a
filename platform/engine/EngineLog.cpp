/*
 * Passes each line to the sink if set, else to stderr.
 */
#include "platform/engine/EngineLog.h"

#include <cstdio>

namespace vt {

void EngineLog(const std::string& line) {
  if (auto& sink = EngineLogSink()) {
    sink(line);
    return;
  }
  // The newline is added only here; a sink gets the bare line.
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace vt
