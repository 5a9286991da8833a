// FileServer: a static HTTP/1.1 file server for a content folder, for trying downloads locally.
// Binds to loopback unless told otherwise, answers GET and HEAD with Content-Length, keeps
// connections alive, serves each connection on its own thread, logs every request to stderr, and
// refuses any path that would leave the folder (dot-dot segments, also percent-encoded, absolute
// paths, symbolic links pointing out).
// With a web folder (SetWebDir) it also serves the browser build from the same origin: a path is
// looked up in the web folder first, then in the content folder, "/" is the page's index.html, and
// every answer carries the cross-origin isolation headers the page's threads (SharedArrayBuffer)
// need, with the MIME types a browser insists on (.wasm as application/wasm).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vt::tools {

class FileServer {
 public:
  static constexpr int kMaxConnections = 64;
  static constexpr size_t kMaxHeaderBytes = 16384;

  // Opens the listening socket; port 0 picks a free one (see port()).
  bool Start(const std::string& dir, const std::string& bindAddress, int port, std::string& err);
  // Turns on the web mode; call before Start. False with err when dir is not a folder.
  bool SetWebDir(const std::string& dir, std::string& err);
  // Accepts connections until Stop() (or a signal that closes the socket); blocks.
  void Serve();
  void Stop();
  int port() const { return port_; }
  const std::string& root() const { return root_; }
  const std::string& webRoot() const { return webRoot_; }

  // Maps a request target to a file path under root; false with an HTTP status (400 or 403)
  // when the target is malformed or points outside the folder. Public for tests.
  static bool ResolveTarget(const std::string& root, const std::string& target, std::string& path,
                            int& status);

 private:
  void Handle(int fd, std::string peer);
  void Log(const std::string& line);
  // The file a resolved target names in one folder (a folder's index.html), or "" if none.
  static std::string RegularFile(const std::string& path);

  std::string root_;
  std::string webRoot_;  // empty: plain content server
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> active_{0};
  std::atomic<bool> stopping_{false};
  std::mutex logMutex_;
};

}  // namespace vt::tools
