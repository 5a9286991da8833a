#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/net/ImageDecoder.h"
#include "platform/net/NetLog.h"

namespace vt {

using SteadyClock = std::chrono::steady_clock;

struct HttpClient::Multi {
  CURLM* handle = nullptr;
  long stallTimeoutMs = 0;
  std::size_t minBytesPerSecond = 0;
  long minSpeedWindowMs = 0;
  SteadyClock::time_point lastPerform = SteadyClock::now();
  std::vector<HttpRequest::Transfer*> attached;  // transfers still with curl, in start order

  ~Multi() {
    if (handle) curl_multi_cleanup(handle);
  }
  void Perform();
};

struct HttpRequest::Transfer {
  std::shared_ptr<HttpClient::Multi> multi;
  CURL* easy = nullptr;
  bool attached = false;
  std::string url;
  HttpState state = HttpState::Running;
  long responseCode = 0;
  std::string error;
  std::vector<std::uint8_t> body;
  std::size_t maxBody = 0;
  bool overCap = false;
  SteadyClock::time_point lastActivity = SteadyClock::now();  // last header or body bytes
  SteadyClock::time_point windowStart = SteadyClock::now();   // the speed window under way
  std::size_t windowBytes = 0;                                // body bytes when it began
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    Detach();
    if (easy) curl_easy_cleanup(easy);
  }

  void Detach() {
    if (attached && multi && multi->handle) {
      curl_multi_remove_handle(multi->handle, easy);
      auto& list = multi->attached;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    attached = false;
  }

  void Fail(HttpState failState, std::string why) {
    state = failState;
    error = std::move(why);
    NetLog("GET " + url + " failed: " + error);
  }

  void Finish(CURLcode result) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
    Detach();
    if (result == CURLE_OK) {
      if (responseCode >= 400)
        Fail(HttpState::HttpError, "HTTP status " + std::to_string(responseCode));
      else
        state = HttpState::Done;
      return;
    }
    if (overCap || result == CURLE_FILESIZE_EXCEEDED) {
      Fail(HttpState::NetworkError, "response larger than " + std::to_string(maxBody) + " bytes");
      return;
    }
    std::string why = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    Fail(HttpState::NetworkError, why);
  }

  static std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->lastActivity = SteadyClock::now();
    return size * count;
  }

  static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    self->lastActivity = SteadyClock::now();
    if (n > self->maxBody - std::min(self->maxBody, self->body.size())) {
      // Returning less than n makes curl end the transfer with a write error.
      self->overCap = true;
      return 0;
    }
    if (self->body.empty()) {
      // Size the buffer once from the announced length, within the cap.
      curl_off_t length = -1;
      curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0)
        self->body.reserve(std::min<std::size_t>(static_cast<std::size_t>(length), self->maxBody));
    }
    self->body.insert(self->body.end(), data, data + n);
    return n;
  }
};

void HttpClient::Multi::Perform() {
  if (!handle) return;
  // A caller that stopped polling for a while (a long load, a paused app) saw nothing of the
  // server in that time; the silence is not held against the transfers.
  auto before = SteadyClock::now();
  if (before - lastPerform > std::chrono::milliseconds(stallTimeoutMs)) {
    for (HttpRequest::Transfer* t : attached) {
      t->lastActivity = before;
      t->windowStart = before;
      t->windowBytes = t->body.size();
    }
  }
  lastPerform = before;

  int running = 0;
  curl_multi_perform(handle, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(handle, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest::Transfer* transfer = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &transfer);
    CURLcode result = msg->data.result;  // read before the handle is removed
    if (transfer) transfer->Finish(result);
  }

  // Stalls are judged here, after curl has read whatever had arrived, so a frame that came late
  // never counts as silence from the server. (curl's own low-speed check averages over several
  // seconds and so cannot say "no byte for N ms".)
  auto now = SteadyClock::now();
  std::vector<HttpRequest::Transfer*> stalled;
  for (HttpRequest::Transfer* t : attached) {
    if (now - t->lastActivity > std::chrono::milliseconds(stallTimeoutMs)) stalled.push_back(t);
  }
  for (HttpRequest::Transfer* t : stalled) {
    t->Detach();
    t->Fail(HttpState::NetworkError,
            "no data from the server for " + std::to_string(stallTimeoutMs) + " ms");
  }

  // The speed check: each window that has run its length must have brought its share of bytes;
  // a window that did starts the next one.
  if (minSpeedWindowMs <= 0 || minBytesPerSecond == 0) return;
  const auto window = std::chrono::milliseconds(minSpeedWindowMs);
  std::vector<HttpRequest::Transfer*> slow;
  for (HttpRequest::Transfer* t : attached) {
    if (now - t->windowStart < window) continue;
    double seconds = std::chrono::duration<double>(now - t->windowStart).count();
    double bytes = static_cast<double>(t->body.size() - t->windowBytes);
    if (bytes < static_cast<double>(minBytesPerSecond) * seconds) {
      slow.push_back(t);
    } else {
      t->windowStart = now;
      t->windowBytes = t->body.size();
    }
  }
  for (HttpRequest::Transfer* t : slow) {
    t->Detach();
    t->Fail(HttpState::NetworkError, "slower than " + std::to_string(minBytesPerSecond) +
                                         " bytes/s for " + std::to_string(minSpeedWindowMs) +
                                         " ms");
  }
}

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      NetLog("curl_global_init failed; every request will fail");
  });
}

