// HttpClient and HttpRequest: GET requests that run without blocking the frame.
// Needs: libcurl's multi interface (kept inside HttpClient.cpp), ImageDecoder (vt_stb).
//
// A download routine starts a request with Get() and then, once per frame, calls Poll() and reads
// the request's state and progress. Poll() moves every transfer of the client on as far as the
// network allows without waiting, so the frame never stalls.
//
// Every request: http and https only (also after a redirect), TLS certificates and host names
// verified, at most HttpOptions::maxRedirects redirects, a connect timeout, a stall timeout (no
// bytes for stallTimeoutMs, also while waiting for the first one, ends the transfer as a network
// error instead of waiting forever), a minimum average speed (fewer than minBytesPerSecond on
// average over any minSpeedWindowMs, judged window by window, ends the transfer as a network
// error: a server that trickles one byte now and then never stalls, yet would never finish) and
// a cap on the body size (a larger body ends the transfer as a network error).
//
// Main thread only. A request may outlive its client; dropping a request stops its transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/RgbaImage.h"

namespace vt {

struct HttpOptions {
  long connectTimeoutMs = 10000;                     // milliseconds to establish the connection
  long stallTimeoutMs = 20000;                       // milliseconds without a byte before giving up
  std::size_t minBytesPerSecond = 2048;              // average speed below which...
  long minSpeedWindowMs = 20000;                     // ...over this long ends the transfer (0: off)
  std::size_t maxBodyBytes = std::size_t(64) << 20;  // bytes; a level file is a few megabytes
  long maxRedirects = 5;
  std::string userAgent = "VeloTunnel/1.0";
};

enum class HttpState {
  Running,       // still transferring
  Done,          // finished with a status below 400; the body is complete
  NetworkError,  // no answer, refused, timed out, stalled, dropped, over the size cap, cancelled
  HttpError,     // the server answered with a status of 400 or more
};

class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Advances every transfer of this request's client without blocking. Call once per frame.
  void Poll();
  // Stops the transfer; the request ends as a network error ("cancelled").
  void Cancel();

  HttpState State() const;
  bool IsFinished() const { return State() != HttpState::Running; }
  bool IsSuccess() const { return State() == HttpState::Done; }
  bool IsNetworkError() const { return State() == HttpState::NetworkError; }
  bool IsHttpError() const { return State() == HttpState::HttpError; }

  // Download progress 0..1: received / announced length; 0 while the length is unknown;
  // 1 once finished successfully.
  float Progress() const;
  std::size_t BytesReceived() const;
  // HTTP status of the final response; 0 when none arrived.
  long ResponseCode() const;
  // Why the request failed; empty while running or after success.
  const std::string& Error() const;
  const std::string& Url() const;

  // The body (complete only when IsSuccess; an error page's body for IsHttpError).
  const std::vector<std::uint8_t>& Bytes() const;
  std::string Text() const;
  // Decodes the body as a picture. False (with the reason in *error) when the request did not
  // succeed or the body is not a readable image.
  bool DecodeImage(RgbaImage& out, std::string* error = nullptr) const;

  struct Transfer;  // curl-side state, defined in HttpClient.cpp

 private:
  friend class HttpClient;
  explicit HttpRequest(std::unique_ptr<Transfer> transfer);
  std::unique_ptr<Transfer> transfer;
};

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET of url. Never null; a request that cannot start is returned already failed.
  // maxBodyBytes, when not 0, lowers the body cap for this request (a small file from a server
  // we do not control need not be allowed the client's full cap).
  std::unique_ptr<HttpRequest> Get(const std::string& url, std::size_t maxBodyBytes = 0);
  // Advances every running request without blocking (same as HttpRequest::Poll).
  void Poll();
  // Number of requests still transferring.
  int RunningCount() const;

  const HttpOptions& Options() const { return options; }

  struct Multi;  // the curl multi handle, shared with the requests, defined in HttpClient.cpp

 private:
  HttpOptions options;
  std::shared_ptr<Multi> multi;
};

}  // namespace vt
