#include "platform/net/NetLog.h"

#include "platform/device/Log.h"

void NetLog(const std::string& line) { Log::Warn("[net] " + line); }
