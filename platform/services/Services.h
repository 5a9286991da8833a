// Services: the platform backends and deployment settings the game classes reach, chosen once by
// the app (or a test) before the play scene is built. Game code reads them; it never creates
// backends itself, so tests can hand in SQLite files in a temporary folder, a loopback content
// server or the simulated ad network with a fixed seed.
#pragma once

#include <string>

namespace vt {

class AdNetwork;
class DataFolder;
class HttpClient;
class KeyValueStore;

struct Services {
  static inline KeyValueStore* prefs = nullptr;    // saved progress
  static inline DataFolder* dataFolder = nullptr;  // private folder: level-file cache
  static inline HttpClient* http = nullptr;        // polled once per frame by the app
  static inline AdNetwork* ads = nullptr;          // the ad SDK (simulated here)

  static inline std::string assetsDir;   // the app's own resources: catalog.json, level 0
  static inline std::string contentUrl;  // content server base address, ends with "/"
  static inline std::string contentDir;  // a local folder of level files, used instead of it
  static inline std::string promoUrl;    // promotion server base address, ends with "/"
  static inline std::string policyUrl = "https://velotunnel.example/privacy";
  static inline bool headless = false;
  // A desktop's store is its software centre: store pages open there (AddressOpener).
  static inline bool desktopStore = false;
  // Played with a keyboard and a mouse (a desktop, a page on one), not a touch screen: the
  // start hint names the arrow keys too.
  static inline bool desktop = false;
  static inline bool autoplay = false;  // the bot steers
  static inline int playLevel = -1;     // start this level straight after the boot
  static inline bool scripted =
      false;  // an automation script drives the run (it decides when to quit)
  // Set with a reason by game code that cannot go on (a --play-level run that cannot start);
  // the app then ends with a non-zero status and prints the reason.
  static inline std::string fatalError;

  static void Reset() {
    prefs = nullptr;
    dataFolder = nullptr;
    http = nullptr;
    ads = nullptr;
    assetsDir.clear();
    contentUrl.clear();
    contentDir.clear();
    promoUrl.clear();
    headless = false;
    desktopStore = false;
    desktop = false;
    autoplay = false;
    playLevel = -1;
    scripted = false;
    fatalError.clear();
  }
};

}  // namespace vt
