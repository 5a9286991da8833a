// AddressOpener: opens store pages ("market://details?id=...") and web pages. Only market://,
// http:// and https:// addresses are accepted; anything else is refused with a log line, so a
// promotion server can never make the game open a local file or start another program.
// Windowed runs hand the address to xdg-open as one argument of an argument vector (never through
// a shell); headless runs, and every run until the app switches launching on, only record and log.
// Needs: Log, POSIX posix_spawnp. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt {

class AddressOpener {
 public:
  static constexpr size_t kMaxAddressLength = 4096;

  // Opens the address. Returns false when it is refused or the launcher could not be started
  // (both logged); true when it was recorded and, if launching is on, handed to the launcher.
  static bool Open(std::string_view address);

  // The scheme and form check Open applies: an accepted scheme (letters in any case), something
  // after it, at most kMaxAddressLength bytes, no spaces or control characters.
  static bool IsAllowed(std::string_view address);

  // Headless (the default): record and log only. The windowed app calls SetHeadless(false).
  static void SetHeadless(bool headless);
  static bool IsHeadless();

  // The launcher, looked up on PATH unless it contains a '/'; "xdg-open" by default. It is run
  // as: program address, with standard input from /dev/null.
  static void SetProgram(std::string program);

  // Every accepted address, in order.
  static const std::vector<std::string>& opened();

  static void Reset();  // headless, "xdg-open", empty record (tests)
};

}  // namespace vt
