// serve: a real server process on a free loopback port. Files inside the folder are served with
// their length; every way of naming a path outside it is refused; a slow client does not block
// others; requests are logged. With --web the page's folder is looked up first, and every answer
// carries the cross-origin isolation headers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "tools/FileServer.h"
#include "tools/ToolRunner.h"

// Handed to posix_spawn so that the server inherits this process's environment. It has to be
// declared outside the namespace, or it would name a different variable.
extern char** environ;

namespace vt::tools {
namespace {

using test::TempDir;

// Returns a connected socket that the caller closes, or -1 if nothing accepts on the port.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  // Reads give up after 5 seconds, so a server that stops answering makes a test fail instead of
  // hang.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE would kill
// the test process. The ASSERT leaves only this helper, and the caller carries on.
void SendText(int fd, const std::string& s) {
  ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size()));
}

// Reads until the server closes the connection or the timeout strikes. The request should
// therefore ask for Connection: close, or the call waits out the full 5 seconds.
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, size_t(n));
  return out;
}

// Reads one response whose body length is given by Content-Length.
std::string ReadOne(int fd) {
  std::string out;
  char buf[4096];
  while (true) {
    // Searched again after each read, since the blank line that ends the headers can be split
    // between two reads.
    size_t end = out.find("\r\n\r\n");
    if (end != std::string::npos) {
      size_t len = 0;
      size_t cl = out.find("Content-Length: ");
      // "Content-Length: " is 16 characters long. The match has to lie before the blank line, so
      // that the same words in a body are not taken for the header. For a 5 byte body the response
      // is complete at end + 4 + 5 bytes.
      if (cl != std::string::npos && cl < end) len = std::stoul(out.substr(cl + 16));
      if (out.size() >= end + 4 + len) return out;
    }
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // On a close or a timeout the partial text is returned, and the caller's checks show what
    // arrived.
    if (n <= 0) return out;
    out.append(buf, size_t(n));
  }
}

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = dir_ / "root";
    fs::create_directories(root_ + "/sub");
    test::WriteFile(root_ + "/hello.txt", "hello");
    test::WriteFile(root_ + "/sub/inner.json", "{\"a\": 1}");
    test::WriteFile(dir_ / "secret.txt", "TOP-SECRET");
    fs::create_directory_symlink(dir_.path(), root_ + "/link");
    web_ = dir_ / "web";
    fs::create_directories(web_ + "/sub");
    test::WriteFile(web_ + "/index.html", "<!doctype html>page");
    test::WriteFile(web_ + "/hello.txt", "page hello");
    test::WriteFile(web_ + "/velotunnel.wasm", std::string("\0asm\1\0\0\0", 8));
    test::WriteFile(web_ + "/velotunnel.js", "var x;");
    test::WriteFile(web_ + "/velotunnel.worker.js", "var y;");
    test::WriteFile(web_ + "/manifest.webmanifest", "{\"name\": \"m\"}");
    test::WriteFile(web_ + "/velotunnel.data", "DATA");
    fs::create_directory_symlink(dir_.path(), web_ + "/outside");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    std::string log = dir_ / "serve.log";
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {
        test::ToolRunner::Exe(), "serve", "--dir", root_, "--port", "0"};
    for (const std::string& a : ExtraArgs()) args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    // The first line names the address; wait for it (bounded).
    std::string line;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char c[256];
      ssize_t n = read(pipeFds[0], c, sizeof c);
      if (n <= 0) break;
      line.append(c, size_t(n));
    }
    close(pipeFds[0]);
    size_t at = line.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << "serve printed: " << line;
    EXPECT_EQ(line.rfind("serving ", 0), 0u) << line;
    port_ = std::stoi(line.substr(at + 17));
    ASSERT_GT(port_, 0);
  }
  virtual std::vector<std::string> ExtraArgs() const { return {}; }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
    }
  }
  std::string Get(const std::string& target, const std::string& method = "GET") {
    int fd = Connect(port_);
    if (fd < 0) return "";
    SendText(fd, method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string r = ReadAll(fd);
    close(fd);
    return r;
  }
  TempDir dir_;
  std::string root_;
  std::string web_;
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST_F(ServeTest, ServesFilesWithTheirLength) {
  std::string r = Get("/hello.txt");
  // rfind with position 0 can match only at the start, so here and below it means "starts with".
  EXPECT_EQ(r.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("Content-Length: 5\r\n"), std::string::npos) << r;
  EXPECT_EQ(r.substr(r.size() - 5), "hello");
  // The query is no part of the file name: ?v=2 is dropped, and the type follows from .json.
  std::string q = Get("/sub/inner.json?v=2");
  EXPECT_NE(q.find("Content-Type: application/json"), std::string::npos) << q;
  // HEAD reports the length of the file but sends no body.
  std::string head = Get("/hello.txt", "HEAD");
  EXPECT_NE(head.find("Content-Length: 5\r\n"), std::string::npos);
  EXPECT_EQ(head.find("hello"), std::string::npos);
  EXPECT_EQ(Get("/nothing-here").rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_EQ(Get("/hello.txt", "POST").rfind("HTTP/1.1 405", 0), 0u);
  // Requests are logged on stderr.
  std::string log = test::ReadFile(dir_ / "serve.log");
  EXPECT_NE(log.find("\"GET /hello.txt HTTP/1.1\" 200 5"), std::string::npos) << log;
  // The plain content server says nothing about cross-origin isolation or caching.
  EXPECT_EQ(r.find("Cross-Origin"), std::string::npos) << r;
  EXPECT_EQ(r.find("ETag"), std::string::npos) << r;
}

TEST_F(ServeTest, RefusesPathsOutsideTheFolder) {
  // The dots and the slash appear plain and percent-encoded in both letter cases (%2e%2e is ".."),
  // next to an absolute path, a link and backslashes. A check made before decoding would miss
  // several of them.
  const char* targets[] = {"/../secret.txt",        "/%2e%2e/secret.txt",
                           "/%2E%2E/secret.txt",    "/..%2fsecret.txt",
                           "/sub/../../secret.txt", "/sub/%2e%2e/%2e%2e/secret.txt",
                           "//etc/passwd",          "/link/secret.txt",
                           "/.%2e/secret.txt",      "/sub/..\\..\\secret.txt"};
  for (const char* t : targets) {
    std::string r = Get(t);
    EXPECT_EQ(r.rfind("HTTP/1.1 403", 0), 0u) << t << " -> " << r.substr(0, r.find("\r\n"));
    EXPECT_EQ(r.find("TOP-SECRET"), std::string::npos) << t;
  }
  // A target without a leading slash is a malformed request, so it gets 400 and not the 403 of a
  // path that leads outside.
  std::string rel = Get("secret.txt");
  EXPECT_EQ(rel.rfind("HTTP/1.1 400", 0), 0u) << rel;
  EXPECT_NE(test::ReadFile(dir_ / "serve.log").find("(refused)"), std::string::npos);
}

TEST_F(ServeTest, SlowClientDoesNotBlockOthersAndConnectionsStayOpen) {
  int slow = Connect(port_);
  ASSERT_GE(slow, 0);
  // The blank line that ends the headers is held back, so the server has to keep this request
  // waiting while it answers the other client.
  SendText(slow, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n");  // not finished yet
  int fast = Connect(port_);
  ASSERT_GE(fast, 0);
  SendText(fast, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  // ReadAll would not do here: the connection stays open after the answer, so it would wait for
  // the timeout.
  std::string first = ReadOne(fast);
  EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
  // Same connection, second request (keep-alive).
  SendText(fast, "GET /sub/inner.json HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string second = ReadOne(fast);
  EXPECT_NE(second.find("{\"a\": 1}"), std::string::npos) << second;
  close(fast);
  // Completes the held request. Asking for a close lets ReadAll end as soon as the answer is in.
  SendText(slow, "Connection: close\r\n\r\n");
  EXPECT_EQ(ReadAll(slow).rfind("HTTP/1.1 200", 0), 0u);
  close(slow);
}

TEST_F(ServeTest, HiddenFilesAreNotServed) {
  namespace fs = std::filesystem;
  // What a deployment's folder holds besides its content: the catalog writer's temporary, an
  // editor's swap file, a version-control folder.
  test::WriteFile(root_ + "/.catalog.json.1.tmp", "HALF-WRITTEN");
  test::WriteFile(root_ + "/sub/.inner.json.swp", "HALF-WRITTEN");
  fs::create_directories(root_ + "/.git");
  test::WriteFile(root_ + "/.git/config", "HALF-WRITTEN");
  for (const char* t : {"/.catalog.json.1.tmp", "/%2ecatalog.json.1.tmp", "/sub/.inner.json.swp",
                        "/.git/config", "/.git/"}) {
    std::string r = Get(t);
    EXPECT_EQ(r.rfind("HTTP/1.1 404", 0), 0u) << t << " -> " << r.substr(0, r.find("\r\n"));
    EXPECT_EQ(r.find("HALF-WRITTEN"), std::string::npos) << t;
  }
  EXPECT_EQ(Get("/./hello.txt").rfind("HTTP/1.1 200", 0), 0u) << "a lone dot is no hidden name";
}

TEST_F(ServeTest, ConnectionsThatSendNothingDoNotLockOthersOut) {
  // More than the server has room for, each with half a request it never finishes.
  std::vector<int> idle;
  for (int i = 0; i < FileServer::kMaxConnections + 6; ++i) {
    int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    SendText(fd, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n");
    idle.push_back(fd);
  }
  // Every one of them is taken in before the next request is.
  for (int i = 0; i < 3; ++i) {
    std::string r = Get("/hello.txt");
    EXPECT_EQ(r.rfind("HTTP/1.1 200", 0), 0u) << r.substr(0, r.find("\r\n"));
  }
  for (int fd : idle) close(fd);
}

// The server in this process on a free loopback port, serving a folder with hello.txt. It is
// stopped and its thread joined at the end, also when a check ended the test early.
class LocalServerTest : public ::testing::Test {
 protected:
  void Serve(double deadline = FileServer::kRequestDeadline) {
    test::WriteFile(dir_ / "hello.txt", "hello");
    std::string err;
    ASSERT_TRUE(server_.Start(dir_.path(), "127.0.0.1", 0, err)) << err;
    server_.SetRequestDeadline(deadline);
    serving_ = std::thread([this] { server_.Serve(); });
  }
  void StopAndJoin() {
    server_.Stop();
    if (serving_.joinable()) serving_.join();
  }
  void TearDown() override { StopAndJoin(); }
  TempDir dir_;
  FileServer server_;
  std::thread serving_;
};
using FileServerDeadlineTest = LocalServerTest;
using FileServerStopTest = LocalServerTest;

// With a short deadline: a header that trickles in a byte at a time is cut off at the deadline,
// counted from the start, not renewed by each byte.
TEST_F(FileServerDeadlineTest, AHeaderTricklingInIsCutOffAtTheDeadline) {
  ASSERT_NO_FATAL_FAILURE(Serve(0.5));
  int fd = Connect(server_.port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /hello.txt HTTP/1.1\r\nHost: x\r\nX-Padding: ";
  bool closed = false;
  // 40 bytes, one every 100 ms: far past the deadline if each byte renewed it.
  for (int i = 0; i < 40 && !closed; ++i) {
    const char c = i < int(request.size()) ? request[size_t(i)] : 'x';
    if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) closed = true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[64];
      closed = recv(fd, buf, sizeof buf, 0) <= 0;
    }
  }
  EXPECT_TRUE(closed) << "the server still waits for the header";
  close(fd);
  // A request sent at once is answered as always.
  fd = Connect(server_.port());
  ASSERT_GE(fd, 0);
  SendText(fd, "GET /hello.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(ReadAll(fd).rfind("HTTP/1.1 200", 0), 0u);
  close(fd);
}

// Stopping (as SIGTERM does) with connections still open, one halfway through its header and
// one kept alive after an answer: Serve returns only once both are closed, so nothing is left
// using the server when it is destroyed or the process exits.
TEST_F(FileServerStopTest, ServeReturnsOnlyOnceEveryConnectionIsClosed) {
  ASSERT_NO_FATAL_FAILURE(Serve());
  int half = Connect(server_.port());
  ASSERT_GE(half, 0);
  SendText(half, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n");
  int kept = Connect(server_.port());
  ASSERT_GE(kept, 0);
  SendText(kept, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(ReadOne(kept).rfind("HTTP/1.1 200", 0), 0u);
  StopAndJoin();
  // Both are closed by now: an end of stream is already waiting, well before the header
  // deadline would have ended the first.
  for (int fd : {half, kept}) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 0), 1) << "a connection is still open after Serve returned";
    char c;
    EXPECT_EQ(recv(fd, &c, 1, 0), 0);
    close(fd);
  }
}

// The same server with the browser build's folder: one origin for the page and the content.
class WebServeTest : public ServeTest {
 protected:
  std::vector<std::string> ExtraArgs() const override { return {"--web", web_}; }
};

// Matches whole header lines, from line break to line break, so a longer value that merely starts
// the same does not count.
bool HasIsolationHeaders(const std::string& r) {
  return r.find("\r\nCross-Origin-Opener-Policy: same-origin\r\n") != std::string::npos &&
         r.find("\r\nCross-Origin-Embedder-Policy: require-corp\r\n") != std::string::npos &&
         r.find("\r\nCross-Origin-Resource-Policy: same-origin\r\n") != std::string::npos;
}

TEST_F(WebServeTest, LooksUpThePageFolderFirstThenTheContentWithIsolationOnEveryAnswer) {
  struct Case {
    const char* target;
    const char* status;  // start of the status line
    const char* type;    // Content-Type, or "" for error answers
    const char* body;    // end of the body, or ""
  } cases[] = {
      {"/", "HTTP/1.1 200", "text/html; charset=utf-8", "<!doctype html>page"},
      {"/?automation=1", "HTTP/1.1 200", "text/html; charset=utf-8", "page"},
      {"/index.html", "HTTP/1.1 200", "text/html; charset=utf-8", "page"},
      {"/hello.txt", "HTTP/1.1 200", "text/plain; charset=utf-8", "page hello"},  // page first
      {"/sub/inner.json", "HTTP/1.1 200", "application/json", "{\"a\": 1}"},      // then content
      {"/velotunnel.wasm", "HTTP/1.1 200", "application/wasm", ""},
      {"/velotunnel.js", "HTTP/1.1 200", "text/javascript", "var x;"},
      {"/velotunnel.worker.js", "HTTP/1.1 200", "text/javascript", "var y;"},
      {"/velotunnel.data", "HTTP/1.1 200", "application/octet-stream", "DATA"},
      {"/manifest.webmanifest", "HTTP/1.1 200", "application/manifest+json", "\"m\"}"},
      {"/sub/", "HTTP/1.1 404", "", ""},  // a folder in both, with no index.html in either
      {"/nothing-here", "HTTP/1.1 404", "", ""},
      {"/../secret.txt", "HTTP/1.1 403", "", ""},
      {"/outside/secret.txt", "HTTP/1.1 403", "", ""},   // a link out of the page's folder
      {"/link/secret.txt", "HTTP/1.1 403", "", ""},      // and out of the content folder
      {"/.index.html.swp", "HTTP/1.1 404", "", ""},      // hidden in the page's folder
      {"/.catalog.json.1.tmp", "HTTP/1.1 404", "", ""},  // and in the content folder
  };
  test::WriteFile(web_ + "/.index.html.swp", "HIDDEN");
  test::WriteFile(root_ + "/.catalog.json.1.tmp", "HIDDEN");
  for (const Case& c : cases) {
    std::string r = Get(c.target);
    EXPECT_EQ(r.rfind(c.status, 0), 0u) << c.target << " -> " << r.substr(0, r.find("\r\n"));
    EXPECT_EQ(r.find("HIDDEN"), std::string::npos) << c.target;
    EXPECT_TRUE(HasIsolationHeaders(r)) << c.target << ":\n" << r;
    if (*c.type) {
      EXPECT_NE(r.find(std::string("\r\nContent-Type: ") + c.type + "\r\n"), std::string::npos)
          << c.target << ":\n"
          << r;
    }
    std::string body = c.body;
    if (!body.empty()) {
      EXPECT_EQ(r.substr(r.size() - std::min(r.size(), body.size())), body) << c.target;
    }
    EXPECT_EQ(r.find("TOP-SECRET"), std::string::npos) << c.target;
  }
  std::string wasm = Get("/velotunnel.wasm");
  EXPECT_EQ(wasm.substr(wasm.size() - 8), std::string("\0asm\1\0\0\0", 8));
  EXPECT_TRUE(HasIsolationHeaders(Get("/hello.txt", "POST")));  // 405 too
}

// A browser keeps the page's files and asks again each time: what it has costs a 304, a file
// rebuilt since (a new length or time) is sent whole.
TEST_F(WebServeTest, FilesTheBrowserHasAreNotSentAgain) {
  std::string first = Get("/velotunnel.js");
  EXPECT_NE(first.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << first;
  size_t at = first.find("\r\nETag: ");
  ASSERT_NE(at, std::string::npos) << first;
  // The line break and "ETag: " take 8 characters. The search for the end starts at at + 2 to skip
  // the line break in front, and the quotes stay part of the tag.
  std::string tag = first.substr(at + 8, first.find("\r\n", at + 2) - at - 8);
  // Like Get, but sends the given tags in If-None-Match.
  auto conditional = [&](const std::string& target, const std::string& tags) {
    int fd = Connect(port_);
    SendText(fd, "GET " + target + " HTTP/1.1\r\nHost: x\r\nIf-None-Match: " + tags +
                     "\r\nConnection: close\r\n\r\n");
    std::string r = ReadAll(fd);
    close(fd);
    return r;
  };
  // The right tag comes second in the list, so the server has to compare all of them and not just
  // the first.
  std::string again = conditional("/velotunnel.js", "\"other\", " + tag);
  EXPECT_EQ(again.rfind("HTTP/1.1 304 Not Modified\r\n", 0), 0u) << again;
  EXPECT_TRUE(HasIsolationHeaders(again)) << again;
  EXPECT_EQ(again.find("var x;"), std::string::npos);
  EXPECT_EQ(conditional("/velotunnel.data", tag).rfind("HTTP/1.1 200", 0), 0u);  // not its tag
  // The text grows from 6 to 10 bytes, so the tag changes even if both writes fall within the same
  // tick of the file clock.
  test::WriteFile(web_ + "/velotunnel.js", "var x = 2;");                        // rebuilt
  std::string rebuilt = conditional("/velotunnel.js", tag);
  EXPECT_EQ(rebuilt.rfind("HTTP/1.1 200", 0), 0u) << rebuilt;
  EXPECT_EQ(rebuilt.substr(rebuilt.size() - 10), "var x = 2;");
  EXPECT_NE(test::ReadFile(dir_ / "serve.log").find("\"GET /velotunnel.js HTTP/1.1\" 304"),
            std::string::npos);
}

TEST(ServeCommandTest, RefusesAMissingWebFolder) {
  TempDir dir;
  test::ToolResult r =
      test::ToolRunner::Run({"serve", "--dir", dir.path(), "--port", "0", "--web", dir / "none"});
  // The command has to exit with an error that names the folder, instead of starting and failing
  // on later requests.
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("none"), std::string::npos) << r.err;
}

// The mapping itself, without sockets.
TEST(FileServerResolveTest, MapsInsideTargetsAndRefusesTheRest) {
  std::string path;
  // Filled in on a refusal with the HTTP status to answer.
  int status = 0;
  EXPECT_TRUE(FileServer::ResolveTarget("/srv", "/datalevel_3", path, status));
  EXPECT_EQ(path, "/srv/datalevel_3");
  // %5F decodes to an underscore, so the path on disk holds the decoded name.
  EXPECT_TRUE(FileServer::ResolveTarget("/srv", "/android/ad%5Flogo.png", path, status));
  EXPECT_EQ(path, "/srv/android/ad_logo.png");
  // The absolute form of a target, as sent to proxies: scheme, host and port are dropped, and so
  // is the "." segment.
  EXPECT_TRUE(FileServer::ResolveTarget("/srv", "http://host:8/a/./b", path, status));
  EXPECT_EQ(path, "/srv/a/b");
  // A decoded zero byte would end the path early in C calls, so it is refused with 403. The two
  // below are malformed escapes, zz being no hex digits and %2 one digit short, and give 400.
  EXPECT_FALSE(FileServer::ResolveTarget("/srv", "/a/%00b", path, status));
  EXPECT_EQ(status, 403);
  EXPECT_FALSE(FileServer::ResolveTarget("/srv", "/a/%zz", path, status));
  EXPECT_EQ(status, 400);
  EXPECT_FALSE(FileServer::ResolveTarget("/srv", "/a/%2", path, status));
  EXPECT_EQ(status, 400);
}

}  // namespace
}  // namespace vt::tools
