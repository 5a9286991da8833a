// FileServer: see FileServer.h. Plain POSIX sockets, one detached thread per connection.
#include "tools/FileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace vt::tools {

namespace {

// Returns -1 for a character that is not a hex digit, which ResolveTarget answers with 400.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A status missing from this list still gets a well-formed line with the word "Error", so a new
// one should be added here too.
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
  }
  return "Error";
}

// Goes by the extension alone, ignoring case; the file's contents are not looked at. The types in
// the web block apply only when a web folder is set, and without one they are served under the
// generic type.
std::string ContentType(const std::string& path, bool web) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // A dot in a folder name is not an extension: in "a.b/readme" the last dot comes before the last
  // slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "application/octet-stream";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "json") return "application/json";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "ogg") return "audio/ogg";
  if (ext == "mp3") return "audio/mpeg";
  if (ext == "wav") return "audio/wav";
  if (web) {
    // A browser refuses to compile a module or run a script served under a generic type.
    if (ext == "wasm") return "application/wasm";
    if (ext == "js" || ext == "mjs") return "text/javascript";
    if (ext == "css") return "text/css";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "ico") return "image/x-icon";
    // A browser reads the install manifest under its own type only.
    if (ext == "webmanifest") return "application/manifest+json";
  }
  return "application/octet-stream";
}

// Repeats until everything is written, since send may accept only part of the data. MSG_NOSIGNAL
// turns a write to a closed connection into an error return; otherwise SIGPIPE would by default
// end the process. A send that runs into the socket's timeout also returns false.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Threads in the page need SharedArrayBuffer, which a browser grants only to a cross-origin
// isolated page: every answer of the web mode says so, error pages included.
const char kIsolationHeaders[] =
    "Cross-Origin-Opener-Policy: same-origin\r\n"
    "Cross-Origin-Embedder-Policy: require-corp\r\n"
    "Cross-Origin-Resource-Policy: same-origin\r\n";

// Stores the folder as an absolute path without symbolic links. ResolveTarget compares real paths
// with this text, so a root kept in any other form would make it refuse valid files. On failure
// out is left unchanged.
bool CanonicalFolder(const std::string& dir, std::string& out, std::string& err) {
  char real[PATH_MAX];
  if (!::realpath(dir.c_str(), real)) {
    err = dir + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    err = dir + ": not a folder";
    return false;
  }
  out = real;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Maps a request target to a path under root, or sets the status to refuse it with. Success does
// not mean that the file exists: a missing one also gives true and 200, and the caller finds out
// when it looks for the file.
bool FileServer::ResolveTarget(const std::string& root, const std::string& rawTarget,
                               std::string& path, int& status) {
  std::string target = rawTarget;
  // Absolute-form ("http://host/path") is allowed by HTTP/1.1; only its path matters here.
  if (target.compare(0, 7, "http://") == 0) {
    size_t slash = target.find('/', 7);
    target = slash == std::string::npos ? "/" : target.substr(slash);
  }
  if (target.empty() || target[0] != '/') {
    status = 400;
    return false;
  }
  // The query is cut off before decoding, so an encoded %3F remains part of the file name.
  size_t q = target.find_first_of("?#");
  if (q != std::string::npos) target.resize(q);
  std::string decoded;
  for (size_t i = 0; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%') {
      // Two characters must follow the '%'; a target that ends in "%4" is malformed and gets 400.
      int hi = i + 2 < target.size() ? HexValue(target[i + 1]) : -1;
      int lo = i + 2 < target.size() ? HexValue(target[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        status = 400;
        return false;
      }
      // Decoding happens once and before the segments are checked, so "%2e%2e" is seen as ".."
      // below, while "%252e" becomes the literal text "%2e".
      c = char(hi * 16 + lo);
      i += 2;
    }
    // Tested on the decoded character, so %00 is caught as well. A zero byte would end the path
    // early in the C calls that receive it.
    if (c == '\0' || c == '\\') {
      status = 403;
      return false;
    }
    decoded += c;
  }
  // "//etc/passwd" names an absolute path in some servers' eyes; never guess, refuse.
  if (decoded.size() > 1 && decoded[1] == '/') {
    status = 403;
    return false;
  }
  std::string rel;
  // Starts after the leading slash and rebuilds the path from its segments, dropping empty ones
  // and ".": "/a/./b/" becomes "a/b".
  size_t pos = 1;
  while (pos <= decoded.size()) {
    size_t end = decoded.find('/', pos);
    if (end == std::string::npos) end = decoded.size();
    std::string seg = decoded.substr(pos, end - pos);
    // Refused outright, even where the result would still lie inside the root.
    if (seg == "..") {
      status = 403;
      return false;
    }
    // Names that begin with a dot are answered as if they did not exist. A lone "." has size 1 and
    // passes.
    if (seg.size() > 1 && seg[0] == '.') {
      status = 404;
      return false;
    }
    if (!seg.empty() && seg != ".") {
      if (!rel.empty()) rel += '/';
      rel += seg;
    }
    pos = end + 1;
  }
  path = rel.empty() ? root : root + "/" + rel;
  // A symbolic link inside the folder must not lead out of it.
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) {
    std::string r = real;
    // The slash is part of the comparison so that a sibling folder does not match: with root
    // "/srv/data", "/srv/data2/x" is refused.
    if (r != root && r.compare(0, root.size() + 1, root + "/") != 0) {
      status = 403;
      return false;
    }
    path = r;
  }
  status = 200;
  return true;
}

