// The player's song library and its import: real files in a temporary folder, real decoding and
// analysis, the game's own level-file reader on what was written. Covers every refusal leaving the
// library byte for byte as it was, damaged catalog entries skipped one by one, and an import
// killed at random moments never leaving a catalog that lists a broken song.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "platform/bundle/LevelBundle.h"
#include "platform/format/AudioFile.h"
#include "platform/format/LevelFile.h"
#include "platform/songs/Sha256.h"
#include "platform/songs/SongImportJob.h"
#include "platform/songs/SongImporter.h"
#include "platform/songs/SongLibrary.h"
#include "tests/storage/TempFolder.h"
#include "tools/SongSynth.h"

namespace fs = std::filesystem;
using vt::MySongEntry;
using vt::SongImporter;
using vt::SongLibrary;

namespace {

// A file that cannot be opened reads as an empty string, not as an error, so a wrong path shows up
// in the caller's comparison.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates the parent folders first, so a catalog can be planted before a library has made its
// folder. Existing content is replaced.
void Spit(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so it is closed when this statement ends and the bytes can be read
  // back as soon as the helper returns.
  std::ofstream(p, std::ios::binary) << text;
}

// A click track of `seconds` with title and artist tags, as Ogg Vorbis.
void WriteSong(const fs::path& p, double seconds, double bpm = 120, const std::string& title = "") {
  vt::format::AudioData audio;
  vt::tools::SongSynth::RenderClick(bpm, seconds, 0.5, audio);
  // Title and artist go together: without a title both tags stay empty, and the import has to fall
  // back to the file name and "Unknown artist".
  audio.title = title;
  audio.artist = title.empty() ? "" : "The Testers";
  std::string err;
  // A fatal failure here leaves just this helper, and the calling test runs on. A failed write
  // then shows up again at the caller's import.
  ASSERT_TRUE(vt::format::AudioFile::Write(p.string(), audio, 0.3, 7, err)) << err;
}

// Every file name in the folder with its bytes, to compare a library before and after.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // The error code keeps a folder that does not exist from throwing; it gives an empty map. Lock
  // files, temporaries and other leftovers are counted too, so an equal snapshot means that
  // nothing was added, removed or rewritten.
  std::map<std::string, std::string> all;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    all[e.path().filename().string()] = Slurp(e.path());
  return all;
}

// A 16-bit PCM WAV of silence, written byte by byte, so the header can claim what libsndfile's
// writer would never make (a thousand channels).
std::string WavBytes(int channels, int rate, int frames) {
  std::string out;
  // WAV numbers are little-endian whatever the host is: the lowest byte goes out first, so 16
  // becomes 10 00 00 00.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](std::uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
  };
  // Two bytes a sample: 1024 channels and 400 frames give 819200 bytes, so even the crowded file
  // stays under a megabyte.
  const std::uint32_t data = std::uint32_t(channels) * 2u * std::uint32_t(frames);
  out += "RIFF";
  // The RIFF size counts what follows its own eight bytes: 4 for "WAVE", 24 for the format chunk
  // with its header, 8 for the data header, then the samples. With 819200 bytes of samples that is
  // 819236.
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(std::uint16_t(channels));
  u32(std::uint32_t(rate));
  // Bytes a second, then bytes a frame. For 1024 channels at 8000 Hz they are 16384000 and 2048;
  // both must agree with the channel count for the header to be consistent.
  u32(std::uint32_t(rate) * std::uint32_t(channels) * 2u);
  u16(std::uint16_t(channels * 2));
  u16(16);
  out += "data";
  u32(data);
  out.append(data, '\0');
  return out;
}

