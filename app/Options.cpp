#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vt {

const char* UsageText() {
  return "usage: velotunnel [options]\n"
         "  --headless            no window; exact 1/60 s frames\n"
         "  --render              headless, drawing off-screen (for screenshots)\n"
         "  --script FILE|-       run an automation script (- = standard input)\n"
         "  --data-dir DIR        private data folder (default $XDG_DATA_HOME/velotunnel)\n"
         "  --assets DIR          the app's resources (default: assets/ beside the binary)\n"
         "  --content-url URL     content server base address, ending with /\n"
         "  --content-dir DIR     a local folder of level files instead of a content server\n"
         "                        (default for an installed game: its own content folder)\n"
         "  --promo-url URL       promotion server base address, ending with /\n"
         "  --ads MODE            simulated ad network: online | offline | nofill | slow:S\n"
         "  --screen WxH          screen size in pixels (default 540x960)\n"
         "  --safe-area X,Y,W,H   safe area in pixels (default: the whole screen)\n"
         "  --seed N              random seed\n"
         "  --play-level N        start a run of level N straight after the boot\n"
         "  --autoplay            a bot steers the car through the pointer\n"
         "  --verbose             developer log lines on standard error\n"
         "  --write-icons DIR     write the icon in the hicolor sizes under DIR and exit\n"
         "  --help                this text\n";
}

namespace {
bool ParseInt(const std::string& s, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}
}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--render") {
      o.headless = true;
      o.render = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--verbose" || arg == "-v") {
      o.verbose = true;
    } else if (arg == "--content-dir") {
      if (!value(o.contentDir)) return false;
    } else if (arg == "--write-icons") {
      if (!value(o.iconsDir)) return false;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--script") {
      if (!value(o.script)) return false;
    } else if (arg == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (arg == "--assets") {
      if (!value(o.assetsDir)) return false;
    } else if (arg == "--content-url") {
      if (!value(o.contentUrl)) return false;
    } else if (arg == "--promo-url") {
      if (!value(o.promoUrl)) return false;
    } else if (arg == "--ads") {
      if (!value(o.ads)) return false;
      bool ok = o.ads == "online" || o.ads == "offline" || o.ads == "nofill";
      if (!ok && o.ads.rfind("slow:", 0) == 0) ok = std::strtod(o.ads.c_str() + 5, nullptr) > 0;
      if (!ok) {
        error = "--ads takes online, offline, nofill or slow:S";
        return false;
      }
    } else if (arg == "--screen") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 ||
          h > 8192) {
        error = "--screen takes WxH, for example 540x960";
        return false;
      }
      o.screenW = w;
      o.screenH = h;
      o.screenGiven = true;
    } else if (arg == "--safe-area") {
      if (!value(v)) return false;
      std::array<int, 4> r{};
      if (std::sscanf(v.c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]) != 4 || r[2] <= 0 ||
          r[3] <= 0) {
        error = "--safe-area takes X,Y,W,H in pixels";
        return false;
      }
      o.safeArea = r;
    } else if (arg == "--seed") {
      if (!value(v) || !ParseInt(v, n) || n < 0 || n > 0xffffffffLL) {
        error = "--seed takes a non-negative integer";
        return false;
      }
      o.seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--play-level") {
      if (!value(v) || !ParseInt(v, n) || n < 0 || n > 100000) {
        error = "--play-level takes a level id";
        return false;
      }
      o.playLevel = static_cast<int>(n);
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

}  // namespace vt
