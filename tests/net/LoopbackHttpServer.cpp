/*
 * Plays scripted answers over real loopback sockets: one thread accepts, and each connection gets
 * its own thread that reads the request, copies the route's response and sends it. One mutex
 * guards the routes, hit counts, flags, worker list and open sockets, and one condition variable
 * wakes workers that are held, pausing or silent. A route has to be set before its request
 * arrives, or the answer is 404. Destruction ends those waits, then joins the accept thread before
 * the workers.
 */
#include "net/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

int BindLoopback(int& portOut) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    std::perror("socket");
    std::abort();
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("bind");
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  portOut = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd = BindLoopback(port);
  if (::listen(listenFd, 64) != 0 || ::pipe2(wakePipe, O_CLOEXEC) != 0) {
    std::perror("listen");
    std::abort();
  }
  // Started last, since the loop uses both the listening socket and the pipe.
  acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    // Setting the flag under the mutex keeps a worker from testing it and then going to sleep just
    // after the notify.
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    // Unblocks workers stuck in recv or send towards a client that went away.
    for (int fd : openFds) ::shutdown(fd, SHUT_RDWR);
  }
  changed.notify_all();
  char byte = 1;
  (void)!::write(wakePipe[1], &byte, 1);
  // The accept loop appends to workers, so it must have ended before that list is walked.
  acceptThread.join();
  for (std::thread& t : workers) t.join();
  ::close(listenFd);
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

void LoopbackHttpServer::Route(const std::string& path, TestResponse response) {
  std::lock_guard<std::mutex> lock(mutex);
  routes[path] = std::move(response);
}

void LoopbackHttpServer::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Never set back, so responses that reach their hold point later do not wait at all.
    released = true;
  }
  changed.notify_all();
}

int LoopbackHttpServer::Hits(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex);
  return hits[path];
}

int LoopbackHttpServer::UnusedPort() {
  // Bound and never listened on: a connection is refused at once, and no other socket (another
  // test's server under ctest -j, a client's ephemeral port) can take the port while the socket
  // stays open. It is kept for the whole test process, which ends with the test.
  static std::mutex reservedMutex;
  static std::vector<int> reserved;
  int p = 0;
  int fd = BindLoopback(p);
  std::lock_guard<std::mutex> lock(reservedMutex);
  reserved.push_back(fd);
  return p;
}

void LoopbackHttpServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex);
    // A connection accepted after the destructor went through openFds would not be shut down by
    // it, and its worker could block in recv for good.
    if (stopping) {
      ::close(fd);
      return;
    }
    openFds.push_back(fd);
    workers.emplace_back([this, fd] { Serve(fd); });
  }
}

bool LoopbackHttpServer::SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool LoopbackHttpServer::WaitForRelease() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return released || stopping; });
  return !stopping;
}

bool LoopbackHttpServer::Pause(int ms) {
  std::unique_lock<std::mutex> lock(mutex);
  // wait_for returns the value of stopping, hence the negation. Release() also wakes this wait,
  // but the predicate is still false, so the pause goes on.
  return !changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
}

void LoopbackHttpServer::Serve(int fd) {
  // Read the request head; the client sends no body with GET.
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  std::string path = "/";
  std::size_t sp1 = head.find(' ');
  std::size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the 6 characters "/a?b=1": a
  // query string is part of the route key.
  if (sp2 != std::string::npos) path = head.substr(sp1 + 1, sp2 - sp1 - 1);

  TestResponse r;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++hits[path];
    auto it = routes.find(path);
    if (it != routes.end()) {
      // Copied so that the lock is not held while sending or waiting, and a later Route() cannot
      // change an answer under way.
      r = it->second;
    } else {
      r.status = 404;
      r.body = "no such path";
    }
  }

  if (r.silent) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return stopping; });
  } else {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    if (r.sendContentLength) {
      std::size_t length =
          r.announcedLength == TestResponse::kAll ? r.body.size() : r.announcedLength;
      out += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    bool ok = SendAll(fd, out.data(), out.size());

    std::size_t sent = 0;
    if (ok && r.holdAfter != TestResponse::kAll) {
      sent = std::min(r.holdAfter, r.body.size());
      ok = SendAll(fd, r.body.data(), sent) && WaitForRelease();
    }
    // dropAfter counts from the start of the body, held bytes included. With a 10-byte body,
    // holdAfter 4 and dropAfter 7, 4 bytes go out before the release and 3 after; trickleBytes 2
    // would split those 3 into 2 and 1.
    std::size_t end = std::min(r.dropAfter, r.body.size());
    std::size_t piece = r.trickleBytes ? r.trickleBytes : end;
    while (ok && end > sent) {
      std::size_t n = std::min(piece, end - sent);
      ok = (r.trickleGapMs == 0 || Pause(r.trickleGapMs)) && SendAll(fd, r.body.data() + sent, n);
      sent += n;
    }
  }

  {
    // Taken off the list before closing: the number may be reused at once, and the destructor
    // could then shut down an unrelated descriptor.
    std::lock_guard<std::mutex> lock(mutex);
    openFds.erase(std::remove(openFds.begin(), openFds.end(), fd), openFds.end());
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}
