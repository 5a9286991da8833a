// The player's own songs through the real game binary: a file dropped on the window (the
// driver's `drop` posts the same event) becomes a card after the shipped songs, plays to the end
// with the bot, keeps its stars across a restart, a rebuilt demo catalog and a later catalog with
// more songs; the "Add song" entry takes a typed path and shows each refusal's reason, leaving
// the library as it was; a card removes its song; a damaged library never breaks the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/SingleInstance.h"
#include "platform/songs/Sha256.h"
#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Falls back to the current directory when VT_BUILD_DIR is unset; the assets, app and tools
// folders are looked up below whatever this returns.
std::string BuildDir() {
  const char* d = std::getenv("VT_BUILD_DIR");
  return d ? d : ".";
}

// Reads in binary so that ShortHash sees the file's exact bytes. A file that cannot be opened
// gives an empty string rather than an error, so a caller that parses the result gets a discarded
// JSON value.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first 16 hex digits (8 bytes) of the file's SHA-256. The game uses the same prefix in the
// library's file names, "mysong_" plus these digits, and in the star key KEY_MYSONG_STAR_, so
// tests can work out both from the source file alone.
std::string ShortHash(const fs::path& p) {
  std::string b = Slurp(p);
  return vt::Sha256::Hex(std::vector<std::uint8_t>(b.begin(), b.end())).substr(0, 16);
}

// Parsing runs with exceptions off, so a missing or malformed catalog counts as 0 songs; SetUp
// then turns that 0 into a failure.
int ShippedSongs(const fs::path& assets) {
  json c = json::parse(Slurp(assets / "catalog.json"), nullptr, false);
  return c.is_object() ? static_cast<int>(c["Level"].size()) : 0;
}

// What one run of the game left behind. The status stays -1 when the command could not be started,
// so a check for 0 fails in that case too.
struct GameRun {
  int status = -1;
  std::vector<json> lines;
  std::string Dump() const {
    std::string s;
    for (const json& l : lines) s += l.dump() + "\n";
    return s;
  }
  // The n-th answer that has this key.
  json Answer(const std::string& key, int n = 0) const {
    // The counter drops only on lines that hold the key, because && stops at the first false test.
    // With n = 1 the first match makes it 0 and is passed over, and the second match is returned.
    for (const json& l : lines)
      if (l.is_object() && l.contains(key) && n-- == 0) return l[key];
    // Too few answers give a null, which compares unequal to an expected value; calling get<int>()
    // or the like on it throws, so check the type first where that matters.
    return nullptr;
  }
  bool HasError() const { return !Answer("error").is_null(); }
};

