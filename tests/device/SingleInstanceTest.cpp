// One running game per data folder: the lock decides who runs, a later start's files arrive over
// the socket as absolute paths only, a leftover socket file from a crashed game is no game, and
// a game that holds the lock but does not answer is reported, not waited on forever. Real locks
// and Unix sockets in a temporary runtime folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/device/SingleInstance.h"

namespace {

namespace fs = std::filesystem;
using vt::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: a socket's path has to fit in 108 bytes.
    static int counter = 0;
    run = fs::temp_directory_path() /
          ("vt-si-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(run);
    fs::create_directories(run / "data");
  }
  void TearDown() override { fs::remove_all(run); }

  // Polls the running game until it has taken `count` paths (the sender waits meanwhile).
  static std::vector<std::string> Collect(SingleInstance& game, std::size_t count) {
    std::vector<std::string> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      for (std::string& p : game.Poll()) got.push_back(std::move(p));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
  }

  fs::path run;
};

TEST_F(SingleInstanceTest, TheFirstStartRunsAndLaterStartsHandItTheirFiles) {
  std::string err;
  auto game = SingleInstance::Acquire(run.string(), (run / "data").string(), &err);
  ASSERT_TRUE(game) << err;
  // The same folder, however named, is taken; another folder is a game of its own.
  EXPECT_FALSE(
      SingleInstance::Acquire(run.string(), (run / "data" / ".." / "data").string(), &err));
  EXPECT_EQ(err, "") << "a taken lock is no error";
  auto other = SingleInstance::Acquire(run.string(), (run / "other").string(), &err);
  EXPECT_TRUE(other) << err;

  std::vector<std::string> sent = {"/music/one.ogg", "/music/two words.flac"};
  auto sender = std::async(std::launch::async, [&] {
    std::string why;
    bool ok = SingleInstance::Send(run.string(), (run / "data").string(), sent, &why);
    return std::make_pair(ok, why);
  });
  EXPECT_EQ(Collect(*game, 2), sent);
  auto [ok, why] = sender.get();
  EXPECT_TRUE(ok) << why;
  EXPECT_TRUE(other->Poll().empty()) << "the other folder's game got nothing";

  // Once the game ends, the next start runs.
  game.reset();
  EXPECT_TRUE(SingleInstance::Acquire(run.string(), (run / "data").string(), &err)) << err;
}

TEST_F(SingleInstanceTest, OnlyAbsolutePathsAreTakenAndAnOversizedMessageIsDropped) {
  std::string err;
  auto game = SingleInstance::Acquire(run.string(), (run / "data").string(), &err);
  ASSERT_TRUE(game) << err;
  struct Case {
    std::string name, message;
    std::vector<std::string> taken;
  } cases[] = {
      {"relative and empty lines",
       "relative.ogg\n\n/abs/a.ogg\n../b.ogg\n/abs/c.wav",
       {"/abs/a.ogg", "/abs/c.wav"}},
      {"too long", std::string(SingleInstance::kMaxMessage + 10, '/'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, game->socketPath().c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    auto writer = std::async(std::launch::async, [&] {
      std::size_t at = 0;
      while (at < c.message.size()) {
        ssize_t n = ::send(fd, c.message.data() + at, c.message.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += std::size_t(n);
      }
      ::shutdown(fd, SHUT_WR);
    });
    std::vector<std::string> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      for (std::string& p : game->Poll()) got.push_back(std::move(p));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    writer.get();
    ::close(fd);
    EXPECT_EQ(got, c.taken);
  }
}

TEST_F(SingleInstanceTest, ALeftoverSocketIsNoGameAndASilentGameIsReported) {
  std::string err;
  // A crashed game leaves its socket file; the next start takes the lock and replaces it.
  {
    auto game = SingleInstance::Acquire(run.string(), (run / "data").string(), &err);
    ASSERT_TRUE(game) << err;
    const std::string sock = game->socketPath();
    game.reset();
    std::ofstream(sock) << "stale";
  }
  auto game = SingleInstance::Acquire(run.string(), (run / "data").string(), &err);
  ASSERT_TRUE(game) << err;

  // It holds the lock but never polls: the sender gives up with the reason.
  EXPECT_FALSE(SingleInstance::Send(run.string(), (run / "data").string(), {"/a.ogg"}, &err, 300));
  EXPECT_NE(err.find("did not answer"), std::string::npos) << err;

  // Its socket gone: the sender says it cannot reach it.
  fs::remove(game->socketPath());
  EXPECT_FALSE(SingleInstance::Send(run.string(), (run / "data").string(), {"/a.ogg"}, &err));
  EXPECT_NE(err.find("cannot reach it"), std::string::npos) << err;
}

}  // namespace
