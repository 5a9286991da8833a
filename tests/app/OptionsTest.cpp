// The command line: what each option sets, the errors for bad ones, and a usage text that lists
// exactly the options the parser takes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

using namespace vt;

namespace {

// Runs the parser as main would, with a program name in front of the arguments. The list comes by
// value, so the insertion leaves the caller's list alone, which matters for the const case table
// below.
bool Parse(std::vector<std::string> args, AppOptions& o, std::string& error) {
  args.insert(args.begin(), "velotunnel");
  std::vector<char*> argv;
  // Taken only after the insertion, which can move the strings and leave earlier pointers
  // dangling. They point into args and die with it on return, and no null pointer follows the last
  // one, so the parser has to go by the count.
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

}  // namespace

TEST(Options, EachOptionSetsItsField) {
  AppOptions o;
  std::string error;
  // One command line carries all of these, so it also shows that a lone "-" counts as a value for
  // --script and that --version does not stop -h after it from being read.
  ASSERT_TRUE(Parse({"--render",
                     "--script",
                     "-",
                     "--data-dir",
                     "/d",
                     "--assets",
                     "/a",
                     "--content-url",
                     "http://127.0.0.1:1/",
                     "--promo-url",
                     "http://127.0.0.1:2/",
                     "--ads",
                     "slow:2.5",
                     "--screen",
                     "720x1280",
                     "--safe-area",
                     "0,40,720,1200",
                     "--seed",
                     "4294967295",
                     "--play-level",
                     "3",
                     "--frame-rate",
                     "30",
                     "--autoplay",
                     "--content-dir",
                     "/c",
                     "--verbose",
                     "--write-icons",
                     "/i",
                     "--write-web-icons",
                     "/w",
                     "--version",
                     "-h"},
                    o, error))
      << error;
  // --headless is not among the arguments: another option has to switch it on, since an empty
  // command line leaves it false.
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.render);
  EXPECT_EQ(o.script, "-");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.assetsDir, "/a");
  EXPECT_EQ(o.contentUrl, "http://127.0.0.1:1/");
  EXPECT_EQ(o.promoUrl, "http://127.0.0.1:2/");
  EXPECT_EQ(o.ads, "slow:2.5");
  EXPECT_EQ(o.screenW, 720);
  EXPECT_EQ(o.screenH, 1280);
  EXPECT_TRUE(o.screenGiven);
  ASSERT_TRUE(o.safeArea);
  EXPECT_EQ((*o.safeArea)[1], 40);
  // The largest 32-bit unsigned value, which a signed 32-bit parse could not hold; one more is
  // refused in the table of bad options.
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.playLevel, 3);
  EXPECT_EQ(o.frameRate, 30);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.contentDir, "/c");
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.iconsDir, "/i");
  EXPECT_EQ(o.webIconsDir, "/w");
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);

  AppOptions plain;
  ASSERT_TRUE(Parse({}, plain, error));
  EXPECT_FALSE(plain.headless);
  EXPECT_EQ(plain.ads, "online");
  EXPECT_EQ(plain.playLevel, -1);
  EXPECT_EQ(plain.frameRate, 60);
}

// A file manager starts the game with the files to open (Exec=velotunnel %F); a running game
// that takes them over works in another folder, so they are made absolute at once.
TEST(Options, ArgumentsThatAreNotOptionsAreFilesMadeAbsolute) {
  AppOptions o;
  std::string error;
  // Files and options may be mixed until "--", which is itself dropped. None of the files is
  // created here, so making a path absolute must not depend on the file existing.
  ASSERT_TRUE(Parse(
      {"song.ogg", "--headless", "/music/a b.flac", "../up/c.mp3", "--", "-dash.wav", "--verbose"},
      o, error))
      << error;
  const std::string cwd = std::filesystem::current_path().string();
  const std::string parent = std::filesystem::current_path().parent_path().string();
  // Paths are also tidied, not just joined: from /home/u/game, "../up/c.mp3" becomes
  // /home/u/up/c.mp3, while a path that is already absolute stays as it is.
  EXPECT_EQ(o.files,
            (std::vector<std::string>{cwd + "/song.ogg", "/music/a b.flac", parent + "/up/c.mp3",
                                      cwd + "/-dash.wav", cwd + "/--verbose"}));
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.verbose) << "after --, an option's name is a file's";
}

