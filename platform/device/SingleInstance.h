// SingleInstance: one running game per data folder takes the files later starts are given.
// The first start holds an advisory lock on a lock file in the runtime folder and listens on a
// Unix socket beside it; a later start with files finds the lock taken, sends the files' absolute
// paths over the socket, waits for the running game's answer and ends, so opening songs from a
// file manager adds them to the window already open instead of opening a second one. The lock
// (not the socket file) says whether a game runs, so a socket left behind by a crash is never
// mistaken for a live game. The names carry a hash of the data folder: games started on
// separate data folders (the tests, --data-dir) neither see nor block each other.
//
// Protocol: one path per line, then the sender shuts its side; the game answers "ok N\n" with
// the number of paths taken. At most kMaxMessage bytes are read from one sender.
// Needs: POSIX (flock, AF_UNIX sockets). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vt {

class SingleInstance {
 public:
  static constexpr std::size_t kMaxMessage = 64 * 1024;

  // The runtime folder: $XDG_RUNTIME_DIR, else a private folder under /tmp for this user.
  static std::string RuntimeDir();

  // Tries to become the running game for `dataFolder`. Returns null when another game holds
  // the lock (error empty) or when the lock or the socket cannot be set up (error says why).
  static std::unique_ptr<SingleInstance> Acquire(const std::string& runtimeDir,
                                                 const std::string& dataFolder, std::string* error);

  // Hands `paths` to the game holding the lock. True when it took them; otherwise false with
  // the reason in `error`.
  static bool Send(const std::string& runtimeDir, const std::string& dataFolder,
                   const std::vector<std::string>& paths, std::string* error, int timeoutMs = 5000);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Paths sent by later starts since the last call; never blocks.
  std::vector<std::string> Poll();

  const std::string& socketPath() const { return socketPath_; }

 private:
  SingleInstance() = default;
  struct Client {
    int fd;
    std::string data;
  };
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::string socketPath_;
  std::vector<Client> clients_;
};

}  // namespace vt
