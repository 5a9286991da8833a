// HttpClient and HttpRequest (see platform/net/HttpClient.h) in a browser page: the browser's own
// fetch does the transfer, asynchronously on the page's thread, with an AbortController so that a
// cancelled or dropped request really stops. The page is served from one origin with its content,
// so the same-origin rules never get in the way. What the desktop client enforces itself is
// enforced here too: the body cap (counted as the bytes arrive), the stall timeout and the minimum
// average speed, each checked when the game polls. Redirects are the browser's: it follows them
// and keeps them to http and https.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>

#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/NetLog.h"

// The browser's side: one fetch per token; every callback first checks that its token is still
// the live one, so an aborted transfer never calls back.
// clang-format off
EM_JS(void, vt_http_start, (unsigned token, const char* url, double maxBytes), {
  const address = UTF8ToString(url);
  const ctl = new AbortController();
  Module.vtHttp = Module.vtHttp || {};
  Module.vtHttp[token] = ctl;
  const live = () => Module.vtHttp[token] === ctl;
  const fail = (text) => {
    if (!live()) return;
    delete Module.vtHttp[token];
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    Module._vt_http_failed(token, p);
    _free(p);
  };
  fetch(address, {signal: ctl.signal, cache: 'no-store', redirect: 'follow'}).then(async (resp) => {
    if (!live()) return;
    const total = Number(resp.headers.get('Content-Length')) || 0;
    if (total > maxBytes) {
      ctl.abort();
      fail('response larger than ' + maxBytes + ' bytes');
      return;
    }
    Module._vt_http_progress(token, 0, total);
    const reader = resp.body ? resp.body.getReader() : null;
    const chunks = [];
    let loaded = 0;
    while (reader) {
      const part = await reader.read();
      if (!live()) return;
      if (part.done) break;
      chunks.push(part.value);
      loaded += part.value.length;
      if (loaded > maxBytes) {
        ctl.abort();
        fail('response larger than ' + maxBytes + ' bytes');
        return;
      }
      Module._vt_http_progress(token, loaded, total);
    }
    delete Module.vtHttp[token];
    const p = Module._vt_http_body(token, loaded);
    if (!p && loaded) return;
    let off = 0;
    for (const c of chunks) {
      HEAPU8.set(c, p + off);
      off += c.length;
    }
    Module._vt_http_done(token, resp.status);
  }).catch((e) => fail(e && e.name === 'AbortError' ? 'cancelled' : 'network error: ' + e));
});

EM_JS(void, vt_http_abort, (unsigned token), {
  const ctl = Module.vtHttp && Module.vtHttp[token];
  if (!ctl) return;
  delete Module.vtHttp[token];
  ctl.abort();
});
// clang-format on

namespace vt {

namespace {

using SteadyClock = std::chrono::steady_clock;

long MsSince(SteadyClock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count());
}

}  // namespace

struct HttpClient::Multi {
  HttpOptions options;
  std::vector<HttpRequest::Transfer*> running;  // in start order
  void Perform();
};

struct HttpRequest::Transfer {
  std::shared_ptr<HttpClient::Multi> multi;
  unsigned token = 0;  // 0 once the browser's side is over
  std::string url;
  HttpState state = HttpState::Running;
  long responseCode = 0;
  std::string error;
  std::vector<std::uint8_t> body;
  std::size_t received = 0;
  std::size_t announced = 0;
  std::size_t maxBody = 0;
  SteadyClock::time_point lastActivity = SteadyClock::now();
  SteadyClock::time_point windowStart = SteadyClock::now();
  std::size_t windowBytes = 0;

  ~Transfer() { Stop(); }