// Replaces a folder by its index.html and returns an empty string when no regular file is there.
// Handle relies on that empty result to move on from the web folder to the content folder.
std::string FileServer::RegularFile(const std::string& resolved) {
  std::string path = resolved;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) path += "/index.html";
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return path;
}

// A non-empty webRoot_ is what switches the web mode on. Connection threads read it without a
// lock, so it has to be set before Serve runs.
bool FileServer::SetWebDir(const std::string& dir, std::string& err) {
  return CanonicalFolder(dir, webRoot_, err);
}

// Binds and listens but accepts nothing; Serve does that. Each failure fills err, and a socket
// that cannot be bound is closed again.
bool FileServer::Start(const std::string& dir, const std::string& bindAddress, int port,
                       std::string& err) {
  if (!CanonicalFolder(dir, root_, err)) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1) {
    err = "not an IPv4 address: " + bindAddress;
    return false;
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    err = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // Lets a restarted server take its port again while connections of the previous run are still in
  // TIME_WAIT.
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    // The message is built before close, which could overwrite errno.
    err = bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  // With port 0 the system picks a free port, so the actual number is read back from the socket.
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

// Shutting the listening socket down wakes Serve out of accept4 with an error. The descriptor is
// not closed here, because Serve may still be using it; Serve closes it on its way out.
void FileServer::Stop() {
  stopping_ = true;
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
}

// Connection threads log at the same time, and the lock keeps each line and its flush together.
void FileServer::Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex_);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Accepts connections until Stop is called or accepting fails, giving each its own thread, then
// waits for those threads to finish. The server object must stay alive until this returns.
void FileServer::Serve() {
  while (!stopping_) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a client that gave up before being accepted is no reason to stop.
      // Other errors end the loop, including the one caused by Stop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    std::string who = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
    // When the server is full, an idle connection is told to close and the new one is taken at
    // once, so active_ can pass the limit briefly until the old thread has ended. Only when no
    // connection is idle does the newcomer get the 503.
    if (active_ >= kMaxConnections && !MakeRoom()) {
      std::string busy = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n" +
                         std::string(webRoot_.empty() ? "" : kIsolationHeaders) +
                         "Connection: close\r\n\r\n";
      SendAll(fd, busy.data(), busy.size());
      ::close(fd);
      Log("serve: " + who + " refused: too many connections");
      continue;
    }
    ++active_;
    {
      // Entered before the thread starts, so its entry is certain to exist when the thread erases
      // it, and the final wait cannot miss a connection that has only just been accepted.
      std::lock_guard<std::mutex> lock(connMutex_);
      connections_[fd] = std::chrono::steady_clock::now();
    }
    std::thread([this, fd, who] {
      Handle(fd, who);
      // Out of the table before the number can be reused by another connection. This is the
      // thread's last use of the server: once the lock is released Serve may return.
      std::lock_guard<std::mutex> lock(connMutex_);
      connections_.erase(fd);
      ::close(fd);
      --active_;
      drained_.notify_all();
    }).detach();
  }
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  // The connections still open use this server (its table, its log): each is woken, a read with
  // an end of stream and a write with an error, and Serve returns only once the last has let go.
  // Otherwise a server stopped by a signal exits, or is destroyed, under threads still using it.
  std::unique_lock<std::mutex> lock(connMutex_);
  // Only shut down, not closed: each descriptor belongs to its thread, which closes it after
  // removing it from the table.
  for (const auto& [fd, since] : connections_) ::shutdown(fd, SHUT_RDWR);
  drained_.wait(lock, [this] { return connections_.empty(); });
}

