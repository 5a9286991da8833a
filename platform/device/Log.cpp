/*
 * Sends each message to standard error and to a bounded in-memory queue. One mutex guards the
 * queue and the echo settings, so writers, Drain and the setters may run on different threads.
 */
#include "platform/device/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace vt {

namespace {

std::mutex gMutex;
std::deque<std::string> gLines;
bool gEcho = true;
LogLevel gEchoLevel = LogLevel::Info;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warn(std::string_view message) { Write(LogLevel::Warn, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Relies on LogLevel being declared from least to most severe: with the echo level at Warn (1),
  // an Info line (0) is not printed but is still buffered.
  if (gEcho && static_cast<int>(level) >= static_cast<int>(gEchoLevel)) {
    // One fprintf per line so lines from different threads never interleave mid-line.
    std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(message.size()),
                 message.data());
  }
  // Makes room before adding, so a full buffer of 10000 lines loses its oldest and stays at 10000.
  if (gLines.size() >= kMaxBufferedLines) gLines.pop_front();
  gLines.emplace_back(message);
}

void Log::SetEchoLevel(LogLevel lowest) {
  std::lock_guard<std::mutex> lock(gMutex);
  gEchoLevel = lowest;
}

std::vector<std::string> Log::Drain() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::vector<std::string> out(std::make_move_iterator(gLines.begin()),
                               std::make_move_iterator(gLines.end()));
  // Moving the strings out leaves hollow elements behind, which must be removed as well.
  gLines.clear();
  return out;
}

void Log::SetEcho(bool enabled) {
  std::lock_guard<std::mutex> lock(gMutex);
  gEcho = enabled;
}

}  // namespace vt
