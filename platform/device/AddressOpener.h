// AddressOpener: opens store pages ("market://details?id=...") and web pages. Only market://,
// appstream://, http:// and https:// addresses are accepted; anything else is refused with a log
// line, so a promotion server can never make the game open a local file or start another program.
// A desktop has no phone store: there (UseDesktopStore) a store page becomes the software
// centre's page of the same app, appstream://ID, the game's own package id mapped to its
// AppStream id. Before launching, a window's run asks the desktop whether anything opens the
// address's scheme; when nothing does, or the launcher cannot start, the failure listener gets one
// line for the player (the panel that asked shows it).
// Windowed runs hand the address to xdg-open as one argument of an argument vector (never through
// a shell); headless runs, and every run until the app switches launching on, only record and log.
// Needs: Log, POSIX posix_spawnp. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class AddressOpener {
 public:
  static constexpr size_t kMaxAddressLength = 4096;

  // Opens the address. Returns false when it is refused, nothing on this desktop opens it, or
  // the launcher could not be started (all logged, the last two also told to the failure
  // listener); true when it was recorded and, if launching is on, handed to the launcher.
  static bool Open(std::string_view address);

  // On a desktop: store pages ("market://details?id=X") open as "appstream://Y", Y the app id
  // for X (ownPackage becomes ownAppId; another app keeps its id). Off by default (a phone).
  static void UseDesktopStore(std::string ownPackage, std::string ownAppId);
  // The address Open would hand on: the store page mapped as above, or the address itself.
  static std::string Mapped(std::string_view address);

  // Told, in one line for the player, when an accepted address could not be opened; the scene
  // sets it, and clears it (an empty function) when its panel goes.
  static void SetFailureListener(std::function<void(const std::string& line)> listener);
  // The program that says which program opens a scheme, run as: program query default
  // x-scheme-handler/SCHEME; "xdg-mime" by default. An empty answer means none.
  static void SetHandlerQuery(std::string program);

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

  static void Reset();  // headless, "xdg-open", "xdg-mime", phone store, no listener, empty record
};

}  // namespace vt