// Gives each test its own folder, and lets it start the game several times over the same data
// folder to stand for restarts.
class MySongsScriptTest : public gamerunner::GameBinaryTest {
 protected:
  void SetUp() override {
    gamerunner::GameBinaryTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be tested for
    // here before going on.
    if (IsSkipped()) return;
    if (!fs::exists(fs::path(BuildDir()) / "assets" / "catalog.json"))
      GTEST_SKIP() << "demo content not built";
    // The process id and the test's name keep tests that run at the same time in separate folders.
    // Whatever an earlier process with the same id left there is removed first.
    root_ = fs::temp_directory_path() /
            ("vt_mysongs_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // Shared by each Game call of a test and not cleared between them: saved stars and the song
    // library carry over from one run to the next.
    fs::create_directories(root_ / "data");
    assets_ = fs::path(BuildDir()) / "assets";
    shipped_ = ShippedSongs(assets_);
    // A fatal failure here keeps the test body from running, so tests may count on at least one
    // shipped song.
    ASSERT_GT(shipped_, 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp; root_ is still empty then and there is nothing to
    // remove.
    if (!root_.empty()) fs::remove_all(root_);
  }

  // A demo song rendered by the tools, `seconds` long.
  fs::path Song(const std::string& name, int demo, int seconds) {
    fs::path out = root_ / name;
    // The single quotes around the output path let a song name contain spaces, as "good song.ogg"
    // does.
    std::string cmd = BuildDir() + "/tools/velotunnel-tools synth --quiet --demo " +
                      std::to_string(demo) + " --seconds " + std::to_string(seconds) + " -o '" +
                      out.string() + "'";
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }

  GameRun Game(const std::string& script, const std::string& args = "",
               const fs::path& assets = {}) {
    fs::path file = root_ / "script.txt";
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the game opens it.
    std::ofstream(file) << script;
    // Extra arguments go last, after the script option, which is also where a song file to open is
    // passed. Error output is appended, so stderr.txt collects that of all the test's runs.
    std::string cmd = "ALSOFT_DRIVERS=null '" + BuildDir() +
                      "/app/velotunnel' --headless --ads offline --data-dir '" +
                      (root_ / "data").string() + "' --assets '" +
                      (assets.empty() ? assets_ : assets).string() + "' --script '" +
                      file.string() + "' " + args + " 2>>'" + (root_ / "stderr.txt").string() + "'";
    gamerunner::CommandRun out = gamerunner::RunCommand(cmd);
    GameRun r;
    if (!out.started) return r;
    r.status = gamerunner::ExitStatus(out.raw);
    r.lines = gamerunner::JsonLines(out.out);
    return r;
  }

  // The script's name for a card or one of its parts: Card(9, "STATUS") gives
  // "GameMenuManager.lstInfoLevel[9].STATUS".
  std::string Card(int id, const std::string& field = "") const {
    return "GameMenuManager.lstInfoLevel[" + std::to_string(id) + "]" +
           (field.empty() ? "" : "." + field);
  }

  // Read from disk on each call, so it shows the state after the latest run. A missing or
  // malformed file gives a discarded value instead of an exception.
  json Library() const {
    return json::parse(Slurp(root_ / "data" / "songs" / "catalog.json"), nullptr, false);
  }

  fs::path root_, assets_;
  // Shipped songs take ids 0 to shipped_ - 1, so this number is also the id of the player's first
  // song.
  int shipped_ = 0;
};

// Four runs over one data folder: add and play the song, restart, restart with a rebuilt catalog,
// restart with a longer one. The stars won in the first run are the reference for the other three.
TEST_F(MySongsScriptTest, ADroppedSongPlaysAndKeepsItsStarsAcrossRestartsAndNewCatalogs) {
  fs::path song = Song("mine.ogg", 4, 26);
  const int mine = shipped_;  // after the shipped songs
  // Answers are picked by key and position, so a line added to the script shifts the indices
  // checked below. Both `get` and `pref` answer under "value": here 0 is the music, 1 the stars
  // under the hash and 2 the stars under the level id.
  GameRun first = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "drop " +
          song.string() +
          "\n"
          "until MySongsMenu.ProgressCard active timeout 5\n"
          "get MusicManager.aSource playing\n"
          "until " +
          Card(mine) +
          " active timeout 120\n"
          "text MySongsMenu.txtProgress\n"
          "text " +
          Card(mine, "STATUS") +
          "\n"
          "active " +
          Card(mine, "ButtonPlay") +
          "\n"
          "click GameMenuManager.ButtonMenuTop(1)\n"
          "active " +
          Card(mine) +
          "\n"
          "click GameMenuManager.ButtonMenuTop(4)\n"
          "active " +
          Card(0) +
          "\n"
          "active " +
          Card(mine) +
          "\n"
          "click " +
          Card(mine, "Button_Play_Click") +
          "\n"
          "until SceneFinish.ButtonNoThank_Click active timeout 300\n"
          "click SceneFinish.ButtonNoThank_Click\n"
          "until SceneEndGame.Home_Click active timeout 30\n"
          "seconds 4\n"
          "pref KEY_MYSONG_STAR_" +
          ShortHash(song) +
          "\n"
          "pref KEY_LEVEL_STAR" +
          std::to_string(mine) +
          "\n"
          "quit\n",
      "--autoplay");
  ASSERT_EQ(first.status, 0) << first.Dump();
  EXPECT_EQ(first.Answer("text", 0), "Added to MY SONGS");
  EXPECT_EQ(first.Answer("text", 1), "<sprite=0>") << "tagged new";
  EXPECT_EQ(first.Answer("active", 0), true) << "unlocked: Play";
  EXPECT_EQ(first.Answer("active", 1), true) << "in NEW";
  EXPECT_EQ(first.Answer("active", 2), false) << "MY SONGS hides the shipped songs";
  EXPECT_EQ(first.Answer("active", 3), true);
  json run = first.Answer("autoplay");
  ASSERT_TRUE(run.is_object()) << first.Dump();
  EXPECT_EQ(run["result"], "finish") << "played from its local level file, no server";
  EXPECT_EQ(run["level"], mine);
  const int stars = run["stars"].get<int>();
  // An unset star key reads as 0, so with no stars won a lost save would look the same as a kept
  // one.
  ASSERT_GT(stars, 0);
  EXPECT_EQ(first.Answer("value", 0), true) << "the menu music plays on while the song is analysed";
  EXPECT_EQ(first.Answer("value", 1), stars) << "saved under the song's hash";
  EXPECT_EQ(first.Answer("value", 2), 0) << "nothing under a level id";

  // A restart: the song is still there with its stars.
  const std::string check =
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "text " +
      Card(mine, "NAMESONG") +
      "\n"
      "text " +
      Card(mine, "BESTSTAR") +
      "\n"
      "quit\n";
  GameRun second = Game(check);
  ASSERT_EQ(second.status, 0) << second.Dump();
  // The title is not fixed in the test; the one shown here becomes the expected value for the next
  // two runs.
  const json name = second.Answer("text", 0);
  EXPECT_EQ(second.Answer("text", 1), "<sprite=" + std::to_string(stars) + ">");

  // The demo catalog rebuilt by the tools (as a build does after a tools change), into a copy of
  // the assets: the player's songs never lived there, so nothing changes.
  fs::path assets2 = root_ / "assets2";
  // Works on a copy, because the build's own assets are shared with other tests.
  fs::copy(assets_, assets2, fs::copy_options::recursive);
  std::string cmd = BuildDir() + "/tools/velotunnel-tools demo-catalog -o '" +
                    (assets2 / "catalog.json").string() + "' '" +
                    (assets2 / "level_0.json").string() + "'";
  // Starts at 1 because level 0 was already named above from the copied assets. With 9 shipped
  // songs this adds level_1 to level_8.
  for (int k = 1; k < shipped_; ++k)
    cmd += " '" + BuildDir() + "/tools/demo/level_" + std::to_string(k) + ".json'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The count must not change, or Card(mine) in the reused script would name a different song.
  ASSERT_EQ(ShippedSongs(assets2), shipped_);
  GameRun third = Game(check, "", assets2);
  ASSERT_EQ(third.status, 0) << third.Dump();
  EXPECT_EQ(third.Answer("text", 0), name);
  EXPECT_EQ(third.Answer("text", 1), "<sprite=" + std::to_string(stars) + ">");

  // A later version ships one song more: the player's song moves down one place and keeps its
  // stars; the new shipped song at its old place inherits nothing.
  json catalog = json::parse(Slurp(assets2 / "catalog.json"));
  // A copy, not a reference: appending to the same array may move its elements.
  json extra = catalog["Level"][1];
  extra["name"] = "Bonus Track";
  catalog["Level"].push_back(extra);
  std::ofstream(assets2 / "catalog.json") << catalog.dump(2);
  // With 9 shipped songs before, the bonus track now has id 9 and the player's song id 10, hence
  // mine + 1 for the player's song and mine for the new one.
  GameRun fourth = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "text " +
          Card(mine + 1, "NAMESONG") +
          "\n"
          "text " +
          Card(mine + 1, "BESTSTAR") +
          "\n"
          "text " +
          Card(mine, "NAMESONG") +
          "\n"
          "active " +
          Card(mine, "ButtonPlay") +
          "\n"
          "pref KEY_LEVEL_STAR" +
          std::to_string(mine) +
          "\n"
          "quit\n",
      "", assets2);
  ASSERT_EQ(fourth.status, 0) << fourth.Dump();
  EXPECT_EQ(fourth.Answer("text", 0), name);
  EXPECT_EQ(fourth.Answer("text", 1), "<sprite=" + std::to_string(stars) + ">");
  EXPECT_EQ(fourth.Answer("text", 2), "Bonus Track");
  EXPECT_EQ(fourth.Answer("active", 0), false) << "the new shipped song is locked as usual";
  EXPECT_EQ(fourth.Answer("value", 0), 0);
}

