// Log: the developer log. Every line goes to standard error and into an in-memory buffer that the
// automation driver's `log` command drains ("lines since the last call").
// Needs: nothing but the standard library. Safe to call from any thread (the ad network's callbacks
// and HTTP workers log from their own threads).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt {

enum class LogLevel { Info, Warn, Error };

class Log {
 public:
  static void Info(std::string_view message);
  static void Warn(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Lines written since the previous Drain, oldest first; the buffer is emptied. Lines hold the
  // message only, without the level prefix that standard error shows.
  static std::vector<std::string> Drain();

  // Standard error output on or off (tests that feed thousands of broken inputs turn it off).
  // The in-memory buffer is filled either way.
  static void SetEcho(bool enabled);
  // The least level that is echoed (Info by default; the game shows only warnings and errors
  // unless asked to be verbose). The buffer keeps every level.
  static void SetEchoLevel(LogLevel lowest);

  // The buffer keeps at most this many undrained lines; older ones are dropped so a run that
  // never drains (a plain windowed game) does not grow without bound.
  static constexpr size_t kMaxBufferedLines = 10000;
};

}  // namespace vt
