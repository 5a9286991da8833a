// Storage log: the one place where the storage module writes developer log lines.
// Needs: nothing. Until the device log exists, lines go to standard error; redirect them by
// changing StorageLog.cpp alone.
#pragma once

#include <string>

namespace vt {

// Writes one line (no trailing newline needed). Any thread.
void StorageLog(const std::string& line);

}  // namespace vt
