// Net log: the one place where the HTTP client writes developer log lines.
// Needs: nothing. Until the device log exists, lines go to standard error; redirect them by
// changing NetLog.cpp alone.
#pragma once

#include <string>

namespace vt {

// Writes one line (no trailing newline needed). Any thread.
void NetLog(const std::string& line);

}  // namespace vt