// Records since when a connection has been waiting for a request. The largest time point stands
// for "busy", so that it sorts after each connection that is really waiting.
void FileServer::SetWaiting(int fd, bool waiting) {
  std::lock_guard<std::mutex> lock(connMutex_);
  connections_[fd] =
      waiting ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point::max();
}

// Picks the connection that has waited longest. If even the smallest time is the "busy" mark, all
// of them are in the middle of a request and there is no room to make.
bool FileServer::MakeRoom() {
  std::lock_guard<std::mutex> lock(connMutex_);
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (oldest == connections_.end() || it->second < oldest->second) oldest = it;
  if (oldest == connections_.end() ||
      oldest->second == std::chrono::steady_clock::time_point::max())
    return false;
  // Its thread wakes from its read with an end of stream, and closes the connection itself.
  ::shutdown(oldest->first, SHUT_RDWR);
  // Marked busy so that another call, made before its thread has ended, chooses a different
  // connection.
  oldest->second = std::chrono::steady_clock::time_point::max();
  return true;
}

// Has three outcomes: true with headerEnd at the blank line, true with npos when the header is too
// large, and false when the client closed, failed or ran out of time. Bytes already in buf are
// searched first, so a request sent together with the previous one needs no further read.
bool FileServer::ReadHeader(int fd, std::string& buf, size_t& headerEnd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(deadline_));
  SetWaiting(fd, true);
  while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
    // Checked before each read, so the buffer can exceed the limit by up to one chunk.
    if (buf.size() > kMaxHeaderBytes) break;
    // The deadline is for the whole header: a byte now and then does not renew it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // Waiting in poll for just the time left is what enforces the deadline, since the recv after
    // it has no timeout of its own.
    int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf.append(chunk, size_t(n));
  }
  SetWaiting(fd, false);
  return true;
}

