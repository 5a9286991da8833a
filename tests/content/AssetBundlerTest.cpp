// AssetBundler against a real data folder, real level files and a loopback content server
// started by each test: level 0 from the assets, the cache, downloads and every way they fail,
// and the menu music chosen at boot.
#include <gtest/gtest.h>

#include "content/AssetBundler.h"
#include "platform/bundle/LevelBundle.h"
#include "run/SpawnNode.h"
#include "scene/LayerWiring.h"
#include "tests/content/ContentTestKit.h"
#include "tests/net/LoopbackHttpServer.h"

using contentkit::Install;

namespace {

class AssetBundlerTest : public ::testing::Test {
 protected:
  static constexpr double kSongSeconds = 0.3;

  explicit AssetBundlerTest(vt::HttpOptions options = {}) : install(5, options) {}

  void SetUp() override {
    vt::Services::contentUrl = server.Url("/content/");
    Build();
  }

  void Build() {
    engine = std::make_unique<vt::Engine>();
    vt::GameObject* obj = engine->CreateObject("AssetBundler");
    ab = obj->AddComponent<AssetBundler>();
    WireAssetBundler(*ab);
    ab->urlABN = vt::Services::contentUrl;
    ab->Level_1 = contentkit::Chart(8);
    ab->Song_1 = vt::AudioClip::LoadFile((install.assetsDir / "song_0.ogg").string());
    back = engine->CreateObject("ButtonBack");
    back->SetActive(false);
    ab->ButtonBack = back;
  }

  std::vector<uint8_t> Level(int id, const std::string& chart = contentkit::Chart(30)) {
    return contentkit::LevelFile(install.root, id, kSongSeconds, chart);
  }

  void Serve(int id, TestResponse response) {
    server.Route("/content/datalevel_" + std::to_string(id), std::move(response));
  }
  int Hits(int id) { return server.Hits("/content/datalevel_" + std::to_string(id)); }

  // Runs a level load until it completes or its error path has shown the back button.
  bool Load(int id) {
    ab->DownLoadLevel(id);
    return contentkit::PumpUntil(*engine, [&] { return ab->isLoadDone || back->activeSelf(); });
  }

  void ExpectLoaded(int id, AssetBundler::Source source) {
    EXPECT_TRUE(ab->isLoadDone) << id;
    EXPECT_FALSE(back->activeSelf()) << id;
    EXPECT_EQ(ab->lastSource, source) << id;
    ASSERT_TRUE(ab->clipMusic) << id;
    EXPECT_EQ(ab->clipMusic->samples, contentkit::SongFrames(kSongSeconds)) << id;
    EXPECT_EQ(ab->strData, contentkit::Chart(30)) << id;
  }

  void ExpectErrorPath(int id) {
    EXPECT_FALSE(ab->isLoadDone) << id;
    EXPECT_TRUE(back->activeSelf()) << id;
    EXPECT_FALSE(install.folder->Exists("datalevel_" + std::to_string(id))) << id;
    // Nothing half-written is left behind either.
    EXPECT_TRUE(install.folder->ListFiles().empty()) << id;
  }

  Install install;
  LoopbackHttpServer server;
  std::unique_ptr<vt::Engine> engine;
  AssetBundler* ab = nullptr;
  vt::GameObject* back = nullptr;
};

}  // namespace

TEST_F(AssetBundlerTest, LevelZeroComesFromTheAppWithoutNetworkOrCache) {
  vt::Services::http = nullptr;  // no network at all
  ab->urlABN = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
  ab->DownLoadLevel(0);
  EXPECT_TRUE(ab->isLoadDone);  // within the call
  EXPECT_EQ(ab->lastSource, AssetBundler::Source::BuiltIn);
  EXPECT_EQ(ab->strData, contentkit::Chart(8));
  EXPECT_EQ(ab->clipMusic, ab->Song_1);
  EXPECT_TRUE(install.folder->ListFiles().empty());
  EXPECT_FALSE(contentkit::LogHas(vt::Log::Drain(), "datalevel_"));
}