TEST_F(MySongsScriptTest, TheAddSongEntryTakesAPathAndEachRefusalSaysWhyAndChangesNothing) {
  fs::path song = Song("good song.ogg", 6, 24);
  // Twelve seconds is below what the game accepts, while the 24 seconds of the good song is
  // enough.
  fs::path shortSong = Song("short.ogg", 2, 12);
  // The extension is one the game takes but the content is text, so the refusal has to come from
  // looking inside the file.
  std::ofstream(root_ / "notes.mp3") << "just some text\n";
  fs::create_directories(root_ / "a folder");
  const int mine = shipped_;
  const std::string until = "until MySongsMenu.txtProgress ";
  // Varies how a path is entered: a wrong last letter removed with backspace, the return key
  // instead of the button, a path in quotes, and one with a bare space. The too-short message is
  // read after a pause rather than waited for, because its full text is not fixed here.
  GameRun r = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "click GameMenuManager.ButtonMenuTop(4)\n"
      "active MySongsMenu.AddPanel\n"
      "type " +
      (root_ / "a folderx").string() +
      "\n"
      "key backspace\n"
      "click MySongsMenu.ButtonAddSong_Click\n" +
      until +
      "text=a folder is a folder, not an audio file timeout 10\n"
      "type " +
      (root_ / "notes.mp3").string() +
      "\n"
      "key return\n" +
      until +
      "text=notes.mp3 is not an audio file (Ogg, MP3, FLAC or WAV) timeout 10\n"
      "type '" +
      shortSong.string() +
      "'\n"
      "click MySongsMenu.ButtonAddSong_Click\n"
      "seconds 2\n"
      "text MySongsMenu.txtProgress\n"
      "type " +
      (root_ / "nowhere.ogg").string() +
      "\n"
      "click MySongsMenu.ButtonAddSong_Click\n" +
      until + "text=no such file: " + (root_ / "nowhere.ogg").string() +
      " timeout 10\n"
      "click MySongsMenu.ButtonProgress_Click\n"
      "active MySongsMenu.ProgressCard\n"
      "type " +
      song.string() +
      "\n"
      "click MySongsMenu.ButtonAddSong_Click\n"
      "until " +
      Card(mine) +
      " active timeout 120\n"
      "get MySongsMenu.AddPanel localPosition\n"
      "get " +
      Card(mine) +
      " localPosition\n"
      "drop " +
      song.string() +
      "\n"
      "seconds 1\n"
      "text MySongsMenu.txtProgress\n"
      "text " +
      Card(mine, "NAMESONG") +
      "\n"
      "click GameMenuManager.ButtonMenuTop(0)\n"
      "frames 2\n"
      "get " +
      Card(0) +
      " localPosition\n"
      "quit\n");
  EXPECT_EQ(r.status, 0) << r.Dump();
  EXPECT_EQ(r.Answer("active", 0), true);
  EXPECT_EQ(r.Answer("active", 1), false) << "a tap puts the outcome away";
  // rfind with position 0 tests for a prefix. The text ends in the first digit of the measured
  // length, so a 12-second song matches whatever decimals follow.
  EXPECT_EQ(r.Answer("text", 0).get<std::string>().rfind("short.ogg is too short to chart: 1", 0),
            0u)
      << r.Dump();
  const json name = r.Answer("text", 2);
  ASSERT_TRUE(name.is_string()) << r.Dump();
  // Passing the title through json and dump() puts it in double quotes with any escapes, the way
  // the message shows it. The singer comes from the library's only entry.
  EXPECT_EQ(r.Answer("text", 1), "good song.ogg is already in your songs as " +
                                     json(name.get<std::string>()).dump() + " by " +
                                     Library()["Level"][0]["singer"].get<std::string>());
  json lib = Library();
  ASSERT_TRUE(lib.is_object());
  // One entry after four refused paths and a repeated drop: only the good song was stored.
  EXPECT_EQ(lib["Level"].size(), 1u) << lib.dump();
  // Counts the level files as well, since a refused song could leave a file behind without being
  // listed in the catalog.
  int files = 0;
  for (auto& e : fs::directory_iterator(root_ / "data" / "songs"))
    files += e.path().filename().string().rfind("mysong_", 0) == 0;
  EXPECT_EQ(files, 1);
  // The new card sits below the entry, not over it (tops, in canvas units down the list); with
  // the entry gone (ALL) the first card starts where the entry did.
  const float entryTop = r.Answer("value", 0)[1], cardTop = r.Answer("value", 1)[1];
  // Heights grow upwards, so a card further down the list has the smaller value; it must start at
  // least 250 units below the entry's top.
  EXPECT_LE(cardTop, entryTop - 250.f) << r.Dump();
  EXPECT_FLOAT_EQ(r.Answer("value", 2)[1].get<float>(), entryTop) << r.Dump();
}

