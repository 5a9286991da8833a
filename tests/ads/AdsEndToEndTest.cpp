// The game binary with the simulated ad network, driven by automation scripts: the first
// app-open ad covers the boot and is closed with `ads close`; offline, the boot goes on without
// one; `ads` errors reach the script's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
  std::string out;
  int status = -1;
};

ScriptRun RunScript(const std::string& script, const std::string& extraArgs) {
  const char* build = std::getenv("VT_BUILD_DIR");
  ScriptRun r;
  if (!build) return r;
  fs::path dir = fs::temp_directory_path() / ("vt_ads_e2e_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "script.txt";
  std::ofstream(file) << script;
  std::string cmd = std::string(build) + "/app/velotunnel --headless --data-dir " +
                    (dir / "data").string() + " " + extraArgs + " --script " + file.string() +
                    " 2>/dev/null";
  gamerunner::CommandRun run = gamerunner::RunCommand(cmd);
  if (!run.started) return r;
  r.out = run.out;
  r.status = run.raw;
  fs::remove_all(dir);
  return r;
}

bool Has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

}  // namespace

TEST(AdsEndToEnd, AppOpenAdCoversTheBootAndClosesFromTheScript) {
  if (!std::getenv("VT_BUILD_DIR")) GTEST_SKIP() << "VT_BUILD_DIR is not set";
  ScriptRun r = RunScript(
      "until AdsManager active timeout 5\n"
      "seconds 2\n"
      "log\n"
      "ads close\n"
      "frames 2\n"
      "log\n"
      "ads close\n",
      "--ads online --seed 3");
  EXPECT_FALSE(Has(r.out, "not available")) << r.out;
  EXPECT_TRUE(Has(r.out, "AppOpenAd presented.")) << r.out;
  EXPECT_TRUE(Has(r.out, "AppOpenAd dismissed.")) << r.out;
  // The second close finds nothing on screen: an error line and exit status 1.
  EXPECT_TRUE(Has(r.out, "{\"error\":\"ads close: no ad is on screen\"}")) << r.out;
  EXPECT_NE(r.status, 0);
}

TEST(AdsEndToEnd, OfflineBootShowsNoAppOpenAd) {
  if (!std::getenv("VT_BUILD_DIR")) GTEST_SKIP() << "VT_BUILD_DIR is not set";
  ScriptRun r = RunScript(
      "until AdsManager active timeout 5\n"
      "seconds 3\n"
      "log\n"
      "ads fill on\n"
      "ads slow 2 rewarded\n",
      "--ads offline");
  EXPECT_FALSE(Has(r.out, "not available")) << r.out;
  EXPECT_FALSE(Has(r.out, "AppOpenAd presented.")) << r.out;
  EXPECT_FALSE(Has(r.out, "\"error\"")) << r.out;
  EXPECT_EQ(r.status, 0);
}
