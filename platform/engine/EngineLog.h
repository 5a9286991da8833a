// The engine's own warnings. The device log installs itself as the sink at start-up; until then
// lines go to standard error.
#pragma once

#include <functional>
#include <string>

namespace vt {

inline std::function<void(const std::string&)>& EngineLogSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

void EngineLog(const std::string& line);

}  // namespace vt
