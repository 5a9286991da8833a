// The desktop game through its own binary and automation scripts: pausing a run (keys, the
// pause button, focus loss) and resuming it after the count, the app-open ad on a return to a
// paused run, Home from the pause, keyboard steering within the drag's bounds, the keys that
// press buttons, wheel and page scrolling, resizing and fullscreen, the remembered window size,
// honest start errors and a normal start's quiet output, and the local content folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Falls back to the working directory when VT_BUILD_DIR is unset, so a run by hand from the build
// folder finds the same assets and content. getenv returns null then, which must not reach the
// std::string.
std::string BuildDir() {
  const char* d = std::getenv("VT_BUILD_DIR");
  return d ? d : ".";
}

// What one call of Game() brings back. The answers stand in script order, one entry for each line
// of JSON, so the tests address them by index and first assert how many there are.
struct GameRun {
  // Stays -1 until Game() stores the real exit status, so a default-made GameRun cannot pass for a
  // run that ended with 0.
  int status = -1;
  std::vector<json> lines;  // the script's answers
  std::string err;          // standard error
  // Puts the status, the answers and stderr into one text. The assertions stream it, because the
  // run's files are gone after TearDown and this is what remains to explain a failure.
  std::string Dump() const {
    std::string s = "status " + std::to_string(status) + "\n";
    for (auto& l : lines) s += l.dump() + "\n";
    return s + "stderr:\n" + err;
  }
};

// Boots to the menu, starts level 0 from its card and presses Start; 3 s later the run moves.
const char* kStartRun =
    "until Loader.imgLoaderMenu inactive timeout 20\n"
    "click GameMenuManager.lstInfoLevel[0].Button_Play_Click\n"
    "until Loader.txtLoading text=Complete! timeout 30\n"
    "seconds 1\n"
    "click PlayerController.ButtonStart_Click\n"
    "seconds 3\n";

