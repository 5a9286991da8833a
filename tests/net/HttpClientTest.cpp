// HttpClient against a real server on loopback: success with progress, error statuses, refused
// connections, stalls, drops, the size cap, redirects and cancelling.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/LoopbackHttpServer.h"
#include "platform/net/HttpClient.h"

namespace {

// Short limits keep the error cases quick.
vt::HttpOptions TestOptions() {
  vt::HttpOptions o;
  o.connectTimeoutMs = 2000;
  // Must stay well above the 100 ms gaps of the slow bodies below, or a steady transfer would
  // count as stalled on a busy machine.
  o.stallTimeoutMs = 500;
  // Together with the window below, this asks for about 120 bytes in every 600 ms. It catches a
  // transfer that keeps moving, and so never stalls, but would take far too long.
  o.minBytesPerSecond = 200;
  o.minSpeedWindowMs = 600;
  // 65536 bytes: more than the largest body that has to arrive (40000) and less than the two that
  // must be refused (100000 streamed, 200000 announced).
  o.maxBodyBytes = 64 * 1024;
  return o;
}

// Gives "ahovc..." and runs through all 26 letters before it repeats, since 7 and 26 share no
// factor. Lost or shifted bytes therefore show in a comparison, and a test can rebuild the
// expected body from its size.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

// Polls as a frame loop would until cond holds. The deadline only guards against a hung test.
bool PollUntil(vt::HttpRequest& request, const std::function<bool()>& cond) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is checked before the first poll, so one that already holds returns at once
  // without moving the transfer.
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The transfer's state and byte count are brought up to date by this call; waiting on the
    // condition without it could run into the deadline.
    request.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// True for any ending, including an error. The callers check the state afterwards to see how it
// ended.
bool PollToEnd(vt::HttpRequest& request) {
  return PollUntil(request, [&] { return request.IsFinished(); });
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Declared before the client so that it is destroyed after it: the server is still there while
  // the client shuts down.
  LoopbackHttpServer server;
  vt::HttpClient client{TestOptions()};
};

TEST_F(HttpClientTest, DownloadReportsProgressThenCompleteBody) {
  TestResponse r;
  r.body = Pattern(40000);
  // A quarter of the 40000 bytes, which is the 0.25 checked below while the transfer is paused.
  r.holdAfter = 10000;
  server.Route("/datalevel_3", r);

  auto request = client.Get(server.Url("/datalevel_3"));
  ASSERT_TRUE(PollUntil(*request, [&] { return request->BytesReceived() >= 10000; }));
  // The server holds the rest back, so this is a true mid-transfer reading.
  EXPECT_EQ(request->State(), vt::HttpState::Running);
  EXPECT_FLOAT_EQ(request->Progress(), 0.25f);
  EXPECT_EQ(client.RunningCount(), 1);

  server.Release();
  float last = request->Progress();
  // `last` is captured by reference and moved forward at each check, so progress is compared from
  // one poll to the next and may not step back.
  ASSERT_TRUE(PollUntil(*request, [&] {
    EXPECT_GE(request->Progress(), last);
    last = request->Progress();
    return request->IsFinished();
  }));
  EXPECT_EQ(request->State(), vt::HttpState::Done);
  EXPECT_TRUE(request->IsSuccess());
  EXPECT_FALSE(request->IsNetworkError());
  EXPECT_FALSE(request->IsHttpError());
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(request->Text(), r.body);
  EXPECT_TRUE(request->Error().empty());
  // A finished request no longer counts as running, although its object still exists and holds the
  // body.
  EXPECT_EQ(client.RunningCount(), 0);
}

TEST_F(HttpClientTest, UnknownLengthShowsNoProgressUntilDone) {
  TestResponse r;
  r.body = Pattern(3000);
  // Without a length there is no total to divide by, so progress stays at 0 while bytes arrive and
  // jumps to 1 at the end.
  r.sendContentLength = false;
  r.holdAfter = 1000;
  server.Route("/stream", r);

  auto request = client.Get(server.Url("/stream"));
  ASSERT_TRUE(PollUntil(*request, [&] { return request->BytesReceived() >= 1000; }));
  EXPECT_EQ(request->Progress(), 0.0f);
  server.Release();
  ASSERT_TRUE(PollToEnd(*request));
  EXPECT_TRUE(request->IsSuccess());
  EXPECT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(request->Text(), r.body);
}

TEST_F(HttpClientTest, SlowButSteadyBodyIsNotAStall) {
  // Ten pieces 100 ms apart: longer in total than the 500 ms stall window, never silent that long.
  TestResponse r;
  // 1000 bytes in pieces of 100 make ten pieces, about 1000 bytes/s, so the minimum speed isn't in
  // play here either.
  r.body = Pattern(1000);
  r.trickleBytes = 100;
  r.trickleGapMs = 100;
  server.Route("/slow", r);
  auto request = client.Get(server.Url("/slow"));
  ASSERT_TRUE(PollToEnd(*request));
  EXPECT_TRUE(request->IsSuccess()) << request->Error();
  EXPECT_EQ(request->Text(), r.body);
}

TEST_F(HttpClientTest, ATrickleBelowTheMinimumSpeedEndsAsANetworkError) {
  // One byte every 50 ms is never a stall, yet the whole body would take ten minutes.
  TestResponse r;
  // 12000 bytes at 50 ms each are 600 seconds. The rate of 20 bytes/s is a tenth of the minimum.
  r.body = Pattern(12000);
  r.trickleBytes = 1;
  r.trickleGapMs = 50;
  server.Route("/trickle", r);
  auto request = client.Get(server.Url("/trickle"));
  ASSERT_TRUE(PollToEnd(*request))
      << "still running after " << request->BytesReceived() << " bytes";
  EXPECT_TRUE(request->IsNetworkError());
  // The text shows that the speed limit ended the transfer and not the stall limit, as both end in
  // the same state.
  EXPECT_NE(request->Error().find("slower than 200 bytes/s"), std::string::npos)
      << request->Error();
  // Some bytes did arrive, so the request was ended in the middle of the body and not while
  // connecting.
  EXPECT_GT(request->BytesReceived(), 0u);
  EXPECT_LT(request->BytesReceived(), r.body.size());
}

TEST_F(HttpClientTest, SlowButMovingBodyLongerThanTheSpeedWindowFinishes) {
  // 300 bytes/s, over the 200 bytes/s minimum, for about two seconds: several speed windows.
  TestResponse r;
  // 600 bytes in pieces of 30 are 20 pieces, or about 2 seconds, which is more than three windows
  // of 600 ms.
  r.body = Pattern(600);
  r.trickleBytes = 30;
  r.trickleGapMs = 100;
  server.Route("/steady", r);
  auto request = client.Get(server.Url("/steady"));
  ASSERT_TRUE(PollToEnd(*request));
  EXPECT_TRUE(request->IsSuccess()) << request->Error();
  EXPECT_EQ(request->Text(), r.body);
}

TEST_F(HttpClientTest, FramesWithoutPollingAreNotAStall) {
  TestResponse r;
  r.body = Pattern(2000);
  r.holdAfter = 100;
  server.Route("/held", r);
  auto request = client.Get(server.Url("/held"));
  ASSERT_TRUE(PollUntil(*request, [&] { return request->BytesReceived() >= 100; }));
  // A long load that does not poll: longer than the stall window.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // The pause of 800 ms is longer than both the stall limit and the speed window. This first poll
  // after it must not count the time in which nobody polled against the server.
  request->Poll();
  EXPECT_EQ(request->State(), vt::HttpState::Running) << request->Error();
  server.Release();
  ASSERT_TRUE(PollToEnd(*request));
  EXPECT_TRUE(request->IsSuccess()) << request->Error();
}

TEST_F(HttpClientTest, ParallelRequestsKeepTheirOwnBodies) {
  for (int i = 0; i < 3; ++i) {
    TestResponse r;
    // The bodies differ in their first words and in length (about 5000, 10000 and 15000 bytes), so
    // a mix-up between requests can't go unnoticed.
    r.body = "body " + std::to_string(i) + Pattern(5000 * (i + 1));
    server.Route("/p" + std::to_string(i), r);
  }
  std::vector<std::unique_ptr<vt::HttpRequest>> requests;
  for (int i = 0; i < 3; ++i) requests.push_back(client.Get(server.Url("/p" + std::to_string(i))));
  // Only the client is polled: one call per frame serves every request.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline ends the loop as well, in which case the success checks below fail and the test
  // doesn't hang.
  while (client.RunningCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(requests[i]->IsSuccess()) << requests[i]->Error();
    EXPECT_EQ(requests[i]->Text(), "body " + std::to_string(i) + Pattern(5000 * (i + 1)));
  }
}

TEST_F(HttpClientTest, ErrorStatusesAreHttpErrors) {
  struct Case {
    int status;
    vt::HttpState expected;
  };
  // 204 is a success without a body; the other two are answers from the server that report a
  // failure.
  for (Case c : {Case{404, vt::HttpState::HttpError}, Case{500, vt::HttpState::HttpError},
                 Case{204, vt::HttpState::Done}}) {
    SCOPED_TRACE(c.status);
    TestResponse r;
    r.status = c.status;
    r.body = c.status == 204 ? "" : "error page";
    // The same path is registered again in each round, so the new response has to replace the
    // previous one.
    server.Route("/s", r);
    auto request = client.Get(server.Url("/s"));
    ASSERT_TRUE(PollToEnd(*request));
    EXPECT_EQ(request->State(), c.expected);
    EXPECT_EQ(request->ResponseCode(), c.status);
    EXPECT_FALSE(request->IsNetworkError());
    // The body of an error answer stays readable, not just that of a success.
    EXPECT_EQ(request->Text(), r.body);
    if (c.expected == vt::HttpState::HttpError) {
      EXPECT_NE(request->Error().find(std::to_string(c.status)), std::string::npos);
    }
  }
}

TEST_F(HttpClientTest, NetworkFailuresAreNetworkErrors) {
  TestResponse dropped;
  dropped.body = Pattern(20000);
  dropped.dropAfter = 8000;  // Content-Length promises 20000
  server.Route("/dropped", dropped);

  TestResponse stalledBody;
  stalledBody.body = Pattern(20000);
  // The first 500 bytes arrive and then nothing more, so the stall limit has to end a transfer
  // that had already begun.
  stalledBody.holdAfter = 500;  // never released
  server.Route("/stalled-body", stalledBody);

  TestResponse silent;
  silent.silent = true;
  server.Route("/silent", silent);

  TestResponse announcedTooBig;
  announcedTooBig.body = Pattern(1000);
  // The real body of 1000 bytes would fit, so the refusal has to come from the announced length.
  announcedTooBig.announcedLength = 200000;
  server.Route("/announced-too-big", announcedTooBig);

  TestResponse streamedTooBig;
  // No length is announced here, so the cap can only act by counting the bytes that come in:
  // 100000 against 65536.
  streamedTooBig.body = Pattern(100000);
  streamedTooBig.sendContentLength = false;
  server.Route("/streamed-too-big", streamedTooBig);

  struct Case {
    std::string url;
    std::string errorPart;  // a piece of the error text, empty when any text will do
  };
  // Apart from the failing routes, the list has a port nobody listens on, two schemes the client
  // must refuse although they are well formed, and a text that is no URL.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/x", ""},
      {server.Url("/dropped"), ""},
      {server.Url("/stalled-body"), ""},
      {server.Url("/silent"), ""},
      {server.Url("/announced-too-big"), "larger than"},
      {server.Url("/streamed-too-big"), "larger than"},
      {"file:///etc/hostname", ""},
      {"ftp://127.0.0.1/", ""},
      {"not a url at all", ""},
  };
  // All at once, so the two stalls wait out their window together.
  std::vector<std::unique_ptr<vt::HttpRequest>> requests;
  // Even an unusable URL gives a request object, so its failure is read from the request like
  // every other one.
  for (const Case& c : cases) requests.push_back(client.Get(c.url));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (client.RunningCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Requests were added in the order of the cases, so the same index joins a request to its
    // case.
    const Case& c = cases[i];
    vt::HttpRequest& request = *requests[i];
    SCOPED_TRACE(c.url);
    EXPECT_EQ(request.State(), vt::HttpState::NetworkError);
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_FALSE(request.IsHttpError());
    EXPECT_FALSE(request.IsSuccess());
    EXPECT_FALSE(request.Error().empty());
    if (!c.errorPart.empty()) {
      EXPECT_NE(request.Error().find(c.errorPart), std::string::npos) << request.Error();
    }
    // The cap limits what is kept too: a body that is too large must not leave more than 65536
    // bytes behind.
    EXPECT_LE(request.BytesReceived(), TestOptions().maxBodyBytes);
  }
  EXPECT_EQ(client.RunningCount(), 0);
}