TEST_F(AssetBundlerTest, DownloadReportsProgressWritesTheCacheFileAndLoadsFromIt) {
  std::vector<uint8_t> file = Level(2);
  TestResponse slow;
  slow.body.assign(file.begin(), file.end());
  slow.trickleBytes = file.size() / 20 + 1;
  slow.trickleGapMs = 4;
  Serve(2, slow);

  ab->DownLoadLevel(2);
  std::vector<float> progress;
  ASSERT_TRUE(contentkit::PumpUntil(*engine, [&] {
    progress.push_back(ab->perDownload);
    return ab->isLoadDone || back->activeSelf();
  }));
  ExpectLoaded(2, AssetBundler::Source::Download);
  EXPECT_EQ(Hits(2), 1);

  // Progress climbs through partial values and never goes back.
  bool partial = false;
  for (size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i], progress[i - 1]);
    if (progress[i] > 0.f && progress[i] < 1.f) partial = true;
  }
  EXPECT_TRUE(partial);

  // The cache file lies directly in the data folder, byte for byte what the server sent.
  EXPECT_EQ(install.folder->ListFiles(), (std::vector<std::string>{"datalevel_2"}));
  EXPECT_EQ(*install.folder->ReadBytes("datalevel_2"), file);
  auto log = vt::Log::Drain();
  EXPECT_TRUE(contentkit::LogHas(log, (install.dataDir / "datalevel_2").string()));
  EXPECT_TRUE(contentkit::LogHas(log, "Complete"));

  // The next play of the level takes it from the cache, without a request.
  ab->strData.clear();
  ab->clipMusic.reset();
  ab->DownLoadLevel(2);
  EXPECT_TRUE(ab->isLoadDone);  // within the call
  ExpectLoaded(2, AssetBundler::Source::Cache);
  EXPECT_EQ(Hits(2), 1);
}

TEST_F(AssetBundlerTest, CachedLevelLoadsWithoutARequest) {
  install.WriteData("datalevel_3", Level(3));
  Serve(3, TestResponse{});  // would answer, but must not be asked
  ab->DownLoadLevel(3);
  ExpectLoaded(3, AssetBundler::Source::Cache);
  contentkit::Frames(*engine, 5);
  EXPECT_EQ(Hits(3), 0);
}

TEST_F(AssetBundlerTest, FailedDownloadsTakeTheErrorPathAndCacheNothing) {
  std::vector<uint8_t> good = Level(4);
  std::string goodBody(good.begin(), good.end());
  std::vector<uint8_t> hollow = Level(4, "{\"ListNote\":[{\"type\":0,\"ypos\":0}]}");
  std::vector<uint8_t> noChart;
  {
    std::string path = install.root.File("songonly");
    testzip::Write(path, {{"song_4", contentkit::SongBytes(kSongSeconds)}});
    noChart = testzip::ReadFile(path);
  }
  std::vector<uint8_t> wrongId = Level(5);  // a valid file, but of another level

  struct Case {
    const char* what;
    TestResponse response;
  };
  std::vector<Case> cases;
  {
    TestResponse r;
    r.status = 404;
    r.body = "not here";
    cases.push_back({"404", r});
  }
  {
    TestResponse r;
    r.status = 500;
    cases.push_back({"500", r});
  }
  {
    TestResponse r;
    r.body = goodBody;
    r.dropAfter = goodBody.size() / 2;
    cases.push_back({"dropped mid-body", r});
  }
  {
    TestResponse r;
    r.body = "PK\x03\x04 this is not really a zip file";
    cases.push_back({"corrupt body", r});
  }
  {
    TestResponse r;
    r.body = goodBody.substr(0, goodBody.size() - 40);
    r.sendContentLength = false;  // truncated, and nothing tells the client
    cases.push_back({"truncated body", r});
  }
  {
    TestResponse r;
    r.body.assign(hollow.begin(), hollow.end());
    cases.push_back({"chart without entries", r});
  }
  {
    TestResponse r;
    r.body.assign(noChart.begin(), noChart.end());
    cases.push_back({"no chart asset", r});
  }
  {
    TestResponse r;
    r.body.assign(wrongId.begin(), wrongId.end());
    cases.push_back({"assets of another level", r});
  }

  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(4, c.response);
    back->SetActive(false);
    ASSERT_TRUE(Load(4));
    ExpectErrorPath(4);
  }

  // Once the server has the file, the next attempt downloads it again.
  TestResponse ok;
  ok.body = goodBody;
  Serve(4, ok);
  back->SetActive(false);
  int before = Hits(4);
  ASSERT_TRUE(Load(4));
  EXPECT_TRUE(ab->isLoadDone);
  EXPECT_EQ(Hits(4), before + 1);
  EXPECT_TRUE(install.folder->Exists("datalevel_4"));
}

