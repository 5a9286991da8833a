// LoopbackHttpServer: a tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests.
// Needs: POSIX sockets, one thread per connection.
//
// Each path answers with a scripted TestResponse: any status, a body sent whole, held part-way
// until Release(), dropped part-way, over-announced, or never answered at all. Unknown paths get
// 404. Every answer closes its connection.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TestResponse {
  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Location
  bool sendContentLength = true;       // false: the body ends when the connection closes
  std::size_t announcedLength = kAll;  // Content-Length to claim; kAll: the real body size
  bool silent = false;                 // read the request, then never answer
  std::size_t holdAfter = kAll;        // send this many body bytes, then wait for Release()
  std::size_t dropAfter = kAll;        // send this many body bytes, then close the connection
  std::size_t trickleBytes = 0;        // when set, send the body in pieces of this size...
  int trickleGapMs = 0;                // ...with this pause before each piece
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int Port() const { return port; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;
  void Route(const std::string& path, TestResponse response);
  // Lets every held response send the rest of its body.
  void Release();
  // How many requests arrived for path.
  int Hits(const std::string& path);

  // A loopback port on which nothing listens: connections to it are refused. It stays reserved
  // (bound, not listening) until the test process ends, so no other server can take it meanwhile.
  static int UnusedPort();

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool SendAll(int fd, const char* data, std::size_t size);
  // Waits until Release() or shutdown; true when released.
  bool WaitForRelease();
  // Sleeps unless the server stops first; true when it slept the whole time.
  bool Pause(int ms);

  int listenFd = -1;
  int wakePipe[2] = {-1, -1};
  int port = 0;
  std::thread acceptThread;

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  bool released = false;
  std::map<std::string, TestResponse> routes;
  std::map<std::string, int> hits;
  std::vector<std::thread> workers;
  std::vector<int> openFds;
};