TEST_F(MySongsScriptTest, ACardRemovesItsSongAfterAskingOnce) {
  // Two songs, so that removing the first shows what happens to the one after it.
  fs::path a = Song("a.ogg", 3, 24), b = Song("b.ogg", 8, 24);
  const int mine = shipped_;
  // Waiting for the second card covers both drops. The first click on remove only changes the
  // button to a question and the second one deletes. The other song still answers to mine + 1 for
  // the rest of this run; ids close up at the next start.
  GameRun add = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "drop " +
      a.string() +
      "\n"
      "drop " +
      b.string() +
      "\n"
      "until " +
      Card(mine + 1) +
      " active timeout 120\n"
      "click GameMenuManager.ButtonMenuTop(4)\n"
      "click " +
      Card(mine, "Button_Remove_Click") +
      "\n"
      "text " +
      Card(mine, "ButtonRemove") +
      "\n"
      "active " +
      Card(mine) +
      "\n"
      "click " +
      Card(mine, "Button_Remove_Click") +
      "\n"
      "text MySongsMenu.txtProgress\n"
      "text " +
      Card(mine + 1, "NAMESONG") +
      "\n"
      "quit\n");
  ASSERT_EQ(add.status, 0) << add.Dump();
  EXPECT_EQ(add.Answer("text", 0), "SURE?");
  EXPECT_EQ(add.Answer("active", 0), true) << "one click only asks";
  EXPECT_EQ(add.Answer("text", 1), "Removed from MY SONGS");
  const json kept = add.Answer("text", 2);
  json lib = Library();
  ASSERT_EQ(lib["Level"].size(), 1u) << lib.dump();
  EXPECT_EQ(lib["Level"][0]["name"], kept);
  // The level file must go along with the catalog entry; its name follows from the hash of the
  // source song.
  EXPECT_FALSE(fs::exists(root_ / "data" / "songs" / ("mysong_" + ShortHash(a))));

  // Next start: the remaining song takes the first place after the shipped ones.
  GameRun next = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "text " +
      Card(mine, "NAMESONG") +
      "\n"
      "active " +
      Card(mine + 1) +
      "\n"
      "quit\n");
  EXPECT_EQ(next.Answer("text", 0), kept) << next.Dump();
  // `active` on a card that does not exist answers with an error, which is how the script shows
  // that the list ends here.
  EXPECT_TRUE(next.HasError()) << "no card after it";
}

