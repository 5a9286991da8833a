// Command-line options of the velotunnel binary.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt {

struct AppOptions {
  bool headless = false;       // no window, exact 1/60 s frames
  bool render = false;         // headless but drawing off-screen (screenshots)
  std::string script;          // automation script file, "-" for standard input
  std::string dataDir;         // overrides the private data folder
  std::string assetsDir;       // the app's own resources (catalog, level 0)
  std::string contentUrl;      // content server base address, ends with "/"
  std::string contentDir;      // a local folder of level files instead of a server
  std::string promoUrl;        // promotion server base address, ends with "/"
  std::string ads = "online";  // online | offline | nofill | slow:S
  int screenW = 540, screenH = 960;
  bool screenGiven = false;
  std::optional<std::array<int, 4>> safeArea;  // x, y, w, h in pixels
  std::uint32_t seed = 1;
  int playLevel = -1;     // start a run of this level straight after the boot
  bool autoplay = false;  // a bot steers through the pointer
  // Headless frames last exactly 1 / frameRate seconds.
  int frameRate = 60;
  // Headless long frames: every hitchEvery-th frame lasts hitchMs milliseconds (0: none).
  int hitchMs = 0;
  int hitchEvery = 1;
  bool realtime = false;  // headless, but frames in real time and the song on a real output
  std::string frameLog;   // a line per frame: clocks, the run's time, the song's position
  bool audioLock = true;  // the run follows the playing song (off: the frame clock alone)
  // --vibration on|off: the device has (or has not) something that vibrates, whatever this one
  // has (as --screen gives a phone's screen); unset: this device's own answer.
  std::optional<bool> vibration;
  bool help = false;
  bool version = false;     // --version: print the version and exit
  bool verbose = false;     // developer lines (Info) on standard error too
  std::string iconsDir;     // --write-icons: write the icon files there and exit
  std::string webIconsDir;  // --write-web-icons: the page's install icons, then exit
  // Audio files named on the command line (a file manager's "open with"), made absolute: added
  // to MY SONGS as a drop would add them, or handed to the game already running.
  std::vector<std::string> files;
};

// Parses argv; on failure returns false with a message for the user.
bool ParseOptions(int argc, char** argv, AppOptions& out, std::string& error);
const char* UsageText();

}  // namespace vt
