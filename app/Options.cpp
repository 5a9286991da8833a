/*
 * Turns the command line into an AppOptions value. One static table holds a row per option:
 * ParseOptions walks argv from left to right, finds the matching row and calls its apply function,
 * which checks the value and writes the fields, while UsageText prints the same rows as help. The
 * first error ends the walk, and options applied before it stay in the caller's struct. Options
 * such as --version or --write-icons only set a field here; acting on it is left to the caller.
 */
#include "app/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vt {

namespace {

// Succeeds only when strtoll reads the string to its end, so "-5" passes and "12x" fails. The
// empty string is refused first, because strtoll would stop at its terminator and look like a
// successful 0. A number too big for long long comes back as the type's limit, which the range
// checks in the callers then reject.
bool ParseInt(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// One row per option: the parser, the usage text and the unknown-option error all read this
// table, so they cannot drift apart.
struct OptionSpec {
  // Compared with the whole argument, so "--seed=5" matches no row; the value has to be the next
  // argument.
  const char* name;
  const char* alias;  // a second spelling, or nullptr
  // Also drives the parsing: a non-null name makes ParseOptions consume the following argument.
  const char* value;  // the value's name in the usage text; nullptr for a flag
  const char* help;
  // Applies the option (`v` is its value, empty for a flag); returns "" or the error.
  std::string (*apply)(AppOptions& o, const std::string& v);
};

// Built on the first call and kept until the program ends, so the row pointer ParseOptions holds
// stays valid. The row order is the order of the usage text. The lambdas must stay without
// captures to convert to the plain function pointer in OptionSpec.
const std::vector<OptionSpec>& Options() {
  static const std::vector<OptionSpec> table = {
      {"--headless", nullptr, nullptr, "no window; exact 1/60 s frames",
       [](AppOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--render", nullptr, nullptr, "headless, drawing off-screen (for screenshots)",
       [](AppOptions& o, const std::string&) {
         // Set here too, so --render works without --headless beside it.
         o.headless = true;
         o.render = true;
         return std::string();
       }},
      {"--script", nullptr, "FILE|-", "run an automation script (- = standard input)",
       [](AppOptions& o, const std::string& v) {
         o.script = v;
         return std::string();
       }},
      {"--data-dir", nullptr, "DIR", "private data folder (default $XDG_DATA_HOME/velotunnel)",
       [](AppOptions& o, const std::string& v) {
         o.dataDir = v;
         return std::string();
       }},
      {"--assets", nullptr, "DIR", "the app's resources (default: assets/ beside the binary)",
       [](AppOptions& o, const std::string& v) {
         o.assetsDir = v;
         return std::string();
       }},
      {"--content-url", nullptr, "URL", "content server base address, ending with /",
       [](AppOptions& o, const std::string& v) {
         o.contentUrl = v;
         return std::string();
       }},
      {"--content-dir", nullptr, "DIR",
       "a local folder of level files instead of a content server (default for an installed "
       "game: its own content folder)",
       [](AppOptions& o, const std::string& v) {
         o.contentDir = v;
         return std::string();
       }},
      {"--promo-url", nullptr, "URL", "promotion server base address, ending with /",
       [](AppOptions& o, const std::string& v) {
         o.promoUrl = v;
         return std::string();
       }},
      {"--ads", nullptr, "MODE", "simulated ad network: online | offline | nofill | slow:S",
       [](AppOptions& o, const std::string& v) {
         bool ok = v == "online" || v == "offline" || v == "nofill";
         // rfind from position 0 tests only the start of the string, and the number is read after
         // the five characters of "slow:". So "slow:2.5" passes, while "slow:0" and "slow:x" give
         // 0 and are refused.
         if (!ok && v.rfind("slow:", 0) == 0) ok = std::strtod(v.c_str() + 5, nullptr) > 0;
         if (!ok) return std::string("--ads takes online, offline, nofill or slow:S");
         o.ads = v;
         return std::string();
       }},
      {"--screen", nullptr, "WxH", "screen size in pixels (default 540x960)",
       [](AppOptions& o, const std::string& v) {
         int w = 0, h = 0;
         // Both numbers must be read, so "540" alone is refused, and each side must lie within 64
         // to 8192.
         if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 ||
             h > 8192)
           return std::string("--screen takes WxH, for example 540x960");
         o.screenW = w;
         o.screenH = h;
         // Tells an explicit 540x960 apart from the identical default.
         o.screenGiven = true;
         return std::string();
       }},
      {"--safe-area", nullptr, "X,Y,W,H", "safe area in pixels (default: the whole screen)",
       [](AppOptions& o, const std::string& v) {
         std::array<int, 4> r{};
         // All four numbers are required, and an area without width or height is refused.
         if (std::sscanf(v.c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]) != 4 || r[2] <= 0 ||
             r[3] <= 0)
           return std::string("--safe-area takes X,Y,W,H in pixels");
         o.safeArea = r;
         return std::string();
       }},
      {"--seed", nullptr, "N", "random seed",
       [](AppOptions& o, const std::string& v) {
         long long n = 0;
         // The upper bound is the largest 32-bit value, so the cast below loses nothing:
         // 4294967295 is accepted, 4294967296 is not.
         if (!ParseInt(v, n) || n < 0 || n > 0xffffffffLL)
           return std::string("--seed takes a non-negative integer");
         o.seed = static_cast<std::uint32_t>(n);
         return std::string();
       }},
      {"--play-level", nullptr, "N", "start a run of level N straight after the boot",
       [](AppOptions& o, const std::string& v) {
         long long n = 0;
         // Refusing negative numbers keeps the field's default of -1 distinct from any level asked
         // for; 0 is a valid level.
         if (!ParseInt(v, n) || n < 0 || n > 100000)
           return std::string("--play-level takes a level id");
         o.playLevel = static_cast<int>(n);
         return std::string();
       }},
      {"--autoplay", nullptr, nullptr, "a bot steers the car through the pointer",
       [](AppOptions& o, const std::string&) {
         o.autoplay = true;
         return std::string();
       }},
      {"--frame-rate", nullptr, "N", "headless: frames of exactly 1/N s (default 60)",
       [](AppOptions& o, const std::string& v) {
         // A frame is capped at a third of a second, so a slower rate would only slow the game.
         long long n = 0;
         if (!ParseInt(v, n) || n < 3 || n > 1000)
           return std::string("--frame-rate takes frames per second, 3 to 1000");
         o.frameRate = static_cast<int>(n);
         return std::string();
       }},
      {"--hitch", nullptr, "MS[/EVERY]", "headless: every (EVERY-th) frame lasts MS milliseconds",
       [](AppOptions& o, const std::string& v) {
         // A frame is capped at a third of a second whatever is asked.
         std::size_t slash = v.find('/');
         // Without a slash `every` stays 1, so "50" makes each frame last 50 ms.
         long long ms = 0, every = 1;
         // With no slash, substr(0, npos) is the whole string and the second parse is skipped.
         // "50/10" gives ms 50 and every 10; "50/" fails because ParseInt refuses the empty rest.
         if (!ParseInt(v.substr(0, slash), ms) ||
             (slash != std::string::npos && !ParseInt(v.substr(slash + 1), every)) || ms < 1 ||
             ms > 1000 || every < 1 || every > 100000)
           return std::string(
               "--hitch takes MS[/EVERY]: 1 to 1000 milliseconds, every 1st to 100000th frame");
         o.hitchMs = static_cast<int>(ms);
         o.hitchEvery = static_cast<int>(every);
         return std::string();
       }},
      {"--verbose", "-v", nullptr, "developer log lines on standard error",
       [](AppOptions& o, const std::string&) {
         o.verbose = true;
         return std::string();
       }},
      {"--write-icons", nullptr, "DIR", "write the icon in the hicolor sizes under DIR and exit",
       [](AppOptions& o, const std::string& v) {
         o.iconsDir = v;
         return std::string();
       }},
      {"--write-web-icons", nullptr, "DIR",
       "write the page's install icons (192, 512, maskable 512) into DIR and exit",
       [](AppOptions& o, const std::string& v) {
         o.webIconsDir = v;
         return std::string();
       }},
      {"--realtime", nullptr, nullptr, "headless, but real-time frames and a real audio output",
       [](AppOptions& o, const std::string&) {
         o.headless = true;
         o.realtime = true;
         return std::string();
       }},
      {"--frame-log", nullptr, "FILE", "write one line per frame (for timing measurements)",
       [](AppOptions& o, const std::string& v) {
         o.frameLog = v;
         return std::string();
       }},
      {"--audio-lock", nullptr, "MODE", "on | off: the run follows the playing song (default on)",
       [](AppOptions& o, const std::string& v) {
         if (v != "on" && v != "off") return std::string("--audio-lock takes on or off");
         o.audioLock = v == "on";
         return std::string();
       }},
      {"--vibration", nullptr, "MODE",
       "on | off: a device with or without vibration (default: this one's; a desktop has none)",
       [](AppOptions& o, const std::string& v) {
         if (v != "on" && v != "off") return std::string("--vibration takes on or off");
         // Assigning either value fills the optional, so "off" differs from the option not being
         // given.
         o.vibration = v == "on";
         return std::string();
       }},
      {"--version", nullptr, nullptr, "print the version and exit",
       [](AppOptions& o, const std::string&) {
         o.version = true;
         return std::string();
       }},
      {"--help", "-h", nullptr, "this text",
       [](AppOptions& o, const std::string&) {
         o.help = true;
         return std::string();
       }},
  };
  return table;
}

std::string MakeUsage() {
  std::string out = "usage: velotunnel [options] [FILE...]\n";
  for (const OptionSpec& s : Options()) {
    std::string left = std::string(s.name) + (s.value ? " " + std::string(s.value) : "");
    // Pads the left column to 22 characters, or to one space past a longer text, so the help never
    // touches it: "--seed N" has 8 characters and gets 14 spaces.
    left.resize(std::max<std::size_t>(left.size() + 1, 22), ' ');
    out += "  " + left + s.help + "\n";
  }
  return out;
}

}  // namespace