  // Ends the browser's side of the transfer; nothing calls back for it afterwards.
  void Stop() {
    if (token) {
      Live().erase(token);
      vt_http_abort(token);
    }
    token = 0;
    if (multi) {
      auto& list = multi->running;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }

  void Fail(HttpState failState, std::string why) {
    Stop();
    state = failState;
    error = std::move(why);
    NetLog("GET " + url + " failed: " + error);
  }

  static std::unordered_map<unsigned, Transfer*>& Live() {
    static std::unordered_map<unsigned, Transfer*> live;
    return live;
  }
  static Transfer* Of(unsigned token) {
    auto it = Live().find(token);
    return it == Live().end() ? nullptr : it->second;
  }
};

void HttpClient::Multi::Perform() {
  // Copied: a failing check takes the transfer off the list.
  std::vector<HttpRequest::Transfer*> now = running;
  for (HttpRequest::Transfer* t : now) {
    if (t->state != HttpState::Running) continue;
    if (MsSince(t->lastActivity) > std::max(1L, options.stallTimeoutMs)) {
      t->Fail(HttpState::NetworkError,
              "no data for " + std::to_string(options.stallTimeoutMs / 1000) + " s");
      continue;
    }
    if (options.minSpeedWindowMs > 0 && MsSince(t->windowStart) >= options.minSpeedWindowMs) {
      std::size_t got = t->received - std::min(t->received, t->windowBytes);
      double need = double(options.minBytesPerSecond) * options.minSpeedWindowMs / 1000.0;
      if (double(got) < need) {
        t->Fail(HttpState::NetworkError,
                "slower than " + std::to_string(options.minBytesPerSecond) + " bytes per second");
        continue;
      }
      t->windowStart = SteadyClock::now();
      t->windowBytes = t->received;
    }
  }
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void vt_http_progress(unsigned token, double loaded, double total) {
  HttpRequest::Transfer* t = HttpRequest::Transfer::Of(token);
  if (!t) return;
  t->lastActivity = SteadyClock::now();
  t->received = static_cast<std::size_t>(loaded);
  t->announced = static_cast<std::size_t>(total);
}

// Where the browser copies the finished body; null when the request is gone.
EMSCRIPTEN_KEEPALIVE std::uint8_t* vt_http_body(unsigned token, double size) {
  HttpRequest::Transfer* t = HttpRequest::Transfer::Of(token);
  if (!t) return nullptr;
  t->body.resize(static_cast<std::size_t>(size));
  t->received = t->body.size();
  return t->body.data();
}

EMSCRIPTEN_KEEPALIVE void vt_http_done(unsigned token, int status) {
  HttpRequest::Transfer* t = HttpRequest::Transfer::Of(token);
  if (!t) return;
  t->responseCode = status;
  t->token = 0;  // the browser is done with it: nothing to abort
  HttpRequest::Transfer::Live().erase(token);
  if (status >= 400) {
    t->Fail(HttpState::HttpError, "HTTP status " + std::to_string(status));
    return;
  }
  t->Stop();
  t->state = HttpState::Done;
}

EMSCRIPTEN_KEEPALIVE void vt_http_failed(unsigned token, const char* why) {
  HttpRequest::Transfer* t = HttpRequest::Transfer::Of(token);
  if (!t) return;
  t->token = 0;
  HttpRequest::Transfer::Live().erase(token);
  t->Fail(HttpState::NetworkError, why && *why ? why : "network error");
}

}  // extern "C"

// ---- HttpRequest ----

HttpRequest::HttpRequest(std::unique_ptr<Transfer> t) : transfer(std::move(t)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::Poll() {
  if (transfer->state == HttpState::Running && transfer->multi) transfer->multi->Perform();
}

void HttpRequest::Cancel() {
  if (transfer->state != HttpState::Running) return;
  transfer->Stop();
  transfer->state = HttpState::NetworkError;
  transfer->error = "cancelled";
}

HttpState HttpRequest::State() const { return transfer->state; }

float HttpRequest::Progress() const {
  if (transfer->state == HttpState::Done) return 1.0f;
  if (transfer->announced == 0) return 0.0f;
  double ratio = double(transfer->received) / double(transfer->announced);
  return static_cast<float>(std::clamp(ratio, 0.0, 1.0));
}

std::size_t HttpRequest::BytesReceived() const { return transfer->received; }

long HttpRequest::ResponseCode() const { return transfer->responseCode; }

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
  multi->options = options;
}

HttpClient::~HttpClient() = default;

std::unique_ptr<HttpRequest> HttpClient::Get(const std::string& url, std::size_t maxBodyBytes) {
  static unsigned nextToken = 1;
  auto t = std::make_unique<HttpRequest::Transfer>();
  t->multi = multi;
  t->url = url;
  t->maxBody = maxBodyBytes ? std::min(maxBodyBytes, options.maxBodyBytes) : options.maxBodyBytes;
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    t->Fail(HttpState::NetworkError, "only http and https addresses are fetched");
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(t)));
  }
  t->token = nextToken++;
  if (nextToken == 0) nextToken = 1;
  HttpRequest::Transfer::Live()[t->token] = t.get();
  multi->running.push_back(t.get());
  t->lastActivity = SteadyClock::now();
  t->windowStart = t->lastActivity;
  vt_http_start(t->token, url.c_str(), double(t->maxBody));
  return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(t)));
}

void HttpClient::Poll() { multi->Perform(); }

int HttpClient::RunningCount() const { return static_cast<int>(multi->running.size()); }

}  // namespace vt
