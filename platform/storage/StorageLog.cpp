#include "platform/storage/StorageLog.h"

#include "platform/device/Log.h"

void StorageLog(const std::string& line) { Log::Warn("[storage] " + line); }
