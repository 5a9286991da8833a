// FileServer: a static HTTP/1.1 file server for a content folder, for trying downloads locally.
// Binds to loopback unless told otherwise, answers GET and HEAD with Content-Length, keeps
// connections alive, serves each connection on its own thread, logs every request to stderr, and
// refuses any path that would leave the folder (dot-dot segments, also percent-encoded, absolute
// paths, symbolic links pointing out). Hidden files and folders (a name starting with a dot: a
// writer's temporaries, an editor's swap file, a .git folder) are never served: 404, as nginx
// answers in a deployment.
// A connection has RequestDeadline seconds to send each request's header in full, counted from
// when the server starts waiting for it, however slowly it trickles in; and when every slot is
// taken, the connection that has waited longest for its header makes room for the new one, so
// clients that open connections and send nothing cannot lock the others out.
// With a web folder (SetWebDir) it also serves the browser build from the same origin: a path is
// looked up in the web folder first, then in the content folder, "/" is the page's index.html, and
// every answer carries the cross-origin isolation headers the page's threads (SharedArrayBuffer)
// need, with the MIME types a browser insists on (.wasm as application/wasm).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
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
  // Seconds a request header may take (default kRequestDeadline); call before Serve.
  void SetRequestDeadline(double seconds) { deadline_ = seconds; }
  static constexpr double kRequestDeadline = 15.0;
  // Accepts connections until Stop() (or a signal that closes the socket); blocks. Returns once
  // every connection is closed, so the server may be destroyed then.
  void Serve();
  void Stop();
  int port() const { return port_; }
  const std::string& root() const { return root_; }
  const std::string& webRoot() const { return webRoot_; }

  // Maps a request target to a file path under root; false with an HTTP status when the target
  // is malformed (400), points outside the folder (403) or names a hidden file (404). Public for
  // tests.
  static bool ResolveTarget(const std::string& root, const std::string& target, std::string& path,
                            int& status);

 private:
  void Handle(int fd, std::string peer);
  // Reads until buf holds a whole request header or the deadline passes; false when the peer
  // closed, failed, was made room for, or ran out of time.
  bool ReadHeader(int fd, std::string& buf, size_t& headerEnd);
  // Marks the connection as waiting for a request header (since now) or not.
  void SetWaiting(int fd, bool waiting);
  // Shuts down the connection that has waited longest for its header; false when none waits.
  bool MakeRoom();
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
  double deadline_ = kRequestDeadline;
  // Open connections and since when each has waited for a header (max(): busy answering).
  std::mutex connMutex_;
  std::map<int, std::chrono::steady_clock::time_point> connections_;
  std::condition_variable drained_;  // a connection left the table
};

}  // namespace vt::tools