TEST_F(MySongsScriptTest, ADamagedLibraryIsSkippedEntryByEntryAndNeverBreaksTheMenu) {
  // The library is written by hand before the game's first start, so the game meets the damage
  // while loading.
  fs::create_directories(root_ / "data" / "songs");
  // 64 characters, the length of a SHA-256 in hex; the file name uses the first 16 of them, as for
  // a real song.
  const std::string h(64, 'c');
  // This file exists but cannot be read as a level, so the entry passes the listing and fails only
  // when played.
  std::ofstream(root_ / "data" / "songs" / ("mysong_" + h.substr(0, 16))) << "no zip at all";
  json entry = {{"id", 1},
                {"name", "Broken Zip"},
                {"singer", "Nobody"},
                {"timesong", 30},
                {"status", 1},
                {"sizeball", 4},
                {"hash", h},
                {"file", "mysong_" + h.substr(0, 16)}};
  // The same entry pointing to a file that is never created, so this one must be dropped at
  // listing time.
  json missing = entry;
  missing["hash"] = std::string(64, 'd');
  missing["file"] = "mysong_dddddddddddddddd";
  missing["name"] = "Gone";
  // The inner braces make an array of three and the outer pair an object with the key "Level". The
  // good entry comes last, so the game has to get past both bad ones to reach it, and it still
  // becomes Card(mine): skipped entries take no id.
  std::ofstream(root_ / "data" / "songs" / "catalog.json")
      << json{{"Level", {missing, "junk", entry}}}.dump();
  const int mine = shipped_;
  GameRun r = Game(
      "until Loader.imgLoaderMenu inactive timeout 30\n"
      "active " +
      Card(0, "ButtonPlay") +
      "\n"
      "text " +
      Card(mine, "NAMESONG") +
      "\n"
      "log\n"
      "click GameMenuManager.ButtonMenuTop(4)\n"
      "click " +
      Card(mine, "Button_Play_Click") +
      "\n"
      "until AssetBundler.ButtonBack active timeout 20\n"
      "text Loader.txtTips\n"
      "click AssetBundler.ButtonBackMenu\n"
      "seconds 2\n"
      "active " +
      Card(mine) +
      "\n"
      "quit\n");
  ASSERT_EQ(r.status, 0) << r.Dump();
  EXPECT_EQ(r.Answer("active", 0), true) << "the shipped songs are untouched";
  EXPECT_EQ(r.Answer("text", 0), "Broken Zip") << "listed; only its level file is bad";
  // The log lines are joined into one text and searched for parts of messages. The entry numbers
  // in them are positions in the library's array, counted from 0.
  std::string log = r.Answer("log").dump();
  EXPECT_NE(log.find("entry 0 skipped: its level file mysong_dddddddddddddddd is missing"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("entry 1 skipped: not an object"), std::string::npos) << log;
  EXPECT_EQ(r.Answer("text", 1), "YOUR SONG'S FILE IS DAMAGED");
  EXPECT_EQ(r.Answer("active", 1), true) << "back in the menu after the failed load";
}

}  // namespace