// Gives each test its own folder, with the game's saved data in root_/data. Several calls of
// Game() in one test share that data: the window-size test relies on it to find the size again,
// while tests that need a fresh start between runs delete the folder themselves.
class DesktopScriptTest : public gamerunner::GameBinaryTest {
 protected:
  // Order matters here: the skip checks come first and root_ is set after them, so a skipped test
  // has made no folder and TearDown has nothing to remove.
  void SetUp() override {
    gamerunner::GameBinaryTest::SetUp();
    // GTEST_SKIP in the base class returns from the base SetUp only. Without this check the rest
    // of this one would still run for a test that is already skipped.
    if (IsSkipped()) return;
    if (!fs::exists(BuildDir() + "/assets/catalog.json")) GTEST_SKIP() << "demo content not built";
    // The process id and the test's name together keep tests that run at the same time in separate
    // processes out of each other's folders.
    root_ = fs::temp_directory_path() /
            ("vt_desktop_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are used again, so a folder left by a run that was killed could carry the same
    // name; its saved data would change how the game starts.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
  }
  // GoogleTest calls this after a skipped SetUp too, and root_ is still empty then.
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // `prefix` goes before the binary (environment changes), `options` after it; a script is
  // given only when `script` is not empty.
  GameRun Game(const std::string& options, const std::string& script = "",
               const std::string& prefix = "") {
    // Both names are fixed, so a second Game() call in the same test overwrites the script and the
    // error text of the first. That is fine as long as the calls follow one another, since the
    // error text is read into the result before returning.
    fs::path scriptFile = root_ / "script.txt";
    fs::path errFile = root_ / "stderr.txt";
    // The command is a shell line. The binary and the folder are quoted here, but prefix and
    // options go in as they are, because they may hold several words or variable settings; callers
    // put quotes round the paths they pass in them.
    std::string cmd = prefix + " '" + gamerunner::GameBinary().string() + "' " + options +
                      " --data-dir '" + (root_ / "data").string() + "'";
    // Without a script the option is left out altogether, so the game gets no "quit" command.
    // Tests that do this expect the start itself to fail and end the process.
    if (!script.empty()) {
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before the game is started to read it.
      std::ofstream(scriptFile) << script;
      cmd += " --script '" + scriptFile.string() + "'";
    }
    // Errors go to a file of their own so that they do not mix with the standard output, from
    // which the JSON answers are parsed.
    cmd += " 2>'" + errFile.string() + "'";
    gamerunner::CommandRun out = gamerunner::RunCommand(cmd);
    GameRun r;
    r.status = gamerunner::ExitStatus(out.raw);
    r.lines = gamerunner::JsonLines(out.out);
    std::ifstream in(errFile);
    // Reads the whole file, line ends included, so a test can compare the complete error text. If
    // the file could not be opened, the result is an empty string.
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }

  // Third component of a "get ... localPosition" answer. at() throws on a missing key or index, so
  // an answer of another kind, such as an error, fails the test instead of being read as some
  // number.
  static float Z(const json& line) { return line.at("value").at(2).get<float>(); }
  static float X(const json& line) { return line.at("value").at(0).get<float>(); }
  static bool Active(const json& line) { return line.at("active").get<bool>(); }

  // Empty until SetUp has passed its skip checks; TearDown takes that as the sign that no folder
  // was made.
  fs::path root_;
};

// Answers of the pause checks, in order: panel shown, track z, song playing, track z 2 s
// later, count label, track z during the count, panel after the count, song, track z after.
const char* kPauseChecks =
    "frames 2\n"
    "active PauseMenu.PanelPause\n"
    "get SpawnNode localPosition\n"
    "get MusicManager.aSource playing\n"
    "seconds 2\n"
    "get SpawnNode localPosition\n"
    "click PauseMenu.Resume_Click\n"
    "seconds 1.5\n"
    "text PauseMenu.txtCount\n"
    "get SpawnNode localPosition\n"
    "seconds 2\n"
    "active PauseMenu.PanelPause\n"
    "get MusicManager.aSource playing\n"
    "get SpawnNode localPosition\n"
    "quit\n";

// Runs the same script four times with a different pause line in the middle, so each way of
// pausing has to give the same ten answers.
TEST_F(DesktopScriptTest, EveryWayOfPausingStopsTrackAndSongUntilTheCountEnds) {
  struct Case {
    const char* name;
    const char* pause;
  } cases[] = {
      {"escape", "key escape\n"},
      {"p", "key p\n"},
      {"the pause button", "click PauseMenu.Pause\n"},
      {"focus loss", "focus lost\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four runs share one data folder. Emptying it makes each start like a first launch, so
    // what one run saved cannot change the next.
    fs::remove_all(root_ / "data");
    GameRun r =
        Game("--headless --ads offline",
             std::string(kStartRun) + "active PauseMenu.ButtonPause\n" + c.pause + kPauseChecks);
    ASSERT_EQ(r.status, 0) << r.Dump();
    // One answer comes from the pause button's check and nine from kPauseChecks; click, key,
    // seconds and until lines add none. The list above kPauseChecks therefore begins at lines[1]
    // here.
    ASSERT_EQ(r.lines.size(), 10u) << r.Dump();
    EXPECT_TRUE(Active(r.lines[0])) << "the pause button shows during a run";
    EXPECT_TRUE(Active(r.lines[1]));
    // Track position just after pausing, the reference for the checks below. The track runs
    // towards negative z, so "moved on" means a smaller value.
    const float z = Z(r.lines[2]);
    EXPECT_LT(z, -1.f) << "the track had moved before the pause";
    EXPECT_FALSE(r.lines[3]["value"].get<bool>()) << "the song is paused";
    EXPECT_FLOAT_EQ(Z(r.lines[4]), z) << "the track stands still while paused";
    // Read 1.5 s after Resume: "3" shows for the first second and "2" from 1 s to 2 s, so the
    // middle of the second step is hit with half a second to spare on both sides.
    EXPECT_EQ(r.lines[5]["text"], "2") << "counting 3-2-1 in real time";
    EXPECT_FLOAT_EQ(Z(r.lines[6]), z) << "nothing moves during the count";
    EXPECT_FALSE(Active(r.lines[7]));
    EXPECT_TRUE(r.lines[8]["value"].get<bool>()) << "the song plays again";
    // The script waits 1.5 s and then 2 s after Resume, 3.5 s in all. The count takes 3 s of that,
    // so the track has about half a second to move more than one unit.
    EXPECT_LT(Z(r.lines[9]), z - 1.f) << "the track moves again";
  }
}

// Covers two rules: outside a run the pause inputs leave the menu as it is, and during the count
// Escape means "stay paused" rather than "pause again" or "go on".
TEST_F(DesktopScriptTest, PauseKeysDoNothingOutsideARunAndEscapeDuringTheCountStopsIt) {
  // The menu part has already waited for the loader, so substr drops the first line of kStartRun.
  // Later the first P pauses, the second starts the count and Escape comes 1 s into it. The 4 s
  // wait is longer than the whole count, so a count that was still running would have closed the
  // panel before it is checked.
  GameRun r = Game("--headless --ads offline",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   "key escape\nkey p\nfocus lost\nframes 2\n"
                   "active PauseMenu.PanelPause\n"
                   "active MENUGAME\n" +
                       std::string(kStartRun).substr(std::string(kStartRun).find('\n') + 1) +
                       "key p\nframes 2\nkey p\nseconds 1\n"
                       "active PauseMenu.txtCount\n"
                       "key escape\nseconds 4\n"
                       "active PauseMenu.PanelPause\n"
                       "active PauseMenu.ButtonsPause\n"
                       "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 5u) << r.Dump();
  EXPECT_FALSE(Active(r.lines[0])) << "no pause in the menu";
  EXPECT_TRUE(Active(r.lines[1]));
  EXPECT_TRUE(Active(r.lines[2])) << "P on the panel starts the count";
  EXPECT_TRUE(Active(r.lines[3])) << "Escape during the count keeps the run paused";
  EXPECT_TRUE(Active(r.lines[4])) << "with Resume and Home back on the panel";
}

// The ad lies over a run that is already paused by the focus loss, so closing it must lead back to
// the pause panel and not into the moving run.
TEST_F(DesktopScriptTest, AReturnToAPausedRunShowsTheAppOpenAdAndThenThePausePanel) {
  // With ads online the launch shows an app-open ad of its own. It is closed before the run
  // starts, so that the ad found later can be told to come from the return to the game.
  GameRun r = Game("--headless --ads online",
                   "seconds 3\n"
                   "ads close\n" +  // the first app-open ad of the launch
                       std::string(kStartRun) +
                       "focus lost\nframes 2\n"
                       "get SpawnNode localPosition\n"
                       "log\n"
                       "focus gained\nseconds 2\n"
                       "log\n"
                       "active PauseMenu.PanelPause\n"
                       "ads close\nseconds 2\n"
                       "active PauseMenu.PanelPause\n"
                       "get SpawnNode localPosition\n"
                       "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 6u) << r.Dump();
  // The second of two log answers, read 2 s after the focus came back; lines[1] is the one read
  // while the focus was still lost.
  const json& after = r.lines[2]["log"];
  // Compares complete log entries, so the text has to match to the full stop; a longer line that
  // contains it would not count.
  EXPECT_NE(std::find(after.begin(), after.end(), "AppOpenAd presented."), after.end()) << r.Dump();
  EXPECT_TRUE(Active(r.lines[3]));
  EXPECT_TRUE(Active(r.lines[4])) << "the panel is still there once the ad is closed";
  EXPECT_FLOAT_EQ(Z(r.lines[5]), Z(r.lines[0])) << "the run did not move behind the ad";
}

// Leaving a paused run is a case of its own, because the run ends without the count that normally
// sets track and song going again. The second run at the end shows whether anything stayed
// stopped.
TEST_F(DesktopScriptTest, HomeFromThePauseGoesToTheMenuAndTheNextRunPlaysNormally) {
  GameRun r = Game("--headless --ads offline",
                   std::string(kStartRun) +
                       "key escape\nframes 2\n"
                       "click PauseMenu.Home_Click\n"
                       "until GAMEPLAY inactive timeout 10\n"
                       "until Loader.imgLoaderMenu inactive timeout 10\n"
                       "active MENUGAME\nactive GAMEPLAY\nactive PauseMenu.PanelPause\n"
                       "get MusicManager.aSource playing\n"
                       "text GamePlayManager.txtScore_OG\n"
                       // The first return to the menu asks for a rating; Escape closes it.
                       "until ShowPopup.Rate.HidePopup_Click active timeout 5\nseconds 1\n"
                       "key escape\nuntil ShowPopup.Rate inactive timeout 5\n"
                       // The loading label still reads "Complete!" from the first run.
                       "click GameMenuManager.lstInfoLevel[0].Button_Play_Click\nseconds 0.5\n"
                       "until Loader.txtLoading text=Complete! timeout 30\nseconds 1\n"
                       "click PlayerController.ButtonStart_Click\nseconds 3\n"
                       "get SpawnNode localPosition\n"
                       "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 6u) << r.Dump();
  EXPECT_TRUE(Active(r.lines[0]));
  EXPECT_FALSE(Active(r.lines[1]));
  EXPECT_FALSE(Active(r.lines[2]));
  EXPECT_TRUE(r.lines[3]["value"].get<bool>()) << "the menu music plays";
  // The label is down to its sprite tag, with no number behind it.
  EXPECT_EQ(r.lines[4]["text"], "<sprite=1>") << "the abandoned run's score is cleared";
  // Same measure as in the pause test: 3 s after Start the track must be past -1. If the pause had
  // left game time stopped, z would not have moved.
  EXPECT_LT(Z(r.lines[5]), -1.f) << "the next run moves: time runs at its normal scale";
}

// Fixes speed, bounds and direction of the key steering, with the drag as the reference for
// direction. The keys are held across several waits, so each position shows the effect of the keys
// down in the step before it.
TEST_F(DesktopScriptTest, ArrowsAndADSteerTheWayTheDragDoesAndStopAtTheSameBounds) {
  GameRun r = Game("--headless --ads offline",
                   std::string(kStartRun) +
                       // A drag to the right shows which way world x goes on screen.
                       "pointer down 270 800\nframes 1\npointer move 300 800\nframes 1\n"
                       "pointer up\nframes 1\n"
                       "get PlayerController position\n"
                       "key right down\nseconds 0.1\n"
                       "get PlayerController position\n"
                       "seconds 1\n"
                       "get PlayerController position\n"
                       "key right up\nkey a down\nseconds 0.2\n"
                       "get PlayerController position\n"
                       "key a up\nkey left down\nkey d down\nseconds 0.2\n"
                       "get PlayerController position\n"
                       "key d up\nseconds 2\n"
                       "get PlayerController position\n"
                       "key escape\nframes 1\nseconds 0.5\n"
                       "get PlayerController position\n"
                       "key left up\nquit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 7u) << r.Dump();
  const float dragX = X(r.lines[0]);
  // A drag that moved nothing would leave the direction unknown, and the signed checks below would
  // mean nothing.
  ASSERT_NE(dragX, 0.f);
  // Taken from the drag instead of being assumed, so the test holds whichever way the camera looks
  // at the world's x axis. Multiplying by it turns each check into "to the right on screen".
  const float right = dragX > 0.f ? 1.f : -1.f;  // world x of "to the right"
  const float x1 = X(r.lines[1]);
  // At 10 units/s, 0.1 s is worth about one unit; half of that is asked for, enough to show the
  // direction.
  EXPECT_GT((x1 - dragX) * right, 0.5f) << "the right key moves the car to the right";
  // Another second at 10 units/s would carry the car some 10 units further, so standing at exactly
  // 2.5 shows that the bound held it.
  EXPECT_FLOAT_EQ(X(r.lines[2]), 2.5f * right) << "held to the drag's bound";
  // Starts from the right bound: 2.5 less 10 units/s for 0.2 s leaves 0.5 on the right-hand side.
  // The allowed 0.05 is 5 ms of steering at that speed.
  EXPECT_NEAR(X(r.lines[3]), 2.5f * right - 2.f * right, 0.05f) << "A: 10 units/s to the left";
  EXPECT_FLOAT_EQ(X(r.lines[4]), X(r.lines[3])) << "left and right together cancel";
  // From 0.5 on the right to the left bound are 3 units, about 0.3 s of steering, so the 2 s with
  // only Left held are ample.
  EXPECT_FLOAT_EQ(X(r.lines[5]), -2.5f * right) << "the other bound";
  EXPECT_FLOAT_EQ(X(r.lines[6]), X(r.lines[5])) << "no steering while paused";
}

TEST_F(DesktopScriptTest, SpaceAndEnterPressTheButtonOnTopAndEscapeClosesPopupsAndSettings) {
  // The last part pauses with Escape and presses Enter, which starts the count; the 4 s after it
  // outlast the count of 3, so the panel must be gone when it is asked for.
  GameRun r = Game("--headless --ads offline",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   // No rewarded ad: the connection-failure panel, which Escape closes.
                   "click GameMenuManager.lstInfoLevel[1].Button_Ads_Click\nseconds 1\n"
                   "active AdsManager.ConnectFail_Menu\n"
                   "key escape\nseconds 1\n"
                   "active AdsManager.ConnectFail_Menu\n"
                   "click GameMenuManager.ButtonSetting\n"
                   "until ShowPopup.Settings.HidePopup_Click active timeout 5\nseconds 1\n"
                   "key return\nframes 2\n"
                   "active ShowPopup.Settings\n"
                   "key escape\nuntil ShowPopup.Settings inactive timeout 5\n"
                   "click GameMenuManager.lstInfoLevel[0].Button_Play_Click\n"
                   "until Loader.txtLoading text=Complete! timeout 30\nseconds 1\n"
                   "key space\nframes 2\n"
                   "active PlayerController.ButtonStart\n"
                   "seconds 3\nkey escape\nframes 2\n"
                   "key return\nseconds 4\n"
                   "active PauseMenu.PanelPause\n"
                   "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 5u) << r.Dump();
  EXPECT_TRUE(Active(r.lines[0]));
  EXPECT_FALSE(Active(r.lines[1])) << "Escape closed the connection-failure panel";
  EXPECT_TRUE(Active(r.lines[2])) << "the settings panel has no first button; Escape closes it";
  EXPECT_FALSE(Active(r.lines[3])) << "Space pressed Start";
  EXPECT_FALSE(Active(r.lines[4])) << "Enter on the pause panel is Resume";
}

// Works in two runs: the first only measures how many Down presses lead to the first card's Play,
// and the second uses that number. Buttons added above the cards therefore do not break the test,
// as long as 20 presses are enough.
TEST_F(DesktopScriptTest, ArrowsAndTabMoveTheFocusAndEnterPressesTheFocusedButton) {
  // Script text for n separate presses. The frame after each lets the game handle one step before
  // the next key arrives.
  auto downs = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key down\nframes 1\n";
    return s;
  };
  const std::string play = "get GameMenuManager.lstInfoLevel[0].Button_Play_Click focused\n";
  // A press and release close to a corner of the screen, used to take the focus away so that
  // counting can start from none.
  const std::string mouse = "pointer down 5 5\nframes 1\npointer up\nframes 1\n";
  // How many steps from no focus reach the first card's Play: the buttons above it (settings,
  // tabs, whatever the header holds) come first, from the top of the screen down.
  std::string probe = "until Loader.imgLoaderMenu inactive timeout 20\n";
  // Asks after every press whether Play has the focus, which gives 20 answers in the order of the
  // presses.
  for (int i = 0; i < 20; ++i) probe += "key down\nframes 1\n" + play;
  GameRun first = Game("--headless --ads offline", probe + "quit\n");
  ASSERT_EQ(first.status, 0) << first.Dump();
  // Answer i was asked after i + 1 presses, hence the + 1: a first "true" at index 4 means 5
  // presses. Zero stands for "not found" and also keeps the loop going until the first hit.
  int toPlay = 0;
  for (std::size_t i = 0; i < first.lines.size() && !toPlay; ++i)
    if (first.lines[i]["value"].get<bool>()) toPlay = static_cast<int>(i) + 1;
  // More than one is required because the settings button takes the first press, as the second run
  // checks; 1 would mean that the order had changed.
  ASSERT_GT(toPlay, 1) << "the first card's Play never got the focus:\n" << first.Dump();
  // The number of steps was measured from a first launch, so the second run has to begin from the
  // same state.
  fs::remove_all(root_ / "data");
  // toPlay is at most 20, so the 25 presses are more than the first card needs and the focus ends
  // on something further down. Enter is then tried twice, after a click that dropped the focus and
  // again with Play focused, and the loading screen tells the two apart.
  GameRun r = Game("--headless --ads offline",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   "key down\nframes 1\n"
                   "get GameMenuManager.ButtonSetting focused\n"
                   "key tab\nframes 1\n"
                   "get GameMenuManager.ButtonMenuTop(0) focused\n"
                   "key up\nframes 1\n"
                   "key return\nseconds 1\n"
                   "active ShowPopup.Settings\n"
                   "get GameMenuManager.ButtonSetting focused\n"
                   "key escape\nuntil ShowPopup.Settings inactive timeout 5\n" +
                       downs(25) + "get GameMenuManager.Content localPosition\n" + mouse +
                       // From no focus again to the first card's Play (scrolled back to).
                       downs(toPlay) + play + mouse + play +
                       "key return\nframes 30\nactive Loader.cgSceneLoad\n" + downs(toPlay) +
                       "get GameMenuManager.Content localPosition\n"
                       "key return\nframes 30\nactive Loader.cgSceneLoad\n"
                       "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 10u) << r.Dump();
  EXPECT_TRUE(r.lines[0]["value"].get<bool>()) << "the first button on screen: settings";
  EXPECT_TRUE(r.lines[1]["value"].get<bool>()) << "then the first tab";
  EXPECT_TRUE(Active(r.lines[2])) << "Enter pressed the focused settings button";
  EXPECT_FALSE(r.lines[3]["value"].get<bool>()) << "the covered button loses the focus";
  // The list's y grows as it scrolls down, so a value well above zero shows that the view followed
  // the focus.
  EXPECT_GT(r.lines[4]["value"][1].get<float>(), 100.f)
      << "focusing a card below the view scrolls the list to it";
  EXPECT_TRUE(r.lines[5]["value"].get<bool>());
  EXPECT_FALSE(r.lines[6]["value"].get<bool>()) << "a mouse press drops the focus";
  // The other half of this check is the last answer: the same Enter, with the focus on Play, does
  // bring up the loading screen.
  EXPECT_FALSE(Active(r.lines[7])) << "so Enter starts nothing";
  EXPECT_LT(r.lines[8]["value"][1].get<float>(), 200.f) << "the list scrolled back to Play";
  EXPECT_TRUE(Active(r.lines[9])) << "Enter on the focused Play starts the song";
}

TEST_F(DesktopScriptTest, WheelAndPageKeysScrollTheSongListAndTheEndGameList) {
  // With --autoplay the song is played to its end without input, which is how the script reaches
  // the end-game screen. The long timeout covers the whole song.
  GameRun r = Game("--headless --ads offline --autoplay",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   "key pagedown\nframes 1\n"
                   "get GameMenuManager.Content localPosition\n"
                   "pointer wheel 1\nframes 1\n"
                   "get GameMenuManager.Content localPosition\n"
                   "key pageup\nframes 1\n"
                   "get GameMenuManager.Content localPosition\n"
                   "pointer wheel -2\nframes 1\n"
                   "get GameMenuManager.Content localPosition\n"
                   "key pageup\nframes 1\n"
                   "click GameMenuManager.lstInfoLevel[0].Button_Play_Click\n"
                   "until SceneFinish.ButtonNoThank_Click active timeout 200\nseconds 1\n"
                   "click SceneFinish.ButtonNoThank_Click\n"
                   "until SceneEndGame.Replay_Click active timeout 30\nseconds 3\n"
                   "get SceneEndGame.Content localPosition\n"
                   "key pagedown\nframes 1\n"
                   "get SceneEndGame.Content localPosition\n"
                   "key return\nseconds 2\n"
                   "active SceneEndGame\n"
                   "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  // Keeps the answers to "get" and "active" and drops other output lines, so the indexes below
  // count those two kinds alone.
  std::vector<json> values;
  for (auto& l : r.lines)
    if (l.contains("value") || l.contains("active")) values.push_back(l);
  ASSERT_EQ(values.size(), 7u) << r.Dump();
  // Vertical scroll position of the i-th kept answer; valid for 0 to 5, since the last one is an
  // "active" answer without a value.
  auto y = [&](int i) { return values[i]["value"][1].get<float>(); };
  // Measured instead of fixed, because the next check needs only the difference that one wheel
  // notch makes.
  const float page = y(0);
  EXPECT_GT(page, 500.f) << "Page Down moves most of a screen";
  EXPECT_FLOAT_EQ(y(1), page - 150.f) << "a wheel notch up";
  // The list stood at page - 150, so a full page up would end at -150 without the clamp.
  EXPECT_FLOAT_EQ(y(2), 0.f) << "Page Up back to the top (clamped)";
  // Two notches of 150 each, counted from the top, where the Page Up before had put the list.
  EXPECT_FLOAT_EQ(y(3), 300.f) << "two notches down";
  EXPECT_FLOAT_EQ(y(4), 0.f);
  EXPECT_GT(y(5), 100.f) << "the end-game list scrolls";
  EXPECT_FALSE(Active(values[6])) << "Enter on the end-game screen is Replay";
}

// The size of a PNG file, from its header.
std::pair<int, int> PngSize(const fs::path& file) {
  // A PNG begins with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type.
  // Width and height follow at offsets 16 and 20, so 24 bytes are enough and no decoder is needed.
  std::ifstream in(file, std::ios::binary);
  // Zeroed, so a missing or cut-off file reads as 0 by 0 and fails the size check instead of
  // comparing leftover memory.
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), 24);
  // PNG numbers are big-endian: the bytes 0, 0, 2, 208 give 2 * 256 + 208 = 720.
  auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
  return {be(16), be(20)};
}

TEST_F(DesktopScriptTest, AnyScreenShapeShowsThePortraitGame) {
  const std::string a = (root_ / "a.png").string(), b = (root_ / "b.png").string();
  GameRun r = Game("--render --ads offline",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   "resize 1280 720\nframes 2\nscreenshot " +
                       a +
                       "\n"
                       "click GameMenuManager.lstInfoLevel[3].Button_Gold_Click\n"
                       "resize 500 2000\nframes 2\nscreenshot " +
                       b +
                       "\n"
                       "resize 0 10\nquit\n");
  // A refused resize makes the game exit with 1 as well, so the status alone cannot tell a machine
  // without off-screen rendering from the expected end; the error text decides.
  if (r.status != 0 && r.err.find("off-screen") != std::string::npos)
    GTEST_SKIP() << "no off-screen rendering here";
  // The last resize is refused; everything before it worked.
  EXPECT_EQ(r.status, 1) << r.Dump();
  ASSERT_EQ(r.lines.size(), 1u) << r.Dump();
  EXPECT_TRUE(r.lines[0].contains("error"));
  // The game keeps 9:16. At a height of 720 that is 720 * 9 / 16 = 405 wide, and the rest of the
  // 1280 is not part of the screenshot.
  EXPECT_EQ(PngSize(a), std::make_pair(405, 720)) << "landscape: the portrait frame, full height";
  // Here the width is the limit: 500 * 16 / 9 is 888.9, cut to 888 whole pixels of the 2000
  // available.
  EXPECT_EQ(PngSize(b), std::make_pair(500, 888)) << "tall: the portrait frame, full width";
}

// Needs a real window, so it runs neither headless nor with --render. OpenAL Soft's null driver
// stands in for a sound device, which a test machine may not have.
TEST_F(DesktopScriptTest, WindowResizesGoesFullscreenAndRemembersItsSize) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string a = (root_ / "a.png").string(), b = (root_ / "b.png").string(),
                    c = (root_ / "c.png").string(), d = (root_ / "d.png").string();
  GameRun r = Game("--ads offline",
                   "until Loader.imgLoaderMenu inactive timeout 20\n"
                   "resize 1280 720\nframes 3\nscreenshot " +
                       a +
                       "\n"
                       "key f11\nframes 5\nscreenshot " +
                       b +
                       "\n"
                       "key alt+return\nframes 5\nscreenshot " +
                       c + "\nquit\n",
                   "ALSOFT_DRIVERS=null");
  ASSERT_EQ(r.status, 0) << r.Dump();
  EXPECT_EQ(PngSize(a), std::make_pair(405, 720));
  const auto full = PngSize(b);
  // Holds on displays that give the frame more than 720 pixels of height; a virtual display for
  // this test has to be larger than that.
  EXPECT_GT(full.second, 720) << "fullscreen takes the whole display";
  // One pixel of width is worth 16 / 9, about 1.8, of height, so the tolerance of 2 allows for a
  // width rounded to a whole pixel.
  EXPECT_NEAR(full.first * 16.0 / 9.0, full.second, 2.0) << "and keeps the portrait shape";
  EXPECT_EQ(PngSize(c), std::make_pair(405, 720)) << "back to the window's own size";
  // The next start opens the window at the remembered size.
  GameRun again = Game("--ads offline",
                       "until Loader.imgLoaderMenu inactive timeout 20\nscreenshot " + d +
                           "\npref KEY_WINDOW_WIDTH\npref KEY_WINDOW_HEIGHT\nquit\n",
                       "ALSOFT_DRIVERS=null");
  ASSERT_EQ(again.status, 0) << again.Dump();
  EXPECT_EQ(PngSize(d), std::make_pair(405, 720));
  ASSERT_EQ(again.lines.size(), 2u) << again.Dump();
  // The saved numbers are those of the window, not of the 405 by 720 portrait frame inside it, and
  // the time in fullscreen has not replaced them.
  EXPECT_EQ(again.lines[0]["value"], 1280);
  EXPECT_EQ(again.lines[1]["value"], 720);
}

// Each case has to end by itself with status 1 and give its reason once. No script is passed, so
// nothing else would make the game quit.
TEST_F(DesktopScriptTest, StartsThatCannotGoOnSayWhyAndFail) {
  struct Case {
    const char* name;
    std::string prefix, options, message;
  } cases[] = {
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "",
       "no display: run with --headless (or under a virtual display)\n"},
      {"no such level", "", "--headless --ads offline --play-level 99 --autoplay",
       "--play-level 99: no such level"},
      {"no assets", "", "--headless --assets '" + (root_ / "nothing").string() + "'",
       "no game assets in"},
      {"level that cannot be downloaded", "", "--headless --ads offline --play-level 2 --autoplay",
       "no content server configured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = Game(c.options, "", c.prefix);
    EXPECT_EQ(r.status, 1) << r.Dump();
    const std::size_t at = r.err.find(c.message);
    EXPECT_NE(at, std::string::npos) << r.Dump();
    // Searches again from just behind the first hit. If there was none, at is npos and at + 1
    // wraps to 0; the search then fails again, so a missing message is reported once and not also
    // as a repeated one.
    EXPECT_EQ(r.err.find(c.message, at + 1), std::string::npos) << "said twice: " << r.Dump();
  }
  // The no-display line is the whole message, said once.
  GameRun r = Game("", "", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.err, "no display: run with --headless (or under a virtual display)\n");
}

// One script is run twice and differs only in --verbose, so a line that appears in the second run
// alone is there because of the flag.
TEST_F(DesktopScriptTest, ANormalStartIsQuietAndVerboseShowsTheDeveloperLines) {
  // The gold is set first because the script buys a level; the purchase starts a download, which
  // has to fail as no content source is given.
  const std::string script =
      "until Loader.imgLoaderMenu inactive timeout 20\n"
      "setpref KEY_MONEY_GOLD 500\n"
      "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
      "until Loader.txtTips text=CONNECTION ERROR! timeout 20\n"
      "quit\n";
  GameRun quiet = Game("--headless --ads offline", script);
  ASSERT_EQ(quiet.status, 0) << quiet.Dump();
  EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.err.find("load failed"), std::string::npos) << quiet.err;
  // Without a content server the download says so, instead of a resolver error.
  EXPECT_NE(quiet.err.find("no content server configured"), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.err.find("resolve"), std::string::npos) << quiet.err;

  // Undoes the first run's gold and purchase, so the second goes through the same steps.
  fs::remove_all(root_ / "data");
  GameRun loud = Game("--headless --ads offline --verbose", script);
  ASSERT_EQ(loud.status, 0) << loud.Dump();
  EXPECT_NE(loud.err.find("[info] RewardedInterstitialAd load failed"), std::string::npos)
      << loud.err;
}

// Four runs in turn: a folder with the level, one without it, one with a broken file, and a folder
// that does not exist. The first three reach the download through the same purchase; the last must
// already fail at the start.
TEST_F(DesktopScriptTest, AContentFolderServesTheSongsWithoutAServer) {
  if (!fs::exists(BuildDir() + "/content/datalevel_1")) GTEST_SKIP() << "demo content not built";
  fs::create_directories(root_ / "partial");
  const std::string script =
      "until Loader.imgLoaderMenu inactive timeout 20\n"
      "setpref KEY_MONEY_GOLD 1000\n"
      "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
      "until Loader.txtLoading text=Complete! timeout 30\nseconds 1\n"
      "click PlayerController.ButtonStart_Click\nseconds 4\n"
      "get SpawnNode localPosition\n"
      "quit\n";
  GameRun r = Game("--headless --ads offline --content-dir '" + BuildDir() + "/content'", script);
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 1u) << r.Dump();
  EXPECT_LT(Z(r.lines[0]), -1.f) << "level 1 plays from the folder";
  // Compares sizes, not contents; that the level plays is shown by the track having moved.
  EXPECT_EQ(fs::file_size(root_ / "data" / "datalevel_1"),
            fs::file_size(BuildDir() + "/content/datalevel_1"))
      << "and is cached like a download";

  // A folder without the level: the download fails as it would from a server.
  fs::remove_all(root_ / "data");
  // The data folder has just been emptied for a reason: a level cached by the run before could be
  // played without a look at the content folder, and the missing file would go unnoticed.
  GameRun missing =
      Game("--headless --ads offline --content-dir '" + (root_ / "partial").string() + "'",
           "until Loader.imgLoaderMenu inactive timeout 20\n"
           "setpref KEY_MONEY_GOLD 1000\n"
           "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
           "until Loader.txtTips text=CONNECTION ERROR! timeout 20\nquit\n");
  ASSERT_EQ(missing.status, 0) << missing.Dump();
  EXPECT_NE(missing.err.find("not in the content folder"), std::string::npos) << missing.err;

  // A broken file there: the same, with the reason, and nothing cached.
  fs::remove_all(root_ / "data");
  std::ofstream(root_ / "partial" / "datalevel_1") << "not a level file";
  GameRun broken =
      Game("--headless --ads offline --content-dir '" + (root_ / "partial").string() + "'",
           "until Loader.imgLoaderMenu inactive timeout 20\n"
           "setpref KEY_MONEY_GOLD 1000\n"
           "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
           "until Loader.txtTips text=CONNECTION ERROR! timeout 20\nquit\n");
  ASSERT_EQ(broken.status, 0) << broken.Dump();
  // The message names the file, so someone filling a content folder can tell which one is at
  // fault.
  EXPECT_NE(broken.err.find("AssetBundler: level file datalevel_1"), std::string::npos)
      << broken.err;
  EXPECT_FALSE(fs::exists(root_ / "data" / "datalevel_1"));
  GameRun noFolder = Game("--headless --content-dir '" + (root_ / "none").string() + "'");
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.err.find("does not exist"), std::string::npos) << noFolder.err;
}

}  // namespace

namespace {

TEST_F(DesktopScriptTest, TheNewDriverCommandsAnswerBadArgumentsWithErrors) {
  // Six of these lines are wrong in their own way: a bad word, a missing number, a fraction, a
  // size out of range. The valid lines after them print nothing, so exactly six answers are
  // expected.
  GameRun r = Game("--headless --ads offline",
                   "frames 2\n"
                   "key a sideways\n"
                   "pointer wheel lots\n"
                   "pointer wheel\n"
                   "resize 10\n"
                   "resize 1.5 7\n"
                   "resize 99999 100\n"
                   "resize 600 400\n"  // fine: the headless screen follows
                   "key a down\nkey a up\npointer wheel -1\n"
                   "quit\n");
  // An error does not stop the script, as the six answers show, but it is remembered and makes the
  // exit status 1 even though "quit" was reached.
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 6u) << r.Dump();
  for (auto& l : r.lines) EXPECT_TRUE(l.contains("error")) << l.dump();
}

}  // namespace