TEST_F(AssetBundlerTest, RefusedConnectionTakesTheErrorPathAfterHalfASecond) {
  ab->urlABN = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
  ab->DownLoadLevel(1);
  ASSERT_TRUE(
      contentkit::PumpUntil(*engine, [&] { return !ab->IsDownloading() && !ab->isLoadDone; }));
  EXPECT_FALSE(back->activeSelf());  // the back button waits for the 0.5 s pause
  contentkit::Frames(*engine, 25);
  EXPECT_FALSE(back->activeSelf());
  contentkit::Frames(*engine, 10);
  EXPECT_TRUE(back->activeSelf());
  ExpectErrorPath(1);

  // The back button hides itself (and hands over to the loader).
  ab->ButtonBackMenu();
  EXPECT_FALSE(back->activeSelf());
}

TEST_F(AssetBundlerTest, CorruptCacheFileIsDeletedAndDownloadedAgainInTheSameLoad) {
  std::vector<uint8_t> good = Level(2);
  TestResponse ok;
  ok.body.assign(good.begin(), good.end());
  Serve(2, ok);
  for (std::vector<uint8_t> bad :
       {std::vector<uint8_t>{'j', 'u', 'n', 'k'}, Level(2, "{}"), std::vector<uint8_t>()}) {
    install.WriteData("datalevel_2", bad);
    int before = Hits(2);
    ASSERT_TRUE(Load(2));
    ExpectLoaded(2, AssetBundler::Source::Download);
    EXPECT_EQ(Hits(2), before + 1);
    EXPECT_EQ(*install.folder->ReadBytes("datalevel_2"), good);
  }
}

TEST_F(AssetBundlerTest, DownloadAddressIsTheBaseThenDatalevelThenTheId) {
  EXPECT_EQ(ab->UrlLevel(12), server.Url("/content/") + "datalevel_12");
  EXPECT_EQ(ab->FileLevel(12), "datalevel_12");
  std::vector<uint8_t> file = Level(12);
  TestResponse ok;
  ok.body.assign(file.begin(), file.end());
  Serve(12, ok);
  ASSERT_TRUE(Load(12));
  EXPECT_EQ(Hits(12), 1);
  EXPECT_TRUE(install.folder->Exists("datalevel_12"));
}

TEST_F(AssetBundlerTest, MenuMusicAtBootIsTheLevelPlayedLast) {
  // Fresh install: level 0's song.
  ab->LoadAB();
  EXPECT_TRUE(ab->isLoadDone);
  EXPECT_EQ(ab->clipMusic, ab->Song_1);

  // The end-game screen of a cached level was shown last: that level's song.
  install.WriteData("datalevel_3", Level(3));
  install.prefs->SetInt("KEY_LEVEL_SELECTED", 3);
  ab->clipMusic.reset();
  ab->LoadAB();
  EXPECT_TRUE(ab->isLoadDone);
  ASSERT_TRUE(ab->clipMusic);
  EXPECT_EQ(ab->clipMusic->samples, contentkit::SongFrames(kSongSeconds));
  EXPECT_TRUE(contentkit::LogHas(vt::Log::Drain(), (install.dataDir / "datalevel_3").string()));

  // Its file is gone: the music player is left as it is; the boot goes on.
  install.folder->Delete("datalevel_3");
  ab->clipMusic.reset();
  ab->LoadAB();
  EXPECT_TRUE(ab->isLoadDone);
  EXPECT_FALSE(ab->clipMusic);
  EXPECT_EQ(Hits(3), 0);
}

TEST_F(AssetBundlerTest, LoadAbActivatesItsObject) {
  ab->gameObject->SetActive(false);
  ab->LoadAB();
  EXPECT_TRUE(ab->gameObject->activeSelf());
  EXPECT_TRUE(ab->isLoadDone);
}

