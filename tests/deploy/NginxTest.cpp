// The production server: Debian's nginx with deploy/nginx.conf, started by the test on a loopback
// port as an unprivileged process, serving a content folder the way a deployment does. Its answers
// (types, caching headers, no gzip on level files, nothing but GET/HEAD, no hidden files, no link
// out of the folder), and the game against it: a level downloads and is cached, a missing or broken
// level ends on "CONNECTION ERROR!" with nothing cached, and the promotion panel shows, or stays
// away without its logo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "deploy/NginxServer.h"
#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;

namespace {

using gamerunner::ScriptRun;
using nginxtest::Answer;
using nginxtest::NginxServer;

const char* kCaption = "Try our puzzle game!_com.velotunnel.puzzle";

// The promotion logo the build makes; any real PNG will do.
std::vector<uint8_t> LogoBytes() {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::ifstream in(fs::path(build ? build : ".") / "content" / "android" / "ad_logo.png",
                   std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A content folder as a deployment has it, readable by the unprivileged server: level 1 whole,
// level 3 broken, level 2 missing; the promotion's logo (unless told not to) and caption.
struct Content {
  testaudio::TempDir dir;
  fs::path root;
  std::vector<uint8_t> level1;

  explicit Content(bool withLogo = true) {
    ::chmod(dir.path().c_str(), 0755);
    root = dir.path() / "content";
    fs::create_directories(root / "android");
    level1 = contentkit::LevelFile(dir, 1, 2.0, contentkit::Chart(6));
    Write(root / "datalevel_1", level1);
    Write(root / "datalevel_3", std::vector<uint8_t>(5000, 'x'));
    if (withLogo) Write(root / "android" / "ad_logo.png", LogoBytes());
    std::ofstream(root / "android" / "ad_content.txt") << kCaption;
    std::ofstream(root / ".datalevel_4.123.0.tmp") << "half written";
    for (const fs::path& p : {dir.path() / "pack_1", root, root / "android"})
      ::chmod(p.c_str(), 0755);
    // A folder linked from outside, made by someone other than the owner of what it points to
    // (here: handed to nobody when the test runs as root), and a link of the content's own.
    fs::create_directory_symlink("/etc", root / "linked");
    if (::geteuid() == 0) ::lchown((root / "linked").c_str(), 65534, 65534);
    fs::create_symlink("datalevel_1", root / "alias_1");
  }
};

// Nothing of /etc/passwd comes through a link out of the folder.
void ExpectNoLinkOut(const NginxServer& server) {
  // The page's server answers over HTTPS (plain http only redirects).
  Answer a = server.SecurePort() ? server.SecureRequest("GET", "/linked/passwd")
                                 : server.Request("GET", "/linked/passwd");
  EXPECT_NE(a.status, 200);
  EXPECT_EQ(a.body.find("root:"), std::string::npos) << a.body;
}

class NginxGame : public gamerunner::GameBinaryTest {};

TEST(NginxContent, ServesTheContentFolderWithItsHeadersAndNothingElse) {
  Content content;
  NginxServer server(content.root);
  ASSERT_TRUE(server.Running());

  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* type;   // expected Content-Type on 200, "" for any
    const char* cache;  // expected Cache-Control on 200, "" for any
  };
  const Case cases[] = {
      {"GET", "/datalevel_1", 200, "application/zip", "public, max-age=86400"},
      {"HEAD", "/datalevel_1", 200, "application/zip", "public, max-age=86400"},
      {"GET", "/android/ad_logo.png", 200, "image/png", "public, max-age=300"},
      {"GET", "/android/ad_content.txt", 200, "text/plain", "public, max-age=300"},
      {"GET", "/datalevel_2", 404, "", ""},
      {"GET", "/datalevel_1x", 404, "", ""},
      {"GET", "/android/", 404, "", ""},
      {"GET", "/", 404, "", ""},
      {"GET", "/.datalevel_4.123.0.tmp", 404, "", ""},
      {"GET", "/../../../etc/passwd", 400, "", ""},
      {"GET", "/alias_1", 200, "", "public, max-age=300"},
      {"POST", "/datalevel_1", 403, "", ""},
      {"PUT", "/datalevel_5", 403, "", ""},
      {"DELETE", "/datalevel_1", 403, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // Clients that accept gzip still get a level file as it is.
    Answer a = server.Request(c.method, c.path, "Accept-Encoding: gzip, deflate\r\n");
    EXPECT_EQ(a.status, c.status);
    if (c.status != 200) continue;
    EXPECT_EQ(a.Header("content-type").rfind(c.type, 0), 0u) << a.Header("content-type");
    EXPECT_EQ(a.Header("cache-control"), c.cache);
    EXPECT_TRUE(a.Has("etag"));
    EXPECT_TRUE(a.Has("last-modified"));
    EXPECT_EQ(a.Header("x-content-type-options"), "nosniff");
    // Level files are zips: never compressed again, whatever the client accepts.
    if (std::string(c.path).rfind("/datalevel_", 0) == 0) {
      EXPECT_FALSE(a.Has("content-encoding")) << a.Header("content-encoding");
    }
    EXPECT_EQ(a.Header("server"), "nginx");  // no version given away
  }
  ExpectNoLinkOut(server);
  Answer level = server.Request("GET", "/datalevel_1");
  EXPECT_EQ(level.body, std::string(content.level1.begin(), content.level1.end()));
  EXPECT_EQ(level.Header("content-length"), std::to_string(content.level1.size()));
  // A revalidation with the ETag costs no body.
  Answer again =
      server.Request("GET", "/datalevel_1", "If-None-Match: " + level.Header("etag") + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
}

// The browser build deployed: over HTTPS (plain http is sent there), its page first, then the
// content, one origin, every answer with the cross-origin isolation the page's threads need.
TEST(NginxContent, ServesThePageAndTheContentFromOneIsolatedOriginOverHttps) {
  Content content;
  const fs::path web = content.dir.path() / "web";
  fs::create_directories(web);
  std::ofstream(web / "index.html") << "<!doctype html><title>page</title>";
  std::ofstream(web / "velotunnel.js") << "var Module;";
  Write(web / "velotunnel.wasm", {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00});
  std::ofstream(web / "sw.js") << "self.addEventListener('fetch', () => {});";
  std::ofstream(web / "manifest.webmanifest") << "{\"name\": \"VeloTunnel\"}";
  std::ofstream(web / "ad_content.txt") << "the page's own";
  std::ofstream(content.root / "ad_content.txt") << "the content's";
  std::ofstream(web / ".index.html.swp") << "editor";
  ::chmod(web.c_str(), 0755);
  NginxServer server(content.root, web);
  ASSERT_TRUE(server.Running());

  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* type;  // expected Content-Type on 200
  };
  const Case cases[] = {
      {"GET", "/", 200, "text/html"},
      {"GET", "/velotunnel.wasm", 200, "application/wasm"},
      {"GET", "/velotunnel.js", 200, "application/javascript"},
      {"GET", "/sw.js", 200, "application/javascript"},
      {"GET", "/manifest.webmanifest", 200, "application/manifest+json"},
      {"GET", "/datalevel_1", 200, "application/zip"},
      {"HEAD", "/datalevel_1", 200, "application/zip"},
      {"GET", "/android/ad_logo.png", 200, "image/png"},
      {"GET", "/datalevel_2", 404, ""},
      {"GET", "/.index.html.swp", 404, ""},
      {"GET", "/.datalevel_4.123.0.tmp", 404, ""},
      {"POST", "/datalevel_1", 403, ""},
      {"PUT", "/index.html", 403, ""},
      {"POST", "/manifest.webmanifest", 403, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    Answer a = server.SecureRequest(c.method, c.path);
    EXPECT_EQ(a.status, c.status);
    if (c.status != 200) continue;
    EXPECT_EQ(a.Header("content-type").rfind(c.type, 0), 0u) << a.Header("content-type");
    EXPECT_EQ(a.Header("cross-origin-opener-policy"), "same-origin");
    EXPECT_EQ(a.Header("cross-origin-embedder-policy"), "require-corp");
    EXPECT_EQ(a.Header("cross-origin-resource-policy"), "same-origin");
    EXPECT_EQ(a.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(a.Header("strict-transport-security"), "max-age=31536000");
    // The page's files (the worker among them) are asked for again on every visit.
    if (std::string(c.path).rfind("/datalevel_", 0) != 0 &&
        std::string(c.path) != "/android/ad_logo.png") {
      EXPECT_EQ(a.Header("cache-control"), "no-cache");
    }
  }
  EXPECT_EQ(server.SecureRequest("GET", "/ad_content.txt").body, "the page's own");
  ExpectNoLinkOut(server);
  Answer level = server.SecureRequest("GET", "/datalevel_1", {"Accept-Encoding: gzip, br"});
  EXPECT_FALSE(level.Has("content-encoding"));
  EXPECT_EQ(level.body, std::string(content.level1.begin(), content.level1.end()));

  // Plain http: every path to the same one over HTTPS, nothing served.
  for (const char* path : {"/", "/velotunnel.wasm", "/datalevel_1?x=1"}) {
    SCOPED_TRACE(path);
    Answer a = server.Request("GET", path);
    EXPECT_EQ(a.status, 301);
    EXPECT_EQ(a.Header("location"), std::string("https://127.0.0.1") + path);
    EXPECT_EQ(a.body.find("asm"), std::string::npos);
  }
}

// The build leaves gzip -9 and brotli copies beside the page's big files: nginx sends the one the
// browser accepts, as it is, and the file itself to a browser that accepts neither.
TEST(NginxContent, SendsThePageFilesCompressedCopiesAsTheBuildMadeThem) {
  Content content;
  const fs::path web = content.dir.path() / "web";
  fs::create_directories(web);
  std::ofstream(web / "index.html") << "<!doctype html><title>page</title>";
  const std::string wasm("\0asm\1\0\0\0 the module", 19);
  std::ofstream(web / "velotunnel.wasm", std::ios::binary) << wasm;
  std::ofstream(web / "velotunnel.wasm.gz", std::ios::binary) << "gzip -9 of the module";
  std::ofstream(web / "velotunnel.wasm.br", std::ios::binary) << "brotli of the module";
  std::ofstream(web / "velotunnel.data", std::ios::binary) << "DATA";
  std::ofstream(web / "velotunnel.data.gz", std::ios::binary) << "gzip -9 of the data";
  ::chmod(web.c_str(), 0755);
  NginxServer server(content.root, web);
  ASSERT_TRUE(server.Running());

  struct Case {
    const char* path;
    const char* accept;    // Accept-Encoding, or "" for none
    const char* encoding;  // Content-Encoding expected, "" for none
    const char* body;
  };
  const bool br = server.Brotli();
  const Case cases[] = {
      {"/velotunnel.wasm", "gzip", "gzip", "gzip -9 of the module"},
      {"/velotunnel.wasm", "gzip, deflate, br", br ? "br" : "gzip",
       br ? "brotli of the module" : "gzip -9 of the module"},
      {"/velotunnel.wasm", "", "", nullptr},
      {"/velotunnel.data", "gzip, br", "gzip", "gzip -9 of the data"},  // no brotli copy: gzip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " accepting " + c.accept);
    std::vector<std::string> headers;
    if (*c.accept) headers.push_back(std::string("Accept-Encoding: ") + c.accept);
    Answer a = server.SecureRequest("GET", c.path, headers);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.Header("content-encoding"), c.encoding);
    EXPECT_EQ(a.body, c.body ? std::string(c.body) : wasm);
    EXPECT_EQ(a.Header("cross-origin-embedder-policy"), "require-corp");
    if (*c.encoding) {
      EXPECT_EQ(a.Header("vary"), "Accept-Encoding");
    }
  }
  EXPECT_TRUE(br) << "Debian's brotli_static module is not installed (scripts/setup installs it)";
}

TEST_F(NginxGame, DownloadsALevelAndShowsThePromotion) {
  Content content;
  NginxServer server(content.root);
  ASSERT_TRUE(server.Running());
  contentkit::Install install{5};
  const std::string urls = "--content-url " + server.Url() + " --promo-url " + server.Url();
  // The timeouts count game time, which a headless run spends much faster than the server and
  // the logo's decoder spend real time: generous, so a busy machine cannot make them run out.
  ScriptRun download = gamerunner::RunScript(install, "nginx_download.txt",
                                             "until Loader.txtLoading text=Complete! timeout 300\n"
                                             "quit\n",
                                             urls + " --play-level 1");
  ASSERT_EQ(download.status, 0);
  auto cached = install.folder->ReadBytes("datalevel_1");
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(*cached, content.level1);

  ScriptRun promo = gamerunner::RunScript(install, "nginx_promo.txt",
                                          "until Loader.imgLoaderMenu inactive timeout 40\n"
                                          "until AdsSystem.PanelActive active timeout 300\n"
                                          "text AdsSystem.adName\n"
                                          "get AdsSystem.adLogo sprite\n"
                                          "quit\n",
                                          urls);
  ASSERT_EQ(promo.status, 0);
  ASSERT_EQ(promo.lines.size(), 2u);
  EXPECT_EQ(promo.lines[0]["text"], "Try our puzzle game!");
  EXPECT_EQ(promo.lines[1]["value"], "ad_logo");
}

TEST_F(NginxGame, AMissingOrBrokenLevelEndsOnTheBackButtonAndCachesNothing) {
  Content content;
  NginxServer server(content.root);
  ASSERT_TRUE(server.Running());
  for (int level : {2, 3}) {
    SCOPED_TRACE(level == 2 ? "missing (404)" : "not a level file");
    contentkit::Install install{5};
    ScriptRun run = gamerunner::RunScript(
        install, "nginx_error.txt",
        "until AssetBundler.ButtonBack active timeout 30\n"
        "text Loader.txtTips\n"
        "click AssetBundler.ButtonBackMenu\n"
        "until MENUGAME active timeout 5\n"
        "quit\n",
        "--content-url " + server.Url() + " --play-level " + std::to_string(level));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0]["text"], "CONNECTION ERROR!");
    EXPECT_FALSE(install.folder->Exists("datalevel_" + std::to_string(level)));
  }
}

TEST_F(NginxGame, APromotionWithoutItsLogoShowsNoPanel) {
  Content content(/*withLogo=*/false);
  NginxServer server(content.root);
  ASSERT_TRUE(server.Running());
  contentkit::Install install{3};
  ScriptRun run = gamerunner::RunScript(install, "nginx_nologo.txt",
                                        "until Loader.imgLoaderMenu inactive timeout 40\n"
                                        // Headless frames are not paced: a minute of game
                                        // time leaves the answer plenty of real time to come.
                                        "frames 3600\n"
                                        "active AdsSystem.PanelActive\n"
                                        "log\n"
                                        "quit\n",
                                        "--promo-url " + server.Url());
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0]["active"], false);
  std::vector<std::string> log = run.lines[1]["log"].get<std::vector<std::string>>();
  EXPECT_TRUE(contentkit::LogHas(log, "promotion logo not fetched")) << run.lines[1].dump();
}

}  // namespace