// Loopback never goes through a proxy, whatever the environment says; other hosts keep the
// user's no_proxy list.
std::string NoProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      list += ",";
      list += value;
      break;
    }
  }
  return list;
}

}  // namespace

// ---- HttpRequest ----

HttpRequest::HttpRequest(std::unique_ptr<Transfer> t) : transfer(std::move(t)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::Poll() {
  if (transfer->state == HttpState::Running && transfer->multi) transfer->multi->Perform();
}

void HttpRequest::Cancel() {
  if (transfer->state != HttpState::Running) return;
  transfer->Detach();
  transfer->state = HttpState::NetworkError;
  transfer->error = "cancelled";
}

HttpState HttpRequest::State() const { return transfer->state; }

float HttpRequest::Progress() const {
  if (transfer->state == HttpState::Done) return 1.0f;
  curl_off_t length = -1;
  if (transfer->easy)
    curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length <= 0) return 0.0f;
  double ratio = static_cast<double>(transfer->body.size()) / static_cast<double>(length);
  return static_cast<float>(std::clamp(ratio, 0.0, 1.0));
}

std::size_t HttpRequest::BytesReceived() const { return transfer->body.size(); }

long HttpRequest::ResponseCode() const {
  if (transfer->state == HttpState::Running && transfer->easy) {
    long code = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }
  return transfer->responseCode;
}

const std::string& HttpRequest::Error() const { return transfer->error; }

const std::string& HttpRequest::Url() const { return transfer->url; }

const std::vector<std::uint8_t>& HttpRequest::Bytes() const { return transfer->body; }

std::string HttpRequest::Text() const {
  return std::string(transfer->body.begin(), transfer->body.end());
}

bool HttpRequest::DecodeImage(RgbaImage& out, std::string* error) const {
  if (transfer->state != HttpState::Done) {
    out = RgbaImage{};
    if (error) *error = "request did not succeed";
    return false;
  }
  return ImageDecoder::DecodeRgba(transfer->body.data(), transfer->body.size(), out, error);
}

// ---- HttpClient ----

HttpClient::HttpClient(HttpOptions opts)
    : options(std::move(opts)), multi(std::make_shared<Multi>()) {
  GlobalInitOnce();
  multi->handle = curl_multi_init();
  multi->stallTimeoutMs = std::max(1L, options.stallTimeoutMs);
  multi->minBytesPerSecond = options.minBytesPerSecond;
  multi->minSpeedWindowMs = options.minSpeedWindowMs;
  if (!multi->handle) NetLog("curl_multi_init failed; every request will fail");
}

// Requests hold the multi handle too, so it lives on until the last of them is gone.
HttpClient::~HttpClient() = default;

std::unique_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::size_t maxBodyBytes) {
  auto t = std::make_unique<HttpRequest::Transfer>();
  t->multi = multi;
  t->url = url;
  t->maxBody = maxBodyBytes ? std::min(maxBodyBytes, options.maxBodyBytes) : options.maxBodyBytes;
  t->easy = curl_easy_init();
  if (!t->easy || !multi->handle) {
    t->Fail(HttpState::NetworkError, "HTTP client unavailable");
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(t)));
  }

  CURL* e = t->easy;
  bool ok = true;
  auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::Transfer::OnWrite));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
  set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::Transfer::OnHeader));
  set(curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get()));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str()));
  // Only plain and secure HTTP, also where a redirect points, so a server cannot send us to
  // file:// or any other scheme.
#if LIBCURL_VERSION_NUM >= 0x075500
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
#else
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody)));
  std::string noProxy = NoProxyList();
  set(curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str()));
  if (!ok) {
    t->Fail(HttpState::NetworkError, "cannot set up the request");
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(t)));
  }

  if (curl_multi_add_handle(multi->handle, e) != CURLM_OK) {
    t->Fail(HttpState::NetworkError, "cannot start the request");
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(t)));
  }
  t->attached = true;
  t->lastActivity = SteadyClock::now();
  t->windowStart = t->lastActivity;
  multi->attached.push_back(t.get());
  std::unique_ptr<HttpRequest> request(new HttpRequest(std::move(t)));
  multi->Perform();  // start connecting now rather than a frame later
  return request;
}

void HttpClient::Poll() { multi->Perform(); }

int HttpClient::RunningCount() const { return static_cast<int>(multi->attached.size()); }

}  // namespace vt
