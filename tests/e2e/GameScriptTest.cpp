// Plays the real game binary through automation scripts: boot to the menu, a song played from its
// card to the end screens, and a song unlocked with gold that downloads from the local content
// server (velotunnel-tools serve on loopback, started here) and then plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;

namespace {

// Runs the built game as a child process on a scripted session and judges it by its exit status
// and the lines on its standard output. RunGame writes the script, builds the command line and
// collects the output, which Has searches and Dump prints on failure. The data folder lasts for
// one test, so two runs within a test are two launches of the same installation. ContentServer
// keeps a second child alive to serve songs over loopback. Binaries and content are looked up
// under VT_BUILD_DIR, or the current folder when it is unset.
std::string BuildDir() {
  const char* d = std::getenv("VT_BUILD_DIR");
  return d ? d : ".";
}

// Looks for the catalogue and for datalevel_1, the song file the download test expects to receive.
// SetUp skips the tests when either is absent.
bool HaveContent() {
  return fs::exists(BuildDir() + "/assets/catalog.json") &&
         fs::exists(BuildDir() + "/content/datalevel_1");
}

// The status stays -1 when the command could not be started, so a test expecting 0 or 1 fails
// instead of reading an empty run as success.
struct RunResult {
  int status = -1;
  std::vector<std::string> lines;  // standard output, one JSON object a line
};

// Runs the game headless with a script; standard error goes to a file beside the data folder.
RunResult RunGame(const fs::path& dataDir, const std::string& script,
                  const std::string& extraArgs = "") {
  // Kept in the test's root rather than the data folder, so the game's own files stay separate and
  // TearDown removes both. A second run in the same test overwrites it.
  fs::path scriptFile = dataDir.parent_path() / ("script_" + std::to_string(::getpid()) + ".txt");
  std::ofstream(scriptFile) << script;
  // One command string, so extraArgs can carry several words, such as "--content-url " followed by
  // the address. Redirecting standard error keeps log output out of the lines that tests count and
  // index.
  std::string cmd = BuildDir() + "/app/velotunnel --headless --ads offline --data-dir " +
                    dataDir.string() + " --script " + scriptFile.string() + " " + extraArgs +
                    " 2>" + (dataDir.parent_path() / "stderr.txt").string();
  gamerunner::CommandRun run = gamerunner::RunCommand(cmd);
  RunResult r;
  if (!run.started) return r;
  r.lines = gamerunner::CompleteLines(run.out);
  r.status = gamerunner::ExitStatus(run.raw);
  return r;
}

bool Has(const RunResult& r, const std::string& text) {
  for (auto& l : r.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string Dump(const RunResult& r) {
  std::string s;
  for (auto& l : r.lines) s += l + "\n";
  return s;
}

// The build's own content server on a free loopback port.
class ContentServer {
 public:
  // Forks and turns the child into the server. Port 0 lets the system pick a free port, so the
  // parent learns the address only by reading it from logFile. Returns false if none shows up.
  bool Start(const fs::path& logFile) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server announces its address on standard output and logs requests on standard error.
      FILE* f = std::freopen(logFile.c_str(), "w", stdout);
      (void)f;
      ::dup2(::fileno(stdout), ::fileno(stderr));
      // execl returns only on failure. _exit(127) then ends the child at once, so it does not go
      // on running the tests as a second copy of this process.
      std::string tools = BuildDir() + "/tools/velotunnel-tools";
      std::string dir = BuildDir() + "/content";
      ::execl(tools.c_str(), tools.c_str(), "serve", "--dir", dir.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // 100 tries, 50 ms apart: about five seconds for the server to announce itself.
    for (int i = 0; i < 100; ++i) {
      // Opened afresh on each try, as the file may not exist yet or may have grown. The pattern
      // wants the slash after the port, so a half-written port number is not taken for the whole.
      std::ifstream in(logFile);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch m;
      if (std::regex_search(all, m, std::regex("http://127\\.0\\.0\\.1:[0-9]+/"))) {
        url_ = m.str();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Also runs when an ASSERT leaves the test early, so the server does not outlive it. The pid_ >
  // 0 check matters: kill with -1 would signal every process this user may signal. waitpid
  // collects the ended child.
  ~ContentServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

class GameScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveContent()) GTEST_SKIP() << "demo content not built";
    // The process id and test name keep tests running at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("vt_e2e_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
  }
  void TearDown() override {
    // root_ is still empty when SetUp skipped, and TearDown runs even then.
    if (!root_.empty()) fs::remove_all(root_);
  }
  fs::path data() const { return root_ / "data"; }
  fs::path root_;
};

}  // namespace

// The text, active and pref commands answer with one line each, while a satisfied until prints
// nothing. The six queries must therefore give six lines, checked by position.
TEST_F(GameScriptTest, FreshInstallBootsToTheMenuWithTheFirstOpenState) {
  RunResult r = RunGame(data(),
                        "until LOADOPEN.txtLoading text=Loading Complete! timeout 20\n"
                        "until GameMenuManager.lstInfoLevel[0].ButtonPlay active timeout 5\n"
                        "seconds 1\n"
                        "text GameMenuManager.lstInfoLevel[0].txtName\n"
                        "active GameMenuManager.lstInfoLevel[1].ButtonPlay\n"
                        "active GameMenuManager.lstInfoLevel[1].ButtonGold\n"
                        "pref KEY_LEVEL0\npref KEY_LEVEL1\npref KEY_MONEY_GOLD\n"
                        "quit\n");
  ASSERT_EQ(r.status, 0) << Dump(r);
  // Order of the answers: name, two active checks, three prefs.
  ASSERT_EQ(r.lines.size(), 6u) << Dump(r);
  EXPECT_NE(r.lines[0].find("\"text\":"), std::string::npos);
  EXPECT_EQ(r.lines[1], "{\"active\":false}");  // level 1 is locked: no Play
  EXPECT_EQ(r.lines[2], "{\"active\":true}");   // but it can be bought
  EXPECT_EQ(r.lines[3], "{\"value\":1}");
  EXPECT_EQ(r.lines[4], "{\"value\":0}");
  EXPECT_EQ(r.lines[5], "{\"value\":0}");
}

// With --autoplay the song needs no input, and the 200 second timeout leaves room for it to end.
// Has searches all lines because the run prints a result line besides the answer to the text
// command.
TEST_F(GameScriptTest, FirstSongPlaysFromItsCardToTheEnd) {
  RunResult r = RunGame(data(),
                        "until Loader.imgLoaderMenu inactive timeout 20\n"
                        "click GameMenuManager.lstInfoLevel[0].Button_Play_Click\n"
                        "until SceneFinish.ButtonNoThank_Click active timeout 200\n"
                        "text GamePlayManager.txtScore_OG\n"
                        "quit\n",
                        "--autoplay");
  ASSERT_EQ(r.status, 0) << Dump(r);
  EXPECT_TRUE(Has(r, "\"result\": \"finish\"")) << Dump(r);
  EXPECT_TRUE(Has(r, "<sprite=1>")) << Dump(r);
}

// Two launches share one data folder: the first gets the first-open reset out of the way and
// stores 500 gold, the second spends it. Setting the gold before that reset would not last. The
// server must start first and stay up through the second run.
TEST_F(GameScriptTest, GoldUnlockDownloadsTheSongFromTheContentServerAndPlaysIt) {
  ContentServer server;
  ASSERT_TRUE(server.Start(root_ / "server.txt"));
  // First launch: the first-open reset; then the balance is set from outside.
  RunResult first = RunGame(data(),
                            "until GameMenuManager.lstInfoLevel[0].ButtonPlay active timeout 20\n"
                            "setpref KEY_MONEY_GOLD 500\nquit\n");
  ASSERT_EQ(first.status, 0) << Dump(first);
  RunResult r = RunGame(data(),
                        "until Loader.imgLoaderMenu inactive timeout 20\n"
                        "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
                        "until Loader.cgSceneLoad active timeout 10\n"
                        "frames 10\n"
                        "text Loader.txtLoading\n"
                        "until Loader.txtLoading text=Complete! timeout 30\n"
                        "seconds 1\n"
                        "click PlayerController.ButtonStart_Click\n"
                        "seconds 5\n"
                        "text GamePlayManager.txtScore_OG\n"
                        "pref KEY_LEVEL1\npref KEY_MONEY_GOLD\n"
                        "quit\n",
                        "--content-url " + server.url());
  ASSERT_EQ(r.status, 0) << Dump(r);
  ASSERT_EQ(r.lines.size(), 4u) << Dump(r);
  // Asked ten frames after the loader appears, while the transfer is still shown; the script then
  // waits for Complete! before it starts play.
  EXPECT_EQ(r.lines[0].rfind("{\"text\":\"Downloading ", 0), 0u) << Dump(r);
  EXPECT_NE(r.lines[1], "{\"text\":\"<sprite=1>\"}") << "no ball scored after the start";
  EXPECT_EQ(r.lines[2], "{\"value\":1}");
  // The 500 gold set in the first launch is used up by the unlock.
  EXPECT_EQ(r.lines.back(), "{\"value\":0}");
  EXPECT_TRUE(fs::exists(data() / "datalevel_1"));
}

// A bad command does not stop the script: an unknown word, an unknown target and a bad argument
// give one error line each, and quit is still reached. The exit status of 1 records that something
// failed.
TEST_F(GameScriptTest, ScriptErrorsAreReportedAndSetTheExitStatus) {
  RunResult r = RunGame(data(), "frames 2\nbogus\nclick No.Such.Thing\nfocus sideways\nquit\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 3u) << Dump(r);
  for (auto& l : r.lines) EXPECT_EQ(l.rfind("{\"error\":", 0), 0u) << l;
}
