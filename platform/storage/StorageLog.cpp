/*
 * Sends storage messages to the device log as warnings tagged [storage].
 */
#include "platform/storage/StorageLog.h"

#include "platform/device/Log.h"

namespace vt {

void StorageLog(const std::string& line) { Log::Warn("[storage] " + line); }

}  // namespace vt