TEST(Options, BadOptionsAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The texts are compared whole, so rewording a message in the parser means changing it here.
  // Several rows sit next to a limit: 4294967296 is one past the largest seed, and slow:0 fails
  // where slow:2.5 passes.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--headless", "-extra"}, "unknown option -extra"},
      {{"--script"}, "--script needs a value"},
      {{"--seed"}, "--seed needs a value"},
      {{"--ads", "sometimes"}, "--ads takes online, offline, nofill or slow:S"},
      {{"--ads", "slow:0"}, "--ads takes online, offline, nofill or slow:S"},
      {{"--screen", "10x10"}, "--screen takes WxH, for example 540x960"},
      {{"--screen", "540"}, "--screen takes WxH, for example 540x960"},
      {{"--safe-area", "0,0,0,10"}, "--safe-area takes X,Y,W,H in pixels"},
      {{"--seed", "-1"}, "--seed takes a non-negative integer"},
      {{"--seed", "4294967296"}, "--seed takes a non-negative integer"},
      {{"--seed", "12abc"}, "--seed takes a non-negative integer"},
      {{"--play-level", "100001"}, "--play-level takes a level id"},
      {{"--frame-rate", "2"}, "--frame-rate takes frames per second, 3 to 1000"},
      {{"--frame-rate", "29.97"}, "--frame-rate takes frames per second, 3 to 1000"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by one case cannot satisfy the next.
    AppOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

TEST(Options, TheUsageTextListsExactlyTheOptionsTheParserTakes) {
  std::istringstream usage(UsageText());
  std::string line;
  std::getline(usage, line);
  EXPECT_EQ(line, "usage: velotunnel [options] [FILE...]");
  int listed = 0;
  while (std::getline(usage, line)) {
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    // Each line after the heading must start with an option, so a wrapped description or a blank
    // line in the usage text fails here.
    ASSERT_EQ(name.rfind("--", 0), 0u) << line;
    ++listed;
    // A value written in capitals is a placeholder: give the option a real one.
    std::vector<std::string> args{name};
    // The second word decides: "WxH" after --screen means a value follows, while a lower-case word
    // is taken as the start of a flag's description. The cast is needed because isupper is
    // undefined for negative char values.
    const bool takesValue = !value.empty() && std::isupper(static_cast<unsigned char>(value[0]));
    if (takesValue) {
      // Options that check their value need an entry here; the rest get "x". A new option with a
      // checked value fails this test until a sample is added.
      static const std::vector<std::pair<std::string, std::string>> samples = {
          {"--ads", "offline"},  {"--screen", "540x960"}, {"--safe-area", "0,0,540,960"},
          {"--seed", "7"},       {"--play-level", "1"},   {"--audio-lock", "off"},
          {"--vibration", "on"}, {"--hitch", "300/2"},    {"--frame-rate", "30"}};
      std::string sample = "x";
      for (auto& [opt, v] : samples)
        if (opt == name) sample = v;
      args.push_back(sample);
    }
    AppOptions o;
    std::string error;
    EXPECT_TRUE(Parse(args, o, error)) << line << ": " << error;
  }
  // Without this, a usage text holding only its heading would pass, as the loop would never run.
  EXPECT_GT(listed, 0);
}

// The man page is written by hand; every option the parser takes has its entry there, under the
// same spelling (roff writes each "-" of an option as "\-").
TEST(Options, TheManPageDescribesEveryOption) {
  std::ifstream in(std::string(VT_SOURCE_DIR) + "/dist/linux/velotunnel.6.in");
  ASSERT_TRUE(in) << "dist/linux/velotunnel.6.in";
  std::vector<std::string> entries;  // the option lines: ".B", ".BI" or ".BR" after ".TP"
  std::string line, previous;
  while (std::getline(in, line)) {
    // The tag line must come directly after a line that is exactly ".TP"; an indent argument or a
    // comment line in between hides the entry.
    if (previous == ".TP" && line.rfind(".B", 0) == 0) {
      std::string plain;
      // Drops just the backslash of each "\-" and keeps the hyphen on the next turn, so "\-\-seed"
      // becomes "--seed".
      for (std::size_t i = 0; i < line.size(); ++i)
        if (!(line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-')) plain += line[i];
      entries.push_back(plain);
    }
    previous = line;
  }
  std::istringstream usage(UsageText());
  std::getline(usage, line);
  while (std::getline(usage, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    bool found = false;
    for (const std::string& e : entries) {
      std::istringstream ew(e);
      std::string macro, first;
      ew >> macro >> first;
      // ".BR --verbose , -v" lists the alias after a comma.
      if (first == name || first == "\"" + name) found = true;
    }
    EXPECT_TRUE(found) << name << " has no entry in velotunnel(6)";
  }
}