TEST_F(HttpClientTest, FollowsAtMostFiveRedirectsOverHttpOnly) {
  TestResponse target;
  target.body = "arrived";
  server.Route("/target", target);
  // /hop1 -> /hop2 -> ... -> /hop6 -> /target: /hopK needs 7 - K redirects.
  for (int k = 1; k <= 6; ++k) {
    // A route of its own for each step; the sixth leads to the target, the others to the next
    // number.
    TestResponse hop;
    hop.status = 302;
    hop.headers = {{"Location", k == 6 ? "/target" : "/hop" + std::to_string(k + 1)}};
    server.Route("/hop" + std::to_string(k), hop);
  }
  TestResponse toFile;
  toFile.status = 302;
  // A redirect must not lead to a scheme that a direct request would be refused.
  toFile.headers = {{"Location", "file:///etc/hostname"}};
  server.Route("/to-file", toFile);

  struct Case {
    std::string path;
    vt::HttpState expected;
  };
  // /hop2 needs 7 - 2 = 5 redirects and just passes, while /hop1 needs 6 and fails. The two sit on
  // either side of the limit.
  for (const Case& c : {Case{"/hop6", vt::HttpState::Done}, Case{"/hop2", vt::HttpState::Done},
                        Case{"/hop1", vt::HttpState::NetworkError},
                        Case{"/to-file", vt::HttpState::NetworkError}}) {
    SCOPED_TRACE(c.path);
    auto request = client.Get(server.Url(c.path));
    ASSERT_TRUE(PollToEnd(*request));
    EXPECT_EQ(request->State(), c.expected) << request->Error();
    if (c.expected == vt::HttpState::Done) {
      EXPECT_EQ(request->Text(), "arrived");
    }
  }
}