// Answers requests on one connection until the client or a failure ends it. Every return leaves fd
// open, and the thread started in Serve closes it.
void FileServer::Handle(int fd, std::string peer) {
  const bool web = !webRoot_.empty();
  const std::string isolation = web ? kIsolationHeaders : "";
  timeval tv{15, 0};  // a client that stops reading an answer is dropped after 15 s
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // Lives outside the loop because a read may bring in the start of the next request, which has to
  // be kept for the next round.
  std::string buf;
  while (true) {
    size_t headerEnd;
    if (!ReadHeader(fd, buf, headerEnd)) return;
    // Sends a short text answer. Header lines passed in extra must each end with CRLF, as they are
    // pasted in before the Connection line.
    auto reply = [&](int status, bool keep, const std::string& extra = "") {
      std::string body = std::to_string(status) + " " + Reason(status) + "\n";
      std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n" + extra + isolation +
                         "Connection: " + (keep ? "keep-alive" : "close") + "\r\n\r\n";
      return SendAll(fd, head.data(), head.size()) && SendAll(fd, body.data(), body.size());
    };
    if (headerEnd == std::string::npos) {
      reply(431, false);
      Log("serve: " + peer + " \"(header too large)\" 431");
      return;
    }
    std::string head = buf.substr(0, headerEnd);
    buf.erase(0, headerEnd + 4);
    // If the request has no header lines, this is npos: the whole head is then the request line
    // and the header loop below is skipped.
    size_t eol = head.find("\r\n");
    std::string requestLine = head.substr(0, eol);
    std::string method, target, version;
    {
      size_t a = requestLine.find(' ');
      size_t b = a == std::string::npos ? a : requestLine.find(' ', a + 1);
      if (a == std::string::npos || b == std::string::npos) {
        reply(400, false);
        Log("serve: " + peer + " \"" + requestLine + "\" 400");
        return;
      }
      method = requestLine.substr(0, a);
      target = requestLine.substr(a + 1, b - a - 1);
      version = requestLine.substr(b + 1);
    }
    // HTTP/1.1 connections stay open by default and HTTP/1.0 ones close. A Connection header can
    // change either.
    bool keep = version == "HTTP/1.1";
    bool hasBody = false;
    std::string ifNoneMatch;
    // p stands on the CRLF before a header line, so the line itself starts at p + 2.
    for (size_t p = eol; p != std::string::npos && p < head.size();) {
      size_t next = head.find("\r\n", p + 2);
      std::string line =
          head.substr(p + 2, next == std::string::npos ? std::string::npos : next - p - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = Lower(line.substr(0, colon));
        // Lowering the value does no harm to the ETag comparison, because the tags made below use
        // lower-case hex digits only.
        std::string value = Lower(line.substr(colon + 1));
        if (name == "if-none-match") ifNoneMatch = value;
        if (name == "connection") {
          if (value.find("close") != std::string::npos) keep = false;
          if (value.find("keep-alive") != std::string::npos) keep = true;
        }
        // A length made of zeros only means no body. Unread body bytes would otherwise be taken
        // for the next request on the same connection.
        if ((name == "content-length" && value.find_first_not_of(" 0") != std::string::npos) ||
            name == "transfer-encoding")
          hasBody = true;
      }
      p = next;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
      reply(400, false);
      Log("serve: " + peer + " \"" + requestLine + "\" 400");
      return;
    }
    // This server never reads request bodies; a request that carries one ends the connection.
    if (hasBody) keep = false;
    if (method != "GET" && method != "HEAD") {
      reply(405, keep, "Allow: GET, HEAD\r\n");
      Log("serve: " + peer + " \"" + requestLine + "\" 405");
      if (!keep) return;
      continue;
    }
    std::string path;
    int status = 200;
    // The web folder first (the page, its script, wasm and data), then the content folder.
    bool resolved = true;
    if (web) {
      resolved = ResolveTarget(webRoot_, target, path, status);
      if (resolved) path = RegularFile(path);
    }
    // Without a web folder path is still empty here, so this is the only lookup. A target refused
    // for the web folder is not tried against the content folder.
    if (resolved && path.empty()) {
      resolved = ResolveTarget(root_, target, path, status);
      if (resolved) path = RegularFile(path);
    }
    if (!resolved) {
      reply(status, keep);
      Log("serve: " + peer + " \"" + requestLine + "\" " + std::to_string(status) + " (refused)");
      if (!keep) return;
      continue;
    }
    struct stat st;
    // Type, size and time are taken from the opened descriptor, so they describe the file that is
    // sent even if the path is replaced in the meantime.
    int file = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (file >= 0) ::close(file);
      reply(404, keep);
      Log("serve: " + peer + " \"" + requestLine + "\" 404");
      if (!keep) return;
      continue;
    }
    // The page's files change with every build: a browser may keep them but asks each time
    // (no-cache), and a file it already has costs a 304 instead of megabytes; the pthread
    // workers load the game's script once each.
    std::string validators;
    if (web) {
      char tag[64];
      // Size and modification time in nanoseconds, both in hex and inside the quotes an ETag
      // needs: a file of 4096 bytes has a tag that starts with "1000-".
      std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                    static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                        static_cast<unsigned long long>(st.st_mtim.tv_nsec));
      validators = std::string("Cache-Control: no-cache\r\nETag: ") + tag + "\r\n";
      // A substring search is enough to accept a list of tags or a tag with the weak prefix, and
      // '*' matches whatever file is there.
      if (!ifNoneMatch.empty() && (ifNoneMatch.find(tag) != std::string::npos ||
                                   ifNoneMatch.find('*') != std::string::npos)) {
        ::close(file);
        std::string notModified = "HTTP/1.1 304 Not Modified\r\n" + validators + isolation +
                                  "Connection: " + (keep ? "keep-alive" : "close") + "\r\n\r\n";
        bool sent = SendAll(fd, notModified.data(), notModified.size());
        Log("serve: " + peer + " \"" + requestLine + "\" 304");
        if (!sent || !keep) return;
        continue;
      }
    }
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: " + ContentType(path, web) +
                      "\r\nContent-Length: " + std::to_string(st.st_size) + "\r\n" + validators +
                      isolation + "Connection: " + (keep ? "keep-alive" : "close") + "\r\n\r\n";
    bool ok = SendAll(fd, out.data(), out.size());
    // HEAD gets the same header, length included, but no content.
    if (ok && method == "GET") {
      // The file goes out in pieces of 64 KiB, so memory use does not depend on its size.
      std::vector<char> chunk(65536);
      off_t left = st.st_size;
      while (ok && left > 0) {
        ssize_t n = ::read(file, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          ok = false;  // the file shrank while we sent it; the length we promised is wrong now
          break;
        }
        ok = SendAll(fd, chunk.data(), size_t(n));
        left -= n;
      }
    }
    ::close(file);
    Log("serve: " + peer + " \"" + requestLine + "\" 200 " + std::to_string(st.st_size));
    // After a failed transfer the connection must close: the client is still counting towards the
    // promised length and would read the next answer as file data.
    if (!ok || !keep) return;
  }
}

}  // namespace vt::tools
