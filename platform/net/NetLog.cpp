/*
 * Forwards each line to the device log as a "[net]" warning.
 */
#include "platform/net/NetLog.h"

#include "platform/device/Log.h"

namespace vt {

void NetLog(const std::string& line) { Log::Warn("[net] " + line); }

}  // namespace vt