TEST_F(HttpClientTest, CancelAndEarlyReleaseStopTheTransfer) {
  TestResponse held;
  held.body = Pattern(10000);
  held.holdAfter = 100;
  server.Route("/held", held);

  auto request = client.Get(server.Url("/held"));
  ASSERT_TRUE(PollUntil(*request, [&] { return request->BytesReceived() >= 100; }));
  request->Cancel();
  // Checked without a poll in between: cancelling takes effect at once and frees the client's
  // slot.
  EXPECT_EQ(request->State(), vt::HttpState::NetworkError);
  EXPECT_EQ(request->Error(), "cancelled");
  EXPECT_EQ(client.RunningCount(), 0);
  request->Poll();  // harmless after the end
  EXPECT_EQ(request->State(), vt::HttpState::NetworkError);

  // Dropping a running request, and a request outliving its client, are both safe.
  auto dropped = client.Get(server.Url("/held"));
  // Destroying the request is enough to end its transfer; the count drops without a Cancel or a
  // poll.
  dropped.reset();
  EXPECT_EQ(client.RunningCount(), 0);

  // Declared outside the block so that it outlives the client that made it.
  std::unique_ptr<vt::HttpRequest> orphan;
  {
    vt::HttpClient shortLived(TestOptions());
    orphan = shortLived.Get(server.Url("/held"));
  }
  orphan->Poll();
  // The request carries on by its own Poll after its client is gone, so nothing it uses may belong
  // to the client alone.
  EXPECT_EQ(orphan->State(), vt::HttpState::Running);
  // Released only now, because the earlier steps need the route to hold its body back.
  server.Release();
  ASSERT_TRUE(PollToEnd(*orphan));
  EXPECT_TRUE(orphan->IsSuccess());
  EXPECT_EQ(orphan->Text(), held.body);
}