// A server that accepts the request and then says nothing: the client's stall timeout ends it
// and the player gets the back button instead of a loading screen for ever.
class AssetBundlerStallTest : public AssetBundlerTest {
 protected:
  static vt::HttpOptions Quick() {
    vt::HttpOptions o;
    o.stallTimeoutMs = 300;
    o.connectTimeoutMs = 1000;
    return o;
  }
  AssetBundlerStallTest() : AssetBundlerTest(Quick()) {}
};

TEST_F(AssetBundlerStallTest, StalledDownloadEndsOnTheErrorPath) {
  TestResponse silent;
  silent.silent = true;
  Serve(6, silent);
  ASSERT_TRUE(Load(6));
  ExpectErrorPath(6);

  std::vector<uint8_t> file = Level(6);
  TestResponse held;
  held.body.assign(file.begin(), file.end());
  held.holdAfter = file.size() / 3;  // starts, then stops sending
  Serve(6, held);
  back->SetActive(false);
  ASSERT_TRUE(Load(6));
  ExpectErrorPath(6);
  server.Release();
}

TEST_F(AssetBundlerTest, TheCheckReadsTheChartOnceAndHandsItsRowsToTheSpawner) {
  // A chart as the tools write it is scanned by the check; the rows are kept for exactly that
  // text (positions at unit ball size, as the scanner reads them) and nothing else.
  install.WriteData("datalevel_3", Level(3));
  ab->DownLoadLevel(3);
  ASSERT_TRUE(ab->isLoadDone);
  const std::vector<InfoDataNode>* rows = ab->rowsFor(ab->strData);
  ASSERT_NE(rows, nullptr);
  std::vector<InfoDataNode> direct;
  std::string why;
  ASSERT_TRUE(SpawnNode::ReadChart(ab->strData, 1.f, direct, why)) << why;
  ASSERT_EQ(rows->size(), direct.size());
  for (std::size_t k = 0; k < direct.size(); ++k) {
    EXPECT_EQ((*rows)[k].type, direct[k].type) << k;
    EXPECT_EQ((*rows)[k].zpos, direct[k].zpos) << k;
    EXPECT_EQ((*rows)[k].isTubeLight, direct[k].isTubeLight) << k;
  }
  EXPECT_EQ(ab->rowsFor(contentkit::Chart(8)), nullptr);  // another chart
  std::string edited = ab->strData;
  edited[edited.size() / 2] = edited[edited.size() / 2] == '1' ? '2' : '1';
  ab->strData = edited;  // written from outside: the rows no longer belong to it
  EXPECT_EQ(ab->rowsFor(ab->strData), nullptr);
  // Level 0 from the app keeps its rows the same way.
  ab->DownLoadLevel(0);
  EXPECT_NE(ab->rowsFor(ab->strData), nullptr);
}

TEST(ChartCheckTest, TheCheckKeepsTheRowsOfWhatItAcceptsAndNothingOfWhatItRefuses) {
  const std::string row = "{\"type\": 5, \"ypos\": 3.5, \"typeothermap\": 1}";
  struct Case {
    std::string text;
    std::size_t rows;  // 0: refused
  };
  const Case cases[] = {
      {"{\"ListNote\": [" + row + ", " + row + ", " + row + "]}", 2},
      // Beyond the quick pass (an escape in a string): the general reader decides.
      {"{\"name\": \"a\\u00e9\", \"ListNote\": [" + row + ", " + row + "]}", 1},
      {"{\"ListNote\": [" + row + "]}", 0},
      {"{\"ListNote\": {}}", 0},
      {"{\"ListNote\": [" + row + ", ", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    std::vector<InfoDataNode> rows{InfoDataNode(1, 2.f, false)};  // left over from before
    EXPECT_EQ(AssetBundler::IsChartUsable(c.text, &error, &rows), c.rows > 0) << c.text;
    EXPECT_EQ(rows.size(), c.rows) << c.text;
    if (c.rows == 0) {
      EXPECT_FALSE(error.empty()) << c.text;
    }
    for (const InfoDataNode& r : rows) {
      EXPECT_EQ(r.type, 5);
      EXPECT_EQ(r.zpos, 3.5f);  // unit ball size
      EXPECT_TRUE(r.isTubeLight);
    }
  }
}