// The text is built once and owned by the static string, so the pointer stays valid after the call
// and must not be freed.
const char* UsageText() {
  static const std::string text = MakeUsage();
  return text.c_str();
}

// A repeated option overwrites its earlier value, while files add up in order.
bool ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
  bool optionsEnd = false;  // after "--" every argument is a file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
      continue;
    }
    // A lone "-" before "--" goes to the option lookup and fails there; as the value of --script
    // it is consumed below and never gets here.
    if (optionsEnd || arg.empty() || arg[0] != '-') {
      // Resolved now: a running game that takes them over has another working folder.
      std::error_code ec;
      std::filesystem::path path = std::filesystem::absolute(arg, ec);
      // The path is cleaned as text only, without checking that the file exists: "../b/x.ogg"
      // given in /home/a becomes /home/b/x.ogg. If no absolute path can be made, the argument is
      // kept as typed.
      o.files.push_back(ec ? arg : path.lexically_normal().string());
      continue;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : Options())
      if (arg == s.name || (s.alias && arg == s.alias)) spec = &s;
    if (!spec) {
      error = "unknown option " + arg;
      return false;
    }
    std::string value;
    if (spec->value) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      // Taken as it stands, even with a leading dash, which lets "--script -" work. Advancing i
      // keeps the loop from reading the value as an argument of its own.
      value = argv[++i];
    }
    error = spec->apply(o, value);
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace vt