// The ids of a library's catalog, and whether each level file's assets carry its entry's id.
void ExpectEveryLevelFileNamedByItsId(const SongLibrary& library,
                                      const std::vector<MySongEntry>& listed) {
  // An id lives in two places, the catalog entry and the asset names inside the level file. An
  // import that changes one without the other passes the catalog checks and fails here.
  for (const MySongEntry& e : listed) {
    std::string why;
    auto bundle = vt::LevelBundle::OpenFile(library.LevelPath(e).string(), &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_TRUE(bundle->Contains("song_" + std::to_string(e.id))) << e.name << " id " << e.id;
    EXPECT_TRUE(bundle->Contains("level_" + std::to_string(e.id))) << e.name << " id " << e.id;
  }
}

// Gives each test a library below its own temporary folder. The tests go through the disk: they
// plant files, run imports and load the catalog again.
class SongLibraryTest : public ::testing::Test {
 protected:
  fs::path Songs() const { return tmp_.path / "data" / "songs"; }
  // Builds a new object at each call, so a result seen through it comes from the files and not
  // from something an earlier object remembered.
  SongLibrary Library() const { return SongLibrary::InDataFolder(tmp_.path / "data"); }
  // One good song imported ("Keeper"), its catalog element, and a level file that damaged
  // entries can name, "mysong_aaaaaaaaaaaaaaaa" (no zip: the game's to refuse when played).
  void ImportKeeper(MySongEntry& good, nlohmann::json& keeper) {
    // Fills both output parameters. It uses fatal assertions, which return from this function
    // alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    fs::path src = tmp_.path / "good.ogg";
    WriteSong(src, 24, 128, "Keeper");
    std::string err;
    ASSERT_TRUE(SongImporter::Import(Library(), src.string(), {}, nullptr, good, err)) << err;
    // Load reports an entry whose level file does not exist. With this file in place, a damaged
    // entry that names it is judged on its own fault instead.
    Spit(Songs() / "mysong_aaaaaaaaaaaaaaaa", "not even a zip");
    keeper = nlohmann::json::parse(Slurp(Library().CatalogPath()))["Level"][0];
  }
  TempFolder tmp_;
};

// The hash names level files and tells songs apart, so it is checked against published digests
// before the library tests lean on it.
TEST(Sha256Test, KnownDigests) {
  // FIPS 180-4 examples: empty, one block, two blocks, and a long input across many blocks.
  EXPECT_EQ(vt::Sha256::Hex({}),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  std::string abc = "abc";
  EXPECT_EQ(vt::Sha256::Hex({abc.begin(), abc.end()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length,
  // which forces a second block.
  std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(vt::Sha256::Hex({two.begin(), two.end()}),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Pieces of 1000 bytes do not line up with 64-byte blocks: the first fills 15 and leaves 40
  // bytes, which Update must carry into the next call.
  vt::Sha256 h;
  std::string a(1000, 'a');
  for (int i = 0; i < 1000; ++i) h.Update(a.data(), a.size());  // a million 'a's, in pieces
  EXPECT_EQ(h.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Follows one import from its reported entry, through the catalog on disk, to the assets inside
// the level file, then adds a second song to see that the first is kept.
TEST_F(SongLibraryTest, ImportedSongIsListedAndItsLevelFileOpensWithTheGamesReader) {
  fs::path src = tmp_.path / "Click Study.ogg";
  WriteSong(src, 24, 120, "Click Study");
  MySongEntry e;
  std::string err;
  std::vector<double> progress;
  ASSERT_TRUE(SongImporter::Import(
      Library(), src.string(), {}, [&](double f) { progress.push_back(f); }, e, err))
      << err;
  EXPECT_EQ(e.name, "Click Study");
  EXPECT_EQ(e.singer, "The Testers");
  EXPECT_EQ(e.status, 1);  // new
  // The hash is taken over the source file's bytes, not over the decoded sound or the level file.
  // That is what lets a renamed copy be recognised as the same song.
  EXPECT_EQ(e.hash, vt::Sha256::Hex([&] {
              std::string b = Slurp(src);
              return std::vector<std::uint8_t>(b.begin(), b.end());
            }()));
  // The playing time need not equal the length of the audio; anything from 20 to 28 seconds passes
  // for this track.
  EXPECT_NEAR(e.timesong, 24.0, 4.0);
  ASSERT_FALSE(progress.empty());
  // Progress may repeat a value but must not go back, and it has to end at exactly 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);

  std::vector<MySongEntry> listed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Library().Load(listed, &problems));
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].hash, e.hash);
  // The file name uses the first 16 of the 64 hex digits, so it follows from the content and not
  // from the title or the id.
  EXPECT_EQ(listed[0].file, "mysong_" + e.hash.substr(0, 16));

  auto bundle = vt::LevelBundle::OpenFile(Library().LevelPath(listed[0]).string(), &err);
  ASSERT_TRUE(bundle) << err;
  const std::string id = std::to_string(listed[0].id);
  auto clip = bundle->LoadAudioClip("song_" + id, &err);
  ASSERT_TRUE(clip) << err;
  auto chart = bundle->LoadText("level_" + id, &err);
  ASSERT_TRUE(chart) << err;
  EXPECT_NE(chart->find("\"ListNote\""), std::string::npos);

  // A second song gets its own id, file and entry after the first.
  fs::path other = tmp_.path / "other.wav";
  WriteSong(other, 22, 100);
  MySongEntry e2;
  ASSERT_TRUE(SongImporter::Import(Library(), other.string(), {}, nullptr, e2, err)) << err;
  EXPECT_EQ(e2.name, "other");  // no tags: the file name
  EXPECT_EQ(e2.singer, "Unknown artist");
  EXPECT_GT(e2.id, e.id);
  ASSERT_TRUE(Library().Load(listed, &problems));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].hash, e2.hash);
}

// Each case must fail with a reason a player can read and must not touch the folder. The one good
// import beforehand gives the refusals something to damage and the duplicate something to collide
// with.
TEST_F(SongLibraryTest, EveryRefusalHasItsReasonAndLeavesTheLibraryAsItWas) {
  fs::path good = tmp_.path / "good.ogg";
  WriteSong(good, 24, 120, "First Song");
  MySongEntry first;
  std::string err;
  ASSERT_TRUE(SongImporter::Import(Library(), good.string(), {}, nullptr, first, err)) << err;
  // Taken after the good import, so its level file, the catalog and the lock are all part of what
  // must stay the same.
  const auto before = Snapshot(Songs());

  Spit(tmp_.path / "notes.mp3", "this is a text file with an mp3 name\n");
  Spit(tmp_.path / "empty.ogg", "");
  fs::create_directories(tmp_.path / "a folder.ogg");
  WriteSong(tmp_.path / "short.ogg", 12);
  fs::copy_file(good, tmp_.path / "same bytes, new name.ogg");
  struct Case {
    std::string file;
    std::string reason;
  };
  // Reasons are searched for within the message, so they can stop early: "12." matches whatever
  // decimals the measured length has, and "no such file: " leaves out the temporary path.
  std::vector<Case> cases = {
      {"missing.ogg", "no such file: "},
      {"a folder.ogg", "a folder.ogg is a folder, not an audio file"},
      {"notes.mp3", "notes.mp3 is not an audio file (Ogg, MP3, FLAC or WAV)"},
      {"empty.ogg", "empty.ogg is not an audio file"},
      {"short.ogg", "short.ogg is too short to chart: 12."},
      {"same bytes, new name.ogg",
       "same bytes, new name.ogg is already in your songs as \"First Song\" by The Testers"},
  };
  if (::geteuid() != 0) {
    // Permissions do not stop root, so this case only runs for other users.
    WriteSong(tmp_.path / "locked.ogg", 24, 90);
    // The permissions go after the song is written; a file locked first could not be filled.
    fs::permissions(tmp_.path / "locked.ogg", fs::perms::none);
    cases.push_back({"locked.ogg", "cannot read locked.ogg: Permission denied"});
  }
  for (const Case& c : cases) {
    MySongEntry e;
    std::string why;
    EXPECT_FALSE(
        SongImporter::Import(Library(), (tmp_.path / c.file).string(), {}, nullptr, e, why))
        << c.file;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.file << ": " << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
    // Compared inside the loop, so a refusal that leaves something behind is reported under its
    // own file name.
    EXPECT_EQ(Snapshot(Songs()), before) << c.file;
  }
}

TEST_F(SongLibraryTest, DamagedEntriesAreSkippedOneByOne) {
  MySongEntry good;
  nlohmann::json keeper;
  ASSERT_NO_FATAL_FAILURE(ImportKeeper(good, keeper));
  // Starts from a good entry with its own id and hash and a level file that exists, then applies
  // the change. A null value erases the key, and other values replace it, so each result has just
  // the fault asked for.
  auto broken = [&](const nlohmann::json& change) {
    nlohmann::json e = keeper;
    e["id"] = 9;
    e["hash"] = std::string(64, 'a');
    e["file"] = "mysong_aaaaaaaaaaaaaaaa";
    for (auto& [k, v] : change.items()) {
      if (v.is_null())
        e.erase(k);
      else
        e[k] = v;
    }
    return e;
  };
  // The position in this array is the number in the message. The good song stands at 4, between
  // damaged entries, so a fault before it must not stop the reading.
  nlohmann::json levels = nlohmann::json::array({
      broken({{"hash", "abc"}}),
      broken({{"file", "../escape"}}),
      broken({{"hash", std::string(64, 'b')}, {"file", "mysong_bbbbbbbbbbbbbbbb"}}),
      42,
      keeper,
      broken({{"name", nullptr}}),
      keeper,
  });
  Spit(Library().CatalogPath(), nlohmann::json{{"Level", levels}}.dump());
  std::vector<MySongEntry> listed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Library().Load(listed, &problems));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Keeper");
  // Bad hash, a file name reaching out, a missing level file, not an object, no name, and the
  // good song listed twice; the level file that is no zip is the game's to refuse when played.
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_NE(problems[0].find("entry 0 skipped: no \"hash\""), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("no usable \"file\""), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("level file mysong_bbbbbbbbbbbbbbbb is missing"), std::string::npos)
      << problems[2];
  EXPECT_NE(problems[3].find("not an object"), std::string::npos) << problems[3];
  EXPECT_NE(problems[4].find("entry 5 skipped: no \"name\""), std::string::npos) << problems[4];
  EXPECT_NE(problems[5].find("the same song as an earlier entry"), std::string::npos)
      << problems[5];
}

// Reading must fail as a whole here, and an import must fail with it: one that took the unreadable
// text for an empty library would replace the player's list with a single song.
TEST_F(SongLibraryTest, ACatalogThatIsNoCatalogIsNeverOverwritten) {
  Spit(Library().CatalogPath(), "{\"Level\": [ {\"name\": ");
  std::vector<MySongEntry> listed;
  std::vector<std::string> problems;
  EXPECT_FALSE(Library().Load(listed, &problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not valid JSON"), std::string::npos);
  fs::path src = tmp_.path / "song.ogg";
  WriteSong(src, 24);
  MySongEntry e;
  std::string err;
  EXPECT_FALSE(SongImporter::Import(Library(), src.string(), {}, nullptr, e, err));
  EXPECT_EQ(Slurp(Library().CatalogPath()), "{\"Level\": [ {\"name\": ");
  // One file means the catalog alone. Not even the lock that a finished import leaves in the
  // folder is there.
  EXPECT_EQ(Snapshot(Songs()).size(), 1u) << "no level file left behind";
}

// Songs are removed by hash. After the plain removal come the two edges: leftovers of an
// interrupted import, and an entry whose file name points at the library's own files.
TEST_F(SongLibraryTest, RemoveTakesOutTheEntryAndItsLevelFile) {
  fs::path a = tmp_.path / "a.ogg", b = tmp_.path / "b.ogg";
  WriteSong(a, 24, 120, "A");
  WriteSong(b, 24, 140, "B");
  MySongEntry ea, eb;
  std::string err;
  ASSERT_TRUE(SongImporter::Import(Library(), a.string(), {}, nullptr, ea, err)) << err;
  ASSERT_TRUE(SongImporter::Import(Library(), b.string(), {}, nullptr, eb, err)) << err;
  ASSERT_TRUE(Library().Remove(ea.hash, err)) << err;
  std::vector<MySongEntry> listed;
  // The problem list is optional; Load works without one.
  ASSERT_TRUE(Library().Load(listed));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "B");
  EXPECT_FALSE(fs::exists(Library().LevelPath(ea)));
  EXPECT_TRUE(fs::exists(Library().LevelPath(eb)));
  // Removed songs can come back; an import also sweeps away what a killed one left, once it is
  // old enough not to belong to an import running now.
  Spit(Songs() / "mysong_0123456789abcdef.tmp4242", "half a zip");
  // This leftover keeps its fresh time, so the sweep must spare it, while the one set back by an
  // hour must go.
  Spit(Songs() / ".catalog.json.7.tmp", "half a catalog");
  fs::last_write_time(Songs() / "mysong_0123456789abcdef.tmp4242",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The same file is accepted again because Remove took its hash out of the catalog; otherwise it
  // would be refused as already there.
  ASSERT_TRUE(SongImporter::Import(Library(), a.string(), {}, nullptr, ea, err)) << err;
  EXPECT_FALSE(fs::exists(Songs() / "mysong_0123456789abcdef.tmp4242"));
  EXPECT_TRUE(fs::exists(Songs() / ".catalog.json.7.tmp"));

  // An edited entry that names the catalog (or the lock) as its level file: removing it takes
  // the entry out and leaves every other file of the library alone.
  for (const char* file : {"catalog.json", ".lock"}) {
    SCOPED_TRACE(file);
    nlohmann::json catalog = nlohmann::json::parse(Slurp(Library().CatalogPath()));
    // A copy of a listed entry with a hash of its own, so that Remove finds this element and not
    // the real song it was copied from.
    nlohmann::json odd = catalog["Level"][0];
    odd["hash"] = std::string(64, 'c');
    odd["file"] = file;
    catalog["Level"].push_back(odd);
    Spit(Library().CatalogPath(), catalog.dump());
    ASSERT_TRUE(Library().Remove(std::string(64, 'c'), err)) << err;
    EXPECT_TRUE(fs::exists(Songs() / file));
    ASSERT_TRUE(Library().Load(listed));
    // B and the re-imported A: the odd entry is gone, and both real songs are still listed.
    EXPECT_EQ(listed.size(), 2u);
  }
}

// The rounds share one library, so what a killed import leaves, half-written files or a lock, is
// still there when the next one starts.
TEST_F(SongLibraryTest, AnImportKilledAtAnyMomentLeavesAUsableLibrary) {
  fs::path a = tmp_.path / "a.ogg", b = tmp_.path / "b.wav";
  WriteSong(a, 24, 120, "Already There");
  WriteSong(b, 40, 150, "Interrupted");
  MySongEntry ea;
  std::string err;
  ASSERT_TRUE(SongImporter::Import(Library(), a.string(), {}, nullptr, ea, err)) << err;
  // Time a whole import to spread the kills over it.
  fs::path scratch = tmp_.path / "scratch";
  auto t0 = std::chrono::steady_clock::now();
  {
    MySongEntry e;
    // Timed in a separate library, because a finished import into the real one would make the
    // later rounds refuse the song as a duplicate.
    ASSERT_TRUE(SongImporter::Import(SongLibrary(scratch), b.string(), {}, nullptr, e, err)) << err;
  }
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (int i = 0; i < 6; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child runs the import and leaves through _exit, so it does not return into the test and
    // run the remaining rounds itself.
    if (pid == 0) {
      MySongEntry e;
      std::string why;
      SongImporter::Import(Library(), b.string(), {}, nullptr, e, why);
      ::_exit(0);
    }
    // The waits are 0.15, 0.32, 0.49, 0.66, 0.83 and 1.00 of the measured time. The last may come
    // after the import is done, which the loop allows for.
    std::this_thread::sleep_for(std::chrono::duration<double>(whole * (0.15 + 0.17 * i)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::vector<MySongEntry> listed;
    std::vector<std::string> problems;
    ASSERT_TRUE(Library().Load(listed, &problems)) << "kill " << i;
    EXPECT_TRUE(problems.empty()) << problems.front();
    // One song or two, depending on whether the catalog was replaced before the kill. Both are
    // valid; the earlier song must be there in either case.
    ASSERT_GE(listed.size(), 1u);
    EXPECT_EQ(listed[0].hash, ea.hash);
    for (const MySongEntry& e : listed) {
      std::string why;
      auto bundle = vt::LevelBundle::OpenFile(Library().LevelPath(e).string(), &why);
      // An entry may be listed only once its level file is complete, so each listed song has to
      // open, whichever moment the kill hit.
      ASSERT_TRUE(bundle) << "kill " << i << ": listed song does not open: " << why;
      EXPECT_TRUE(bundle->Contains("song_" + std::to_string(e.id)));
    }
    // From here on the song would be refused as a duplicate, and further kills would interrupt
    // nothing.
    if (listed.size() == 2) break;  // the import got through before the kill
  }
}

// The job is polled as a frame loop would do it: Start hands over the file, and TakeResult stays
// empty until the worker has finished.
TEST_F(SongLibraryTest, TheJobImportsOnItsWorkerAndTakesOneSongAtATime) {
  fs::path a = tmp_.path / "a.ogg";
  WriteSong(a, 30, 120, "Worker Song");
  vt::SongImportJob job(Library());
  ASSERT_TRUE(job.Start(a.string()));
  EXPECT_TRUE(job.Busy());
  // A second Start while one import is under way is turned down, not queued.
  EXPECT_FALSE(job.Start(a.string()));
  std::optional<vt::SongImportJob::Result> r;
  // Waits at most 3000 times 10 ms, about 30 seconds, so a worker that hangs fails the test
  // instead of blocking it.
  for (int i = 0; i < 3000 && !r; ++i) {
    r = job.TakeResult();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->ok) << r->error;
  EXPECT_EQ(r->entry.name, "Worker Song");
  EXPECT_DOUBLE_EQ(job.Progress(), 1.0);
  EXPECT_FALSE(job.Busy());
  // The same file again: refused on the worker, reported in the result.
  ASSERT_TRUE(job.Start(a.string()));
  // Without the reset the loop would end at once and the checks below would look at the first
  // import's result.
  r.reset();
  for (int i = 0; i < 3000 && !r; ++i) {
    r = job.TakeResult();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok);
  EXPECT_NE(r->error.find("already in your songs as \"Worker Song\""), std::string::npos);
}

// Wrong types make the JSON library throw on conversion, and a double such as 1e300 has no defined
// conversion to int. Both must be caught for each entry, so that one bad field does not cost the
// player the other songs.
TEST_F(SongLibraryTest, MistypedFieldsAndHugeNumbersAreSkippedNeverThrown) {
  MySongEntry good;
  nlohmann::json keeper;
  ASSERT_NO_FATAL_FAILURE(ImportKeeper(good, keeper));
  std::string err;
  auto damaged = [&](const char* key, const nlohmann::json& value) {
    nlohmann::json e = keeper;
    e["hash"] = std::string(64, 'a');
    e["file"] = "mysong_aaaaaaaaaaaaaaaa";
    e[key] = value;
    return e;
  };
  // Each damaged entry stands for the same song, so the first readable one is listed and the
  // rest are either refused for their own fault or skipped as the same song.
  struct Case {
    nlohmann::json entry;
    std::string reason;  // empty: readable
  };
  const std::vector<Case> cases = {
      {damaged("hash", 1), "no \"hash\""},
      {damaged("hash", nlohmann::json::array()), "no \"hash\""},
      {damaged("file", 7), "no usable \"file\""},
      {damaged("name", 5), "no \"name\""},
      {damaged("id", 1e300), "out of range"},
      {damaged("id", -1e300), "out of range"},
      {damaged("sizeball", 1e300), "out of range"},
      {damaged("sizeball", -1e300), "out of range"},
      {damaged("status", 1e300), ""},
      {damaged("status", -1e300), "the same song as an earlier entry"},
  };
  // The good entry comes first, so case i is entry i + 1 in the messages.
  nlohmann::json levels = nlohmann::json::array({keeper});
  for (const Case& c : cases) levels.push_back(c.entry);
  Spit(Library().CatalogPath(), nlohmann::json{{"Level", levels}}.dump());

  std::vector<MySongEntry> listed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Library().Load(listed, &problems));
  // The good song and the case with status 1e300. The later case with status -1e300 is readable
  // too, but has the same hash and is skipped for that.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "Keeper");
  EXPECT_EQ(listed[1].status, 1) << "a tag out of range reads as new";
  // Counts the reported problems apart from the cases, since a readable case reports none. The
  // last case, index 9, is entry 10 but problems[8].
  std::size_t p = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].reason.empty()) continue;
    ASSERT_LT(p, problems.size());
    EXPECT_NE(problems[p].find("entry " + std::to_string(i + 1) + " skipped"), std::string::npos)
        << problems[p];
    EXPECT_NE(problems[p].find(cases[i].reason), std::string::npos) << problems[p];
    ++p;
  }
  // Nine of the ten cases have a reason, and there must be no further message.
  EXPECT_EQ(p, problems.size());

  // Adding and removing walk over every element, damaged ones too, and keep them as they were.
  fs::path other = tmp_.path / "other.ogg";
  WriteSong(other, 24, 100, "Newcomer");
  MySongEntry added;
  ASSERT_TRUE(SongImporter::Import(Library(), other.string(), {}, nullptr, added, err)) << err;
  ASSERT_TRUE(Library().Remove(good.hash, err)) << err;
  // Removing a hash that is not in the catalog counts as success.
  ASSERT_TRUE(Library().Remove(std::string(64, 'c'), err)) << err;  // not listed: nothing to do
  EXPECT_FALSE(fs::exists(Library().LevelPath(good)));
  const nlohmann::json after = nlohmann::json::parse(Slurp(Library().CatalogPath()))["Level"];
  // Eleven elements went in, the newcomer made twelve and the removal left eleven: the ten damaged
  // ones, moved up by one place, and the newcomer at the end.
  ASSERT_EQ(after.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(after[i], cases[i].entry) << i;
  EXPECT_EQ(after.back()["name"], "Newcomer");
}

// The next id is one past the largest, so {1, 5, 3} gives 6 and not the gap at 2. When the largest
// is the top of int, the lowest unused positive id is taken: {top, 2, 1, 1, 4} gives 3, duplicates
// included.
TEST_F(SongLibraryTest, TheLargestIdDoesNotOverflowTheNextOne) {
  struct Case {
    std::vector<int> ids;
    int next;
  };
  const int top = std::numeric_limits<int>::max();
  const std::vector<Case> cases = {
      {{}, 1}, {{0}, 1}, {{1, 5, 3}, 6}, {{top}, 1}, {{1, 2, top}, 3}, {{top, 2, 1, 1, 4}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(SongLibrary::NextFreeId(c.ids), c.next) << c.next;

  // A catalog that holds the largest id there is still takes a new song, with a usable id.
  fs::path a = tmp_.path / "a.ogg", b = tmp_.path / "b.ogg";
  WriteSong(a, 24, 120, "A");
  WriteSong(b, 24, 140, "B");
  MySongEntry ea, eb;
  std::string err;
  ASSERT_TRUE(SongImporter::Import(Library(), a.string(), {}, nullptr, ea, err)) << err;
  nlohmann::json catalog = nlohmann::json::parse(Slurp(Library().CatalogPath()));
  catalog["Level"][0]["id"] = top;
  Spit(Library().CatalogPath(), catalog.dump());
  // The assets inside the level file carry the id, so changing the catalog alone would leave the
  // two at odds and fail the check at the end.
  ASSERT_TRUE(vt::format::LevelFile::Renumber(Library().LevelPath(ea).string(), ea.id, top, err))
      << err;
  ASSERT_TRUE(SongImporter::Import(Library(), b.string(), {}, nullptr, eb, err)) << err;
  // The top id is the sole one in use, so counting starts again at 1.
  EXPECT_EQ(eb.id, 1);
  std::vector<MySongEntry> listed;
  ASSERT_TRUE(Library().Load(listed));
  ASSERT_EQ(listed.size(), 2u);
  ExpectEveryLevelFileNamedByItsId(Library(), listed);
}

// Choosing an id and listing the song under it must be one step for parallel imports, or two of
// them could read the same catalog and pick the same number.
TEST_F(SongLibraryTest, ImportsRunningAtOnceGetTheirOwnIds) {
  constexpr int kImports = 4;
  std::vector<fs::path> files;
  for (int i = 0; i < kImports; ++i) {
    files.push_back(tmp_.path / ("song" + std::to_string(i) + ".ogg"));
    // Tempo and title differ from song to song, so the bytes and hashes do too and none is refused
    // as a duplicate.
    WriteSong(files.back(), 22, 100 + 10 * i, "Song " + std::to_string(i));
  }
  std::vector<MySongEntry> entries(kImports);
  std::vector<std::string> errors(kImports);
  // Chars and not bools: vector<bool> packs its elements into shared words, and threads writing
  // neighbouring ones would race. The vectors have their full size before the threads start, so
  // each thread writes its own element and nothing is moved.
  std::vector<char> ok(kImports, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kImports; ++i)
    threads.emplace_back([&, i] {
      ok[i] =
          SongImporter::Import(Library(), files[i].string(), {}, nullptr, entries[i], errors[i]);
    });
  for (auto& t : threads) t.join();
  std::set<int> ids;
  for (int i = 0; i < kImports; ++i) {
    ASSERT_TRUE(ok[i]) << errors[i];
    ids.insert(entries[i].id);
  }
  EXPECT_EQ(ids.size(), std::size_t(kImports)) << "every song its own id";
  std::vector<MySongEntry> listed;
  ASSERT_TRUE(Library().Load(listed));
  ASSERT_EQ(listed.size(), std::size_t(kImports));
  for (const MySongEntry& e : listed) {
    // Matched by hash, because the order in the catalog depends on which import finished first.
    auto same = std::find_if(entries.begin(), entries.end(),
                             [&](const MySongEntry& x) { return x.hash == e.hash; });
    ASSERT_NE(same, entries.end());
    EXPECT_EQ(same->id, e.id) << "the import reports the id it was listed under";
  }
  ExpectEveryLevelFileNamedByItsId(Library(), listed);
}

TEST_F(SongLibraryTest, NamesAndTagsThatAreNotUtf8AreReadAsLatin1) {
  struct Case {
    std::string file;   // as the file system holds the name
    std::string title;  // the title tag's bytes; empty: none
    std::string name;   // as listed
  };
  // The literal is split after \xf1 because a hex escape takes in the hex digits that follow it,
  // and the "a" would become part of the number. The bytes 0x81 and 0x82 stand for no printable
  // Latin-1 character, so each is listed as U+FFFD.
  const std::vector<Case> cases = {
      {"latin1 tag.wav",
       "Caf\xe9 Cr\xe8"
       "me",
       "Caf\u00e9 Cr\u00e8me"},
      {"Ni\xf1"
       "a Bonita.wav",
       "", "Ni\u00f1a Bonita"},
      {"neither.wav", "Bad \x81\x82 bytes", "Bad \ufffd\ufffd bytes"},
      {"utf8 tag.wav", "Gr\u00fc\u00dfe", "Gr\u00fc\u00dfe"},
  };
  int bpm = 90;
  for (const Case& c : cases) {
    fs::path src = tmp_.path / c.file;
    vt::format::AudioData audio;
    // The tempo rises by 7 for each case, 97, 104, 111 and 118, which keeps the songs from being
    // duplicates of each other.
    vt::tools::SongSynth::RenderClick(bpm += 7, 22, 0.5, audio);
    audio.title = c.title;
    // The artist is Latin-1 even where the title is valid UTF-8, so the encoding has to be decided
    // for each tag and not once for the file.
    audio.artist = c.title.empty() ? "" : "Jos\xe9 Tester";
    std::string err;
    ASSERT_TRUE(vt::format::AudioFile::Write(src.string(), audio, 0.3, 7, err)) << err;
    MySongEntry e;
    ASSERT_TRUE(SongImporter::Import(Library(), src.string(), {}, nullptr, e, err))
        << c.file << ": " << err;
    EXPECT_EQ(e.name, c.name);
    // The case without a title has no artist tag either, so there is no singer to compare.
    if (!c.title.empty()) {
      EXPECT_EQ(e.singer, "Jos\u00e9 Tester");
    }
  }
  std::vector<MySongEntry> listed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Library().Load(listed, &problems)) << problems.front();
  ASSERT_EQ(listed.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(listed[i].name, cases[i].name);
  EXPECT_EQ(Snapshot(Songs()).size(), cases.size() + 2) << "level files, catalog and lock only";
}

TEST_F(SongLibraryTest, ACutOffOggIsImportedForWhatItHolds) {
  fs::path whole = tmp_.path / "whole.ogg", cut = tmp_.path / "cut off.ogg";
  WriteSong(whole, 30, 120, "Cut Off");
  std::string bytes = Slurp(whole);
  // Dropping the last 100 bytes leaves the stream without its proper end, as a broken download
  // would.
  Spit(cut, bytes.substr(0, bytes.size() - 100));
  vt::format::AudioData audio;
  std::string err;
  ASSERT_TRUE(vt::format::AudioFile::Read(cut.string(), audio, err)) << err;
  // A range and not a value: how much of the end is lost depends on how the encoder cut the sound
  // into pages.
  EXPECT_GT(audio.Seconds(), 25.0);
  EXPECT_LE(audio.Seconds(), 30.0);
  MySongEntry e;
  ASSERT_TRUE(SongImporter::Import(Library(), cut.string(), {}, nullptr, e, err)) << err;
  EXPECT_GT(e.timesong, 20.0);
  EXPECT_LE(e.timesong, 30.0);
}

TEST_F(SongLibraryTest, ChannelsAreCheckedBeforeDecodingAndMixedDown) {
  // Far too many channels: refused from the header, whatever the length.
  Spit(tmp_.path / "crowd.wav", WavBytes(1024, 8000, 400));
  MySongEntry e;
  std::string err;
  EXPECT_FALSE(
      SongImporter::Import(Library(), (tmp_.path / "crowd.wav").string(), {}, nullptr, e, err));
  // The message has to name the count and the limit, so the player learns why a file that is a
  // valid WAV is turned down.
  EXPECT_NE(err.find("crowd.wav cannot be used: 1024 audio channels (at most 8)"),
            std::string::npos)
      << err;
  // A 5.1 mix is taken, decoded to one channel.
  vt::format::AudioData six;
  vt::tools::SongSynth::RenderClick(120, 22, 0.5, six);
  std::vector<float> spread;
  // Each mono sample is repeated six times in a row, which makes one interleaved frame with the
  // same sound in each channel.
  for (float v : six.Mono())
    for (int c = 0; c < 6; ++c) spread.push_back(v);
  six.samples = spread;
  // Has to change along with the samples: read as one channel, the same data would last 132
  // seconds instead of 22.
  six.channels = 6;
  fs::path surround = tmp_.path / "surround.wav";
  ASSERT_TRUE(vt::format::AudioFile::Write(surround.string(), six, 0.3, 7, err)) << err;
  vt::format::AudioData read;
  ASSERT_TRUE(vt::format::AudioFile::Read(surround.string(), read, err)) << err;
  EXPECT_EQ(read.channels, 1);
  EXPECT_NEAR(read.Seconds(), 22.0, 0.1);
  ASSERT_TRUE(SongImporter::Import(Library(), surround.string(), {}, nullptr, e, err)) << err;
}

}  // namespace
