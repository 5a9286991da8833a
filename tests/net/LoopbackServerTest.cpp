// The test servers' own promises that other tests lean on: a port handed out as unused refuses
// connections and stays out of reach of every other socket for as long as the test runs, so a
// connection-refused case cannot meet another test's server under ctest -j.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/LoopbackHttpServer.h"

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

TEST(LoopbackServer, UnusedPortRefusesAndStaysReserved) {
  const int port = LoopbackHttpServer::UnusedPort();
  ASSERT_GT(port, 0);
  for (bool reuseAddress : {false, true}) {
    SCOPED_TRACE(reuseAddress ? "SO_REUSEADDR" : "plain");
    // Another server trying to listen there, as one started by a parallel test could.
    int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    int on = 1;
    if (reuseAddress) ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = Loopback(port);
    int rc = ::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int bindErrno = errno;
    ::close(other);
    EXPECT_NE(rc, 0) << "port " << port << " could be taken by another socket";
    if (rc != 0) {
      EXPECT_EQ(bindErrno, EADDRINUSE);
    }
  }
  // Still refused, also after other ports were handed out.
  EXPECT_NE(LoopbackHttpServer::UnusedPort(), port);
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in addr = Loopback(port);
  int rc = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int connectErrno = errno;
  ::close(client);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(connectErrno, ECONNREFUSED);
}

}  // namespace
