// NginxServer: Debian's nginx serving a content folder with the project's deploy/nginx.conf, for
// tests. It runs as an unprivileged process (dropped to "nobody" when the test runs as root) on a
// loopback port the test reserves first: the listening socket is made here and handed to nginx
// (nginx takes inherited sockets from the NGINX environment variable), so no other test can take
// the port in between. Everything nginx writes (pid, logs, temporaries) stays in its own temporary
// folder, removed at the end. With deploy/nginx-web.conf it also listens for HTTPS on a second
// reserved port, with a certificate for 127.0.0.1 made for the test by Debian's openssl, and asks
// over TLS with libcurl (SecureRequest). Header-only; needs GoogleTest, POSIX and libcurl.
#pragma once

#include <arpa/inet.h>
#include <curl/curl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nginxtest {

// A file that cannot be opened gives an empty string, not an error. Start relies on this to detect
// a missing configuration, and ErrorLog is simply empty before nginx has written anything.
inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Where Debian puts the binary; found through PATH otherwise.
inline std::string NginxBinary() {
  // The first path this process may execute wins.
  for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    if (::access(p, X_OK) == 0) return p;
  // Empty means none of the paths was executable; Start turns that into a test failure.
  return {};
}

// One HTTP answer: the status, the header lines (names lower-cased) and the body.
struct Answer {
  // Stays 0 when no complete answer arrived. Start uses that to tell whether nginx is up yet.
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The comparison is exact and stored names are lower-cased, so ask for "etag", not "ETag". Of
  // repeated headers the first is returned. A missing header and an empty one both give "", and
  // Has tells them apart.
  std::string Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return {};
  }
  bool Has(const std::string& name) const {
    for (const auto& h : headers)
      if (h.first == name) return true;
    return false;
  }
};

class NginxServer {
 public:
  // Serves `content` (a folder nginx may read) on 127.0.0.1.
  explicit NginxServer(const std::filesystem::path& content) { Start(content, {}); }
  // deploy/nginx-web.conf: the browser build's folder first, then the content folder.
  NginxServer(const std::filesystem::path& content, const std::filesystem::path& web) {
    Start(content, web);
  }
  ~NginxServer() { Stop(); }
  // A copy would stop the same process and delete the same folder a second time.
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool Running() const { return pid_ > 0; }
  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string ErrorLog() const { return ReadText(run_ / "error.log"); }
  int SecurePort() const { return tlsPort_; }
  std::string SecureUrl(const std::string& path = "/") const {
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + path;
  }
  // Whether nginx runs with Debian's brotli_static module (the site's brotli lines kept).
  bool Brotli() const { return brotli_; }

  // A request over HTTPS, the test's certificate the only one trusted. The body is as sent
  // (nothing decompressed), so what an Accept-Encoding header gets is visible.
  Answer SecureRequest(const std::string& method, const std::string& path,
                       const std::vector<std::string>& extraHeaders = {}) const {
    Answer a;
    CURL* curl = curl_easy_init();
    if (!curl) return a;
    struct Sink {
      static size_t Body(char* p, size_t size, size_t n, void* out) {
        static_cast<Answer*>(out)->body.append(p, size * n);
        return size * n;
      }
      static size_t Head(char* p, size_t size, size_t n, void* out) {
        std::string line(p, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::string name = line.substr(0, colon);
          for (char& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          std::size_t v = line.find_first_not_of(' ', colon + 1);
          static_cast<Answer*>(out)->headers.emplace_back(
              name, v == std::string::npos ? "" : line.substr(v));
        }
        return size * n;
      }
    };
    curl_slist* headers = nullptr;
    for (const std::string& h : extraHeaders) headers = curl_slist_append(headers, h.c_str());
    const std::string url = SecureUrl(path);
    const std::string ca = (dir_ / "cert.pem").string();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Sink::Body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Sink::Head);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl) == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      a.status = static_cast<int>(status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return a;
  }