TEST_F(HttpClientTest, DecodesPictureBodies) {
  // A 2x1 RGBA PNG: one opaque red pixel, one half-transparent blue one.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
      0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
      0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
      0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  TestResponse logo;
  // The length is passed because the picture contains zero bytes, at which a plain C string would
  // end.
  logo.body.assign(reinterpret_cast<const char*>(png), sizeof png);
  server.Route("/android/ad_logo.png", logo);
  TestResponse notPicture;
  // Sent as a normal success, so the transfer itself is fine and only the decoding can find out
  // that this is no picture.
  notPicture.body = "<html>maintenance</html>";
  server.Route("/android/broken.png", notPicture);

  auto request = client.Get(server.Url("/android/ad_logo.png"));
  ASSERT_TRUE(PollToEnd(*request));
  vt::RgbaImage image;
  ASSERT_TRUE(request->DecodeImage(image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  // Four bytes per pixel in the order red, green, blue, alpha, left to right; 128 of 255 is the
  // half-transparent one.
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));

  auto broken = client.Get(server.Url("/android/broken.png"));
  ASSERT_TRUE(PollToEnd(*broken));
  std::string error;
  EXPECT_FALSE(broken->DecodeImage(image, &error));
  // `image` still held the decoded logo before this call, so an empty image shows that a failed
  // decode clears its target.
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_FALSE(error.empty());

  auto missing = client.Get(server.Url("/android/none.png"));
  ASSERT_TRUE(PollToEnd(*missing));
  EXPECT_TRUE(missing->IsHttpError());
  // The error text is optional: this call leaves it out, and a request that ended in an error
  // status simply gives false.
  EXPECT_FALSE(missing->DecodeImage(image));
}

}  // namespace
