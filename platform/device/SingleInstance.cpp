/*
 * Lets one process per data folder own a lock and a Unix socket, and lets others pass it file
 * paths. Acquire and Send derive the file names from the runtime and data folders, so both need
 * the same ones to meet. Send writes its lines, shuts its sending side and waits; the owner must
 * keep calling Poll, which gathers bytes across calls, answers a finished sender and returns the
 * paths. Browser builds get stubs with which neither Acquire nor Send succeeds.
 */
#include "platform/device/SingleInstance.h"

#ifdef __EMSCRIPTEN__

// A page is one tab: no other start can hand it files, and it has no runtime folder.
namespace vt {
std::string SingleInstance::RuntimeDir() { return {}; }
std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string&, const std::string&,
                                                        std::string* error) {
  // The text must not be empty: null with an empty error means that another game holds the lock.
  if (error) *error = "a page has no other starts to hear from";
  return nullptr;
}
bool SingleInstance::Send(const std::string&, const std::string&, const std::vector<std::string>&,
                          std::string* error, int) {
  if (error) *error = "a page has no other starts to hear from";
  return false;
}
SingleInstance::~SingleInstance() = default;
std::vector<std::string> SingleInstance::Poll() { return {}; }
}  // namespace vt

#else

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace vt {

namespace {

// The two file names for one data folder: a short, stable hash keeps the socket path well
// inside sun_path's 108 bytes whatever the folder's length.
std::string BaseName(const std::string& runtimeDir, const std::string& dataFolder) {
  // The same folder however it was named (relative, "..", a symbolic link).
  std::error_code ec;
  // A folder that does not exist yet is accepted too; if this fails, the name is hashed as given,
  // and two spellings of one folder may get different files.
  std::string folder = std::filesystem::weakly_canonical(dataFolder, ec).string();
  if (ec) folder = dataFolder;
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: the same on every run and build
  for (unsigned char c : folder) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return runtimeDir + "/velotunnel-" + hex;
}

bool MakeAddress(const std::string& path, sockaddr_un& a, std::string* error) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // Equal length is refused too, to leave room for the terminating zero: of 108 bytes a path may
  // use 107. BaseName and ".sock" add 33, so the runtime folder may take 74.
  if (path.size() >= sizeof a.sun_path) {
    if (error) *error = "the runtime folder's path is too long for a socket: " + path;
    return false;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size());
  return true;
}

// Takes errno as it stands, so it must run before another call changes it; Send builds this text
// before fail closes the socket.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The remaining time is worked out anew on each pass, so signals that interrupt poll do not
    // extend the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::string SingleInstance::RuntimeDir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') return xdg;
  // No session runtime folder: a private one, created like it (owner only).
  std::string dir = "/tmp/velotunnel-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& runtimeDir,
                                                        const std::string& dataFolder,
                                                        std::string* error) {
  if (error) error->clear();
  const std::string base = BaseName(runtimeDir, dataFolder);
  std::unique_ptr<SingleInstance> self(new SingleInstance());
  self->lockFd_ = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (self->lockFd_ < 0) {
    if (error) *error = Errno("cannot open the lock file " + base + ".lock");
    return nullptr;
  }
  if (::flock(self->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    // A lock held elsewhere gives EWOULDBLOCK at once because of LOCK_NB; error then stays empty,
    // which tells a running game from a real failure.
    if (errno != EWOULDBLOCK && error) *error = Errno("cannot lock " + base + ".lock");
    return nullptr;  // another game runs (or the lock is unusable)
  }
  // Holding the lock, any socket file there is a leftover: replace it.
  self->socketPath_ = base + ".sock";
  sockaddr_un addr;
  // Returning destroys self, which gives the lock back; listenFd_ is still -1, so the destructor
  // leaves the socket file alone.
  if (!MakeAddress(self->socketPath_, addr, error)) return nullptr;
  ::unlink(self->socketPath_.c_str());
  self->listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (self->listenFd_ < 0 ||
      ::bind(self->listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(self->listenFd_, 8) != 0) {
    if (error) *error = Errno("cannot listen on " + self->socketPath_);
    return nullptr;
  }
  return self;
}

// The socket file goes while the lock is still held; after the release a new game could have bound
// its own socket there, and this would delete it.
SingleInstance::~SingleInstance() {
  for (Client& c : clients_) ::close(c.fd);
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
  }
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

std::vector<std::string> SingleInstance::Poll() {
  std::vector<std::string> paths;
  if (listenFd_ < 0) return paths;
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    clients_.push_back({fd, {}});
  }
  for (std::size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    bool done = false, drop = false;
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n > 0) {
        c.data.append(buf, static_cast<std::size_t>(n));
        // Exactly 65536 bytes still pass; a longer message is dropped without an answer, which
        // makes Send fail.
        if (c.data.size() > kMaxMessage) drop = true;
        if (drop) break;
        continue;
      }
      // End of input means that the sender has shut its side and the message is whole. When there
      // is merely nothing to read yet, the client keeps its bytes until the next Poll.
      if (n == 0)
        done = true;
      else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        drop = true;
      break;
    }
    if (done && !drop) {
      // With the lines "/a.ogg" and "b.ogg" the first is taken, the relative second is skipped,
      // and the answer is "ok 1". A last line without a newline counts too.
      int taken = 0;
      std::size_t start = 0;
      while (start < c.data.size()) {
        std::size_t end = c.data.find('\n', start);
        if (end == std::string::npos) end = c.data.size();
        std::string line = c.data.substr(start, end - start);
        // Only absolute paths: the sender resolves them against its own folder.
        if (!line.empty() && line[0] == '/') {
          paths.push_back(line);
          ++taken;
        }
        start = end + 1;
      }
      std::string answer = "ok " + std::to_string(taken) + "\n";
      // A sender waits for this answer; a full socket buffer is impossible for a few bytes.
      [[maybe_unused]] ssize_t w = ::write(c.fd, answer.data(), answer.size());
    }
    if (done || drop) {
      ::close(c.fd);
      // The next client moves to index i, so i must not advance here.
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return paths;
}

bool SingleInstance::Send(const std::string& runtimeDir, const std::string& dataFolder,
                          const std::vector<std::string>& paths, std::string* error,
                          int timeoutMs) {
  const std::string path = BaseName(runtimeDir, dataFolder) + ".sock";
  sockaddr_un addr;
  if (!MakeAddress(path, addr, error)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = Errno("no socket");
    return false;
  }
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    ::close(fd);
    return false;
  };
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return fail(Errno("cannot reach it at " + path));
  std::string message;
  for (const std::string& p : paths) message += p + "\n";
  std::size_t sent = 0;
  while (sent < message.size()) {
    // MSG_NOSIGNAL turns a connection closed by the game into an error here instead of a SIGPIPE,
    // which by default ends the process. A call may send only part, so sent marks where to go on.
    ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(Errno("cannot send the files"));
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  // The timeout covers only the wait for the answer, and one deadline serves all reads: an answer
  // arriving in pieces gets no extra time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string answer;
  char buf[64];
  while (answer.find('\n') == std::string::npos) {
    if (!WaitFor(fd, POLLIN, deadline))
      return fail("it did not answer within " + std::to_string(timeoutMs / 1000) + " s");
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("it closed the connection without an answer");
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Position 0 makes rfind a plain prefix test.
  if (answer.rfind("ok ", 0) != 0) {
    if (error) *error = "it answered \"" + answer.substr(0, answer.find('\n')) + "\"";
    return false;
  }
  return true;
}

}  // namespace vt

#endif  // __EMSCRIPTEN__