  // A plain HTTP/1.1 request (the connection closes after the answer); waits at most 10 s.
  Answer Request(const std::string& method, const std::string& path,
                 const std::string& extraHeaders = "") const {
    // Returned as it is, with status 0, when connecting fails or the header never completes.
    Answer a;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(port_);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd >= 0) ::close(fd);
      return a;
    }
    std::string req = method + " " + path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
                      "\r\n";
    (void)!::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string raw;
    char buf[65536];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Waits in slices of 200 ms so that the 10 s deadline is checked again even when the server
      // sends nothing.
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // With "Connection: close" the server's closing the connection marks the end of the answer,
      // so no length has to be parsed. A receive error ends the loop the same way, and whatever
      // has arrived is parsed.
      if (n <= 0) break;
      raw.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return a;
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    // "HTTP/1.1 " takes 9 characters, so the code starts at index 9; for "HTTP/1.1 404 Not Found"
    // atoi reads 404 and stops at the space.
    if (line.size() > 12) a.status = std::atoi(line.c_str() + 9);
    while (std::getline(head, line)) {
      // getline splits at the line feed and leaves the carriage return, which would otherwise end
      // up in the header's value.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only the first colon separates, so a value with colons of its own, such as a time, stays
      // whole.
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::size_t v = line.find_first_not_of(' ', colon + 1);
      a.headers.emplace_back(name, v == std::string::npos ? "" : line.substr(v));
    }
    // Skips the 4 characters of the blank line. The bytes are kept as received, with no chunked or
    // gzip decoding, so tests can compare them with the file on disk.
    a.body = raw.substr(end + 4);
    return a;
  }

 private:
  // Address and port are put into network byte order here. Port 0 asks the kernel to choose a free
  // port when the address is bound.
  static sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
  }

  // A loopback socket bound to a port of the system's choice and listening, without CLOEXEC
  // (nginx inherits it); -1 on failure.
  static int Reserve(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
  }

  static std::string DropMarkedLines(const std::string& text, const std::string& marker) {
    std::istringstream in(text);
    std::string out, l;
    while (std::getline(in, l))
      if (l.find(marker) == std::string::npos) out += l + "\n";
    return out;
  }

  static std::string ReplaceMarkedLine(const std::string& text, const std::string& marker,
                                       const std::string& line, bool* found) {
    std::istringstream in(text);
    std::string out, l;
    *found = false;
    while (std::getline(in, l)) {
      if (l.find(marker) != std::string::npos) {
        l = "    " + line;
        *found = true;
      }
      out += l + "\n";
    }
    return out;
  }

  void Start(const std::filesystem::path& content, const std::filesystem::path& web) {
    namespace fs = std::filesystem;
    const std::string binary = NginxBinary();
    if (binary.empty()) {
      ADD_FAILURE() << "nginx is not installed (scripts/setup installs it)";
      return;
    }
    fs::path conf =
        fs::path(VT_DEPLOY_SOURCE_DIR) / "deploy" / (web.empty() ? "nginx.conf" : "nginx-web.conf");
    std::string site = ReadText(conf);
    if (site.empty()) {
      ADD_FAILURE() << "cannot read " << conf;
      return;
    }

    std::string pattern = (fs::temp_directory_path() / "vt-nginx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    dir_ = pattern;
    run_ = dir_ / "run";
    fs::create_directories(run_);
    ::chmod(dir_.c_str(), 0755);
    const bool root = ::geteuid() == 0;
    if (root && ::chown(run_.c_str(), kNobody, kNogroup) != 0) {
      ADD_FAILURE() << "cannot hand " << run_ << " to nobody";
      return;
    }

    // The ports, reserved: bound and listening here, handed to nginx as inherited sockets.
    int listenFd = Reserve(port_);
    int tlsFd = -1;
    if (listenFd < 0 || (!web.empty() && (tlsFd = Reserve(tlsPort_)) < 0)) {
      ADD_FAILURE() << "cannot reserve a loopback port";
      if (listenFd >= 0) ::close(listenFd);
      return;
    }

    bool listenFound = false, rootFound = false;
    site = ReplaceMarkedLine(site, "# VELOTUNNEL-LISTEN",
                             "listen 127.0.0.1:" + std::to_string(port_) + ";", &listenFound);
    site =
        ReplaceMarkedLine(site, "# VELOTUNNEL-ROOT", "root " + content.string() + ";", &rootFound);
    bool webFound = web.empty();
    if (!web.empty())
      site = ReplaceMarkedLine(site, "# VELOTUNNEL-WEB", "root " + web.string() + ";", &webFound);
    bool tlsFound = web.empty(), certFound = web.empty(), keyFound = web.empty();
    std::string loadModule;
    if (!web.empty()) {
      // A certificate for this test alone: for 127.0.0.1, valid for a day, never trusted outside.
      const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
      const std::string make =
          "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
          "-addext subjectAltName=IP:127.0.0.1 -keyout " +
          key + " -out " + cert + " >/dev/null 2>&1";
      if (std::system(make.c_str()) != 0) {
        ADD_FAILURE() << "openssl could not make a certificate (scripts/setup installs openssl)";
        ::close(listenFd);
        ::close(tlsFd);
        return;
      }
      ::chmod(key.c_str(), 0644);  // read by the unprivileged server
      site = ReplaceMarkedLine(site, "# VELOTUNNEL-TLS-LISTEN",
                               "listen 127.0.0.1:" + std::to_string(tlsPort_) + " ssl http2;",
                               &tlsFound);
      site =
          ReplaceMarkedLine(site, "# VELOTUNNEL-CERT", "ssl_certificate " + cert + ";", &certFound);
      site = ReplaceMarkedLine(site, "# VELOTUNNEL-KEY", "ssl_certificate_key " + key + ";",
                               &keyFound);
      // Debian's brotli module where it is installed; the site's brotli lines go otherwise, as
      // the file says to do.
      const char* module = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";
      brotli_ = ::access(module, R_OK) == 0;
      if (brotli_)
        loadModule = std::string("load_module ") + module + ";\n";
      else
        site = DropMarkedLines(site, "# VELOTUNNEL-BROTLI");
    }
    if (!listenFound || !rootFound || !webFound || !tlsFound || !certFound || !keyFound) {
      ADD_FAILURE() << conf << " lost a VELOTUNNEL-LISTEN, -ROOT, -WEB, -TLS-LISTEN, -CERT or "
                    << "-KEY line";
      ::close(listenFd);
      if (tlsFd >= 0) ::close(tlsFd);
      return;
    }
    std::ofstream(dir_ / "site.conf") << site;
    const std::string r = run_.string();
    std::ofstream(dir_ / "nginx.conf") << loadModule
                                       << "daemon off;\n"
                                          "worker_processes 1;\n"
                                          "pid "
                                       << r << "/nginx.pid;\n"
                                       << "error_log " << r << "/error.log info;\n"
                                       << "events { worker_connections 64; }\n"
                                          "http {\n"
                                          "  include /etc/nginx/mime.types;\n"
                                          "  default_type application/octet-stream;\n"
                                          "  access_log "
                                       << r << "/access.log;\n"
                                       << "  client_body_temp_path " << r << "/body;\n"
                                       << "  proxy_temp_path " << r << "/proxy;\n"
                                       << "  fastcgi_temp_path " << r << "/fastcgi;\n"
                                       << "  uwsgi_temp_path " << r << "/uwsgi;\n"
                                       << "  scgi_temp_path " << r << "/scgi;\n"
                                       << "  include " << (dir_ / "site.conf").string() << ";\n"
                                       << "}\n";

    const std::string inherit = "NGINX=" + std::to_string(listenFd) + ";" +
                                (tlsFd >= 0 ? std::to_string(tlsFd) + ";" : std::string());
    const std::string confPath = (dir_ / "nginx.conf").string();
    const std::string errorLog = r + "/error.log";
    pid_t child = ::fork();
    if (child == 0) {
      if (root &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
      ::putenv(const_cast<char*>(inherit.c_str()));
      ::execl(binary.c_str(), "nginx", "-e", errorLog.c_str(), "-p", r.c_str(), "-c",
              confPath.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // nginx holds the sockets now; ours would keep the ports answering after nginx stops.
    ::close(listenFd);
    if (tlsFd >= 0) ::close(tlsFd);
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return;
    }
    pid_ = child;
    // Up once it answers; a bounded wait.
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        ADD_FAILURE() << "nginx exited at start (status " << status << "): " << ErrorLog();
        return;
      }
      if (Request("HEAD", "/").status != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "nginx did not answer within 5 s: " << ErrorLog();
  }

  // Does nothing when start-up got nowhere, and a second call is harmless once pid_ is -1.
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      // Allows up to 100 * 50 ms = 5 s for an orderly exit and reaps the child as soon as it is
      // gone.
      for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // 0 means the child is still running. If the loop has already reaped it, this call returns
      // -1 and the kill is skipped.
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      // The error_code form keeps remove_all from throwing out of the destructor.
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  static constexpr uid_t kNobody = 65534;
  static constexpr gid_t kNogroup = 65534;

  std::filesystem::path dir_;
  std::filesystem::path run_;
  int port_ = 0;
  int tlsPort_ = 0;
  bool brotli_ = false;
  pid_t pid_ = -1;
};

}  // namespace nginxtest