// "Open with" from a file manager: the files on the command line become cards as drops would;
// a second start with a file, while the game runs on the same data folder, hands it to that game
// and ends at once; when the running game cannot take it, the second start says so and fails.
TEST_F(MySongsScriptTest, FilesOnTheCommandLineAreAddedAndASecondStartHandsThemOver) {
  // A runtime folder of the test's own (short: a socket's path must fit in 108 bytes).
  const fs::path run = fs::temp_directory_path() / ("vt-ms-" + std::to_string(::getpid()));
  // The runtime folder is set before the first game starts, so that game, the second start and the
  // lock taken further down all use the same one.
  fs::create_directories(run);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  fs::path one = Song("one.ogg", 3, 24), two = Song("two.ogg", 5, 24);
  const int mine = shipped_;

  // Game returns only when the game has ended, so it runs on another thread while the second start
  // happens. Its script waits for two cards but its command line names one file: it can finish
  // only once the second file has been handed over.
  auto first = std::async(std::launch::async, [&] {
    return Game(
        "until Loader.imgLoaderMenu inactive timeout 30\n"
        "until " +
            Card(mine) +
            " active timeout 120\n"
            "until " +
            Card(mine + 1) + " active timeout 120\nquit\n",
        "'" + one.string() + "'");
  });
  // The running game's socket shows it holds the lock.
  auto socketThere = [&] {
    for (const auto& e : fs::directory_iterator(run))
      if (e.path().extension() == ".sock") return true;
    return false;
  };
  // Polls every 20 ms for up to 30 seconds. If the socket never appears, the assertion below ends
  // the test, and the future's destructor still waits for the game to exit.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!socketThere() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(socketThere());

  // The same data folder is what makes this a second start of the same game. Error output is
  // merged into the captured text, so messages from either stream are seen.
  const std::string second = "ALSOFT_DRIVERS=null '" + BuildDir() +
                             "/app/velotunnel' --headless --data-dir '" +
                             (root_ / "data").string() + "' '" + two.string() + "' 2>&1";
  gamerunner::CommandRun handed = gamerunner::RunCommand(second);
  EXPECT_EQ(gamerunner::ExitStatus(handed.raw), 0) << handed.out;
  // Compared as a whole, so any further line on either stream would fail the test.
  EXPECT_EQ(handed.out,
            "velotunnel: handed 1 file to the game already running; it adds them to "
            "MY SONGS\n");

  // Waits for the first game to end; the library is read only after that.
  GameRun r = first.get();
  ASSERT_EQ(r.status, 0) << r.Dump() << Slurp(root_ / "stderr.txt");
  EXPECT_FALSE(r.HasError()) << r.Dump();
  json library = Library();
  ASSERT_TRUE(library.is_object());
  // One song from the first game's command line and one from the handover.
  EXPECT_EQ(library["Level"].size(), 2u) << library.dump();

  // A game that holds the lock but has lost its socket cannot take files: the start says why.
  {
    std::string err;
    // The first game has ended, so the test itself can take the lock for the same pair of folders.
    // The holder lives until the end of this block and keeps the lock during the second start.
    auto holder = vt::SingleInstance::Acquire(run.string(), (root_ / "data").string(), &err);
    ASSERT_TRUE(holder) << err;
    // With the socket file gone, the lock is still held but a second start finds nothing to
    // connect to.
    fs::remove(holder->socketPath());
    gamerunner::CommandRun refused = gamerunner::RunCommand(second);
    EXPECT_EQ(gamerunner::ExitStatus(refused.raw), 1) << refused.out;
    EXPECT_NE(refused.out.find("a game is already running on"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("could not take the 1 file"), std::string::npos) << refused.out;
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  fs::remove_all(run);
}