// On a desktop RATE US opens the software centre's page of the game, not a phone store's; with
// no software centre a line over the panel says so. The desktop's answer comes from xdg-mime over
// XDG folders of the test's own, with nothing in them. The privacy page goes to $BROWSER, here
// `true`, so no real browser starts; it opens, and the line about the store stays.
TEST_F(DesktopScriptTest, StoreLinksOpenTheSoftwareCentreOrSayThereIsNone) {
  // Shared by name and order with the windowed script below: notice after Rate, notice after
  // Privacy, panel at once, panel 5 s later, and the log as the fifth answer.
  const std::string script =
      "until Loader.imgLoaderMenu inactive timeout 20\n"
      "click SettingManager.ShowPopup_Click\nseconds 1\n"
      "click SettingManager.Button_Rate\nframes 2\n"
      "text LinkNotice.txtNotice\n"
      "click SettingManager.Button_Privacy\nframes 2\n"
      "text LinkNotice.txtNotice\n"
      "active LinkNotice.PanelNotice\n"
      "seconds 5\nactive LinkNotice.PanelNotice\n"
      "log\nquit\n";
  GameRun headless = Game("--headless --ads offline", script);
  ASSERT_EQ(headless.status, 0) << headless.Dump();
  ASSERT_EQ(headless.lines.size(), 5u) << headless.Dump();
  // The log as one text, to search for parts of lines. The JSON writer leaves slashes unescaped,
  // so addresses can be looked for as they are.
  const std::string log = headless.lines[4].dump();
  EXPECT_NE(log.find("Open address: appstream://io.github.velotunnel.VeloTunnel"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("market://"), std::string::npos) << log;
  EXPECT_EQ(headless.lines[2]["active"], false) << "headless opens nothing, so nothing failed";

  // The headless half has been checked by now; a failure there still counts, while a machine
  // without a display skips the rest.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const fs::path empty = root_ / "xdg";
  fs::create_directories(empty);
  // The shell sets ALSOFT_DRIVERS for env, which passes it on, takes XDG_CURRENT_DESKTOP away and
  // adds the remaining settings. Pointing all four XDG variables at the empty folder keeps the
  // handlers installed on the test machine from answering.
  const std::string desktop =
      "ALSOFT_DRIVERS=null env -u XDG_CURRENT_DESKTOP BROWSER=true"
      " XDG_CONFIG_HOME='" +
      empty.string() + "' XDG_DATA_HOME='" + empty.string() + "' XDG_DATA_DIRS='" + empty.string() +
      "' XDG_CONFIG_DIRS='" + empty.string() + "'";
  const std::string shot = (root_ / "notice.png").string();
  GameRun windowed = Game("--ads offline",
                          "until Loader.imgLoaderMenu inactive timeout 20\n"
                          "click SettingManager.ShowPopup_Click\nseconds 1\n"
                          "click SettingManager.Button_Rate\nframes 2\n"
                          "text LinkNotice.txtNotice\nscreenshot " +
                              shot +
                              "\n"
                              "click SettingManager.Button_Privacy\nframes 2\n"
                              "text LinkNotice.txtNotice\n"
                              "active LinkNotice.PanelNotice\n"
                              "seconds 5\nactive LinkNotice.PanelNotice\nlog\nquit\n",
                          desktop);
  ASSERT_EQ(windowed.status, 0) << windowed.Dump();
  ASSERT_EQ(windowed.lines.size(), 5u) << windowed.Dump();
  EXPECT_EQ(windowed.lines[0]["text"], "No software centre here to open the store page");
  EXPECT_EQ(windowed.lines[1]["text"], "No software centre here to open the store page");
  EXPECT_NE(windowed.lines[4].dump().find("Open address: https://velotunnel.example/privacy"),
            std::string::npos)
      << windowed.Dump();
  EXPECT_EQ(windowed.lines[2]["active"], true);
  EXPECT_EQ(windowed.lines[3]["active"], false) << "the line goes after a few seconds";
  // TearDown deletes the screenshot with the test's folder, so it is copied out when a place is
  // named. The folder has to exist already: copy_file throws otherwise.
  if (const char* keep = std::getenv("VT_KEEP_SCREENSHOTS"))
    fs::copy_file(shot, fs::path(keep) / "notice.png", fs::copy_options::overwrite_existing);
}

// A desktop player's keys and cues. Escape closes a full-screen ad once its close button shows
// (before that it does nothing, and certainly does not pause what is behind), and the TIMING
// panel, leaving the settings open. A gold price without the gold jolts the counter and flashes
// it red, then it is back at rest in its own colour. The start hint names the arrow keys.
TEST_F(DesktopScriptTest, EscapeClosesAdsAndTimingAndAMissingGoldPriceShows) {
  // No wait for the menu here: the ad of the launch is itself the subject. Escape is pressed once
  // before its close button shows and once after, and the first press must reach neither the ad
  // nor the game behind it.
  GameRun ads = Game("--headless --ads online",
                     "until SimulatedAd/FullScreen active timeout 20\n"
                     "key escape\nframes 2\n"
                     "active SimulatedAd/FullScreen\nactive PauseMenu.PanelPause\n"
                     "until SimulatedAd/FullScreen/Close active timeout 10\n"
                     "key escape\nframes 2\n"
                     "active SimulatedAd/FullScreen\nquit\n");
  ASSERT_EQ(ads.status, 0) << ads.Dump();
  ASSERT_EQ(ads.lines.size(), 3u) << ads.Dump();
  EXPECT_TRUE(Active(ads.lines[0])) << "no close button yet: the ad stays";
  EXPECT_FALSE(Active(ads.lines[1]));
  EXPECT_FALSE(Active(ads.lines[2])) << "Escape closed it as the close button would";

  // The data is new and no gold is set, so the price of level 1 cannot be paid. The last part uses
  // kStartRun up to its click on Start, which leaves the game on the start screen where the hint
  // is shown.
  GameRun r =
      Game("--headless --ads offline",
           "until Loader.imgLoaderMenu inactive timeout 20\n"
           "click SettingManager.ShowPopup_Click\nseconds 1\n"
           "click SettingManager.ButtonTiming\nseconds 1\n"
           "active TimingCalibration\n"
           "key escape\nseconds 1\n"
           "active TimingCalibration\nactive ShowPopup.Settings.Popup\n"
           "key escape\nseconds 1\nactive ShowPopup.Settings.Popup\n"
           "get DataManager.GoldMenu localPosition\n"
           "get DataManager.tmpMoneyGold color\n"
           "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\nframes 4\n"
           "get DataManager.GoldMenu localPosition\n"
           "get DataManager.tmpMoneyGold color\n"
           "seconds 1\n"
           "get DataManager.GoldMenu localPosition\n"
           "get DataManager.tmpMoneyGold color\n" +
               std::string(kStartRun).substr(0, std::string(kStartRun).find("click Player")) +
               "text PlayerController.Hint\nquit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  ASSERT_EQ(r.lines.size(), 11u) << r.Dump();
  EXPECT_TRUE(Active(r.lines[0]));
  EXPECT_FALSE(Active(r.lines[1])) << "Escape closed the timing panel";
  EXPECT_TRUE(Active(r.lines[2])) << "and left the settings open";
  EXPECT_FALSE(Active(r.lines[3])) << "a second Escape goes back from the settings";
  // Position and colour before the click, kept as JSON so that the later answers can be compared
  // with them whole.
  const json rest = r.lines[4]["value"], yellow = r.lines[5]["value"];
  EXPECT_NE(r.lines[6]["value"], rest) << "the counter jolts";
  const json flashed = r.lines[7]["value"];
  // Read 4 frames after the click, while the flash is still on: red nearly full and green low,
  // which a yellow could not satisfy.
  EXPECT_GT(flashed[0].get<float>(), 0.9f);
  EXPECT_LT(flashed[1].get<float>(), 0.3f) << "red: " << flashed;
  // An exact comparison: the jolt has to end on the very position it began from, or repeated
  // clicks would make the counter drift.
  EXPECT_EQ(r.lines[8]["value"], rest) << "and comes back to rest";
  EXPECT_EQ(r.lines[9]["value"], yellow) << "in its own colour";
  EXPECT_EQ(r.lines[10]["text"], "DRAG OR USE \u2190 \u2192 TO STEER");
}

// TEST AUDIO taps along to clicks; with no audio device nothing can be heard, so it says so
// instead of measuring taps against silence. (--realtime: headless, but wanting a real output.)
TEST_F(DesktopScriptTest, TestAudioWithoutAnAudioDeviceSaysSo) {
  // "null" is an OpenAL Soft driver that opens a device without sound, so the test can begin. A
  // name it does not know leaves it without a driver, and no device can be opened.
  struct Case {
    const char* drivers;
    const char* status;
  } cases[] = {
      {"null", "Listen... tap on every click"},
      {"no-such-driver", "No audio output: nothing to test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drivers);
    fs::remove_all(root_ / "data");
    GameRun r = Game("--realtime --ads offline",
                     "until Loader.imgLoaderMenu inactive timeout 30\n"
                     "click SettingManager.ShowPopup_Click\nseconds 1\n"
                     "click SettingManager.ButtonTiming\nseconds 1\n"
                     "click TimingCalibration.StartAudioTest\nframes 2\n"
                     "text TimingCalibration.txtStatus\nquit\n",
                     std::string("ALSOFT_DRIVERS=") + c.drivers);
    ASSERT_EQ(r.status, 0) << r.Dump();
    ASSERT_EQ(r.lines.size(), 1u) << r.Dump();
    EXPECT_EQ(r.lines[0]["text"], c.status);
  }
}

// A desktop has nothing that vibrates: its settings show no VIBRATION switch, and the rows
// below move up into its place. A device with vibration (--vibration on) keeps it.
TEST_F(DesktopScriptTest, VibrationShowsOnlyWhereTheDeviceVibrates) {
  struct Case {
    const char* options;
    bool shown;
  } cases[] = {{"", false}, {"--vibration on", true}, {"--vibration off", false}};
  // One height for each case, in the order of the cases: by default, switched on, switched off. A
  // failed ASSERT leaves the test, so all three are there once the loop is done.
  std::vector<float> timingY;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    GameRun r = Game(std::string("--headless --ads offline ") + c.options,
                     "until Loader.imgLoaderMenu inactive timeout 20\n"
                     "click SettingManager.ShowPopup_Click\nseconds 1\n"
                     "active SettingManager.ButtonVibra\n"
                     "get SettingManager.ButtonTiming localPosition\nquit\n");
    ASSERT_EQ(r.status, 0) << r.Dump();
    ASSERT_EQ(r.lines.size(), 2u) << r.Dump();
    EXPECT_EQ(Active(r.lines[0]), c.shown);
    timingY.push_back(r.lines[1]["value"][1].get<float>());
  }
  // Local y grows upwards, so the larger value without the switch means the row stands higher, by
  // more than 100 units.
  EXPECT_GT(timingY[0], timingY[1] + 100.f) << "TIMING moved up into the hidden row's place";
  // Switching vibration off by option must give the same layout as the desktop's default, not just
  // hide the switch and leave a gap.
  EXPECT_FLOAT_EQ(timingY[0], timingY[2]);
}
