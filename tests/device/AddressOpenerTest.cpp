// The address opener: which addresses it accepts, and that the launcher gets the address as one
// untouched argument, never through a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/device/AddressOpener.h"
#include "platform/device/Log.h"

namespace {

namespace fs = std::filesystem;

// Drives the address opener through its process-wide static state: the check for allowed
// addresses, the mapping of store pages and the launch itself. Each test begins from Reset, which
// leaves the opener headless, so a test that wants a real launch first sets a program and turns
// headless off, then calls Open. Launchers are small shell scripts in a temporary folder that
// leave a file behind. The launch runs apart from the test, so the tests wait for that file, or
// wait a moment and check that it is absent.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Log::SetEcho(false);
    vt::AddressOpener::Reset();
    // Drained last, so that lines logged before the test cannot upset the exact line counts
    // checked later.
    vt::Log::Drain();
    // The process id keeps test programs running side by side out of each other's folder. Tests
    // within one process share the path, so TearDown has to empty it for the next one.
    dir = fs::temp_directory_path() / ("vt-opener-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    vt::AddressOpener::Reset();
    vt::Log::SetEcho(true);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(Opener, AcceptsOnlyStoreAndWebAddresses) {
  struct Case {
    std::string address;
    bool allowed;
  };
  // The last case is 20 characters over the limit, because the prefix comes on top of
  // kMaxAddressLength letters.
  std::vector<Case> cases = {
      {"market://details?id=com.zandrel.velotunnel", true},
      {"appstream://io.github.velotunnel.VeloTunnel", true},
      {"appstream://", false},
      {"https://example.org/privacy", true},
      {"http://127.0.0.1:8080/page", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://", false},
      {"https://example.org/a b", false},
      {"https://example.org/\nsecond", false},
      {"", false},
      {"https://example.org/" + std::string(vt::AddressOpener::kMaxAddressLength, 'a'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vt::AddressOpener::IsAllowed(c.address), c.allowed) << c.address;
    EXPECT_EQ(vt::AddressOpener::Open(c.address), c.allowed) << c.address;
  }
  // Only the accepted ones are recorded; each refusal is logged.
  EXPECT_EQ(vt::AddressOpener::opened(),
            (std::vector<std::string>{"market://details?id=com.zandrel.velotunnel",
                                      "appstream://io.github.velotunnel.VeloTunnel",
                                      "https://example.org/privacy", "http://127.0.0.1:8080/page",
                                      "HTTPS://EXAMPLE.ORG"}));
  auto lines = vt::Log::Drain();
  // Of the 16 cases 5 are accepted, which leaves 11 refusals. Each address went through both
  // IsAllowed and Open, so 11 rather than 22 also pins that a refusal is logged once. Comparing
  // rfind at position 0 with 0 is a prefix test.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.rfind("Open address refused", 0) == 0; }),
      11);
}

TEST_F(Opener, HeadlessRecordsAndLogsWithoutLaunching) {
  fs::path marker = dir / "launched";
  fs::path script = dir / "launcher";
  std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  // The temporary stream closed at the end of its statement, so the script is complete and no
  // longer open for writing when it may be run. It needs the execute bit to start at all.
  fs::permissions(script, fs::perms::owner_all);
  vt::AddressOpener::SetProgram(script.string());
  ASSERT_TRUE(vt::AddressOpener::IsHeadless());
  EXPECT_TRUE(vt::AddressOpener::Open("market://details?id=com.zandrel.velotunnel"));
  EXPECT_EQ(vt::Log::Drain(),
            std::vector<std::string>{"Open address: market://details?id=com.zandrel.velotunnel"});
  // An absence cannot be polled for, so a script started by mistake gets a fixed time to leave its
  // marker.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(Opener, LauncherGetsTheAddressAsOneArgumentWithNoShell) {
  fs::path out = dir / "args";
  fs::path pwned = dir / "pwned";
  fs::path script = dir / "launcher";
  // Writes the argument count and the first argument on a line each, then renames the finished
  // file into place. The wait below looks only for the final name, so it cannot read a
  // half-written file.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string()
                        << ".tmp' && mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  vt::AddressOpener::SetProgram(script.string());
  vt::AddressOpener::SetHeadless(false);
  // Nothing can tell what opens web pages here (no handler query): the launcher is tried.
  vt::AddressOpener::SetHandlerQuery((dir / "no-query").string());

  // Shell syntax in an address from a server must reach the launcher as plain text.
  std::string address = "https://example.org/?q=$(touch${IFS}" + pwned.string() + ");id&x='\"`id`";
  // The address must pass the check first, or the launch would prove nothing. It uses ${IFS} where
  // a shell command would need a space, since an address with a real space is refused.
  ASSERT_TRUE(vt::AddressOpener::IsAllowed(address));
  ASSERT_TRUE(vt::AddressOpener::Open(address));
  // The limit matters only on failure; otherwise the loop ends within about 10 ms of the file
  // appearing.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(out));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  // A leading 1 means the address was not split, and the rest must match it byte for byte, quotes
  // and dollar signs included.
  EXPECT_EQ(got.str(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(pwned));
}

TEST_F(Opener, AMissingLauncherIsAnErrorNotACrash) {
  vt::AddressOpener::SetProgram((dir / "no-such-launcher").string());
  vt::AddressOpener::SetHeadless(false);
  vt::AddressOpener::SetHandlerQuery((dir / "no-query").string());
  EXPECT_FALSE(vt::AddressOpener::Open("https://example.org/"));
  auto lines = vt::Log::Drain();
  // Stops the test here if the count is wrong, as lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not start"), std::string::npos) << lines[0];
}

// A desktop has no phone store: store pages become the software centre's page of the same app,
// the game's own package under its AppStream id. A phone (the default) keeps every address.
TEST_F(Opener, OnADesktopStorePagesOpenInTheSoftwareCentre) {
  struct Case {
    std::string address, desktop;
  } cases[] = {
      {"market://details?id=com.zandrel.velotunnel", "appstream://io.github.velotunnel.VeloTunnel"},
      {"market://details?id=com.example.neondrift", "appstream://com.example.neondrift"},
      {"market://details?id=com.example.neondrift&referrer=promo",
       "appstream://com.example.neondrift"},
      {"market://details?id=", "market://details?id="},
      {"https://velotunnel.example/privacy", "https://velotunnel.example/privacy"},
  };
  // Runs before UseDesktopStore, while no mapping is set, so every address must come back
  // unchanged.
  for (const Case& c : cases) EXPECT_EQ(vt::AddressOpener::Mapped(c.address), c.address);
  vt::AddressOpener::UseDesktopStore("com.zandrel.velotunnel", "io.github.velotunnel.VeloTunnel");
  for (const Case& c : cases) {
    // With the mapping on, the id ends at the ampersand, so "&referrer=promo" is dropped. An empty
    // id names no app, and that address stays as it was.
    EXPECT_EQ(vt::AddressOpener::Mapped(c.address), c.desktop);
    ASSERT_TRUE(vt::AddressOpener::Open(c.address));
    EXPECT_EQ(vt::AddressOpener::opened().back(), c.desktop) << "recorded as opened";
  }
}

// Whether anything opens appstream:// is the desktop's own answer (xdg-mime, reading the
// mimeapps.list of the folders XDG_* name). With a handler the launcher gets the address; with
// none the listener gets one line for the player and nothing is launched.
TEST_F(Opener, WithNothingToOpenTheSchemeThePlayerIsToldInOneLine) {
  if (access("/usr/bin/xdg-mime", X_OK) != 0) GTEST_SKIP() << "xdg-utils is not installed";
  const fs::path marker = dir / "launched";
  const fs::path script = dir / "launcher";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  vt::AddressOpener::SetProgram(script.string());
  vt::AddressOpener::SetHeadless(false);
  vt::AddressOpener::UseDesktopStore("com.zandrel.velotunnel", "io.github.velotunnel.VeloTunnel");
  std::vector<std::string> told;
  // The listener holds a reference to told, so told has to outlive every Open made here.
  vt::AddressOpener::SetFailureListener([&](const std::string& line) { told.push_back(line); });

  const fs::path with = dir / "with", without = dir / "without";
  fs::create_directories(with / "applications");
  fs::create_directories(without);
  std::ofstream(with / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/appstream=centre.desktop\n";
  std::ofstream(with / "applications" / "centre.desktop")
      << "[Desktop Entry]\nType=Application\nName=Centre\nExec=true %u\n"
         "MimeType=x-scheme-handler/appstream;\n";
  // Points the user's and the system's folders at one place, so the machine's own handlers cannot
  // decide the result. The current desktop's name is unset because it can select a
  // desktop-specific mimeapps.list.
  auto desktop = [](const fs::path& home) {
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
      setenv(var, home.c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
  };

  desktop(without);
  EXPECT_FALSE(vt::AddressOpener::Open("market://details?id=com.zandrel.velotunnel"));
  EXPECT_EQ(told, std::vector<std::string>{"No software centre here to open the store page"});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(marker)) << "nothing launched";

  desktop(with);
  // Drops the line from the first half, so that an empty list shows this Open reported nothing.
  told.clear();
  EXPECT_TRUE(vt::AddressOpener::Open("market://details?id=com.zandrel.velotunnel"));
  EXPECT_TRUE(told.empty());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(marker);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "appstream://io.github.velotunnel.VeloTunnel");
  // Later tests in this process must not inherit folders that TearDown deletes. The checks above
  // are EXPECT, so a failed one still reaches this loop.
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
    unsetenv(var);
}

}  // namespace
