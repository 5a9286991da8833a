/*
 * Opens a web or store address outside the game. Open refuses what IsAllowed does not accept, lets
 * Mapped turn a store address into its desktop form, records the result and then, unless headless,
 * hands it to a new browser tab under Emscripten or to a launcher program elsewhere. Before
 * launching, it asks the handler query whether anything takes the scheme, so that a failure can be
 * told to the listener. The settings are file-wide and read during each Open, so the setters have
 * to run before it; headless is the initial state and starts no program.
 */
#include "platform/device/AddressOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/device/Log.h"

// POSIX leaves this for the program to declare. Both spawns pass it on, so the children get this
// process's environment, PATH and BROWSER included.
extern char** environ;

namespace vt {

namespace {

bool gHeadless = true;
std::string gProgram = "xdg-open";
std::string gHandlerQuery = "xdg-mime";
std::vector<std::string> gOpened;
bool gDesktopStore = false;
std::string gOwnPackage, gOwnAppId;
std::function<void(const std::string&)> gOnFailed;

constexpr std::string_view kStorePrefix = "market://details?id=";

// Only text is lowered, and only its ASCII letters, so prefix must be given in lower case or it
// cannot match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Addresses come from servers; keep the log readable whatever they contain.
std::string Printable(std::string_view text) {
  std::string out;
  // Control bytes become '?', so a line break in an address cannot split the log entry; anything
  // past 200 bytes is cut and marked with "...".
  for (char c : text.substr(0, 200)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (text.size() > 200) out += "...";
  return out;
}

#ifndef __EMSCRIPTEN__
// What the handler query prints for x-scheme-handler/SCHEME, trimmed; nullopt when the query
// cannot run (then nobody can tell, and the launcher is simply tried).
std::optional<std::string> HandlerFor(const std::string& scheme) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy made on descriptor 1 does not carry close-on-exec while both original pipe ends do,
  // so the program keeps only its standard output.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = gHandlerQuery, query = "query", what = "default";
  std::string mime = "x-scheme-handler/" + scheme;
  char* argv[] = {program.data(), query.data(), what.data(), mime.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to go before reading: while it stays open, read never reports
  // the end and the loop below would hang.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string answer;
  char buf[256];
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    // Once 4096 bytes are held, further output is still read but dropped, so the program does not
    // block on a full pipe.
    if (n > 0 && answer.size() < 4096) answer.append(buf, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
    answer.pop_back();
  return answer;
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

// Whether something on this desktop opens the address's scheme. The launcher also falls back
// to a browser for web pages ($BROWSER, x-www-browser) when no handler is registered.
bool SomethingOpens(const std::string& url) {
  const std::string scheme = url.substr(0, url.find(':'));
  std::string lower;
  for (char c : scheme) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::optional<std::string> handler = HandlerFor(lower);
  if (!handler || !handler->empty()) return true;
  if (lower == "http" || lower == "https") {
    const char* browser = std::getenv("BROWSER");
    if ((browser && *browser) || OnPath("x-www-browser")) return true;
  }
  return false;
}

// The player's line when an address could not be opened.
std::string FailureLine(const std::string& url) {
  if (StartsWithNoCase(url, "appstream://") || StartsWithNoCase(url, "market://"))
    return "No software centre here to open the store page";
  return "No web browser here to open " + Printable(url);
}

void Failed(const std::string& url, const std::string& why) {
  Log::Warn("Open address: " + why + ": " + Printable(url));
  if (gOnFailed) gOnFailed(FailureLine(url));
}

#endif

}  // namespace

// Rewrites only after UseDesktopStore, and only addresses with the store prefix; others come back
// unchanged, as does one with an empty id. An id of "x.y&referrer=z" is cut to "x.y", and the
// game's own package name is replaced by its desktop app id.
std::string AddressOpener::Mapped(std::string_view address) {
  if (!gDesktopStore || !StartsWithNoCase(address, kStorePrefix)) return std::string(address);
  std::string id(address.substr(kStorePrefix.size()));
  id = id.substr(0, id.find('&'));  // further parameters (a referrer) mean nothing there
  if (id.empty()) return std::string(address);
  return "appstream://" + (id == gOwnPackage ? gOwnAppId : id);
}

void AddressOpener::UseDesktopStore(std::string ownPackage, std::string ownAppId) {
  gDesktopStore = true;
  gOwnPackage = std::move(ownPackage);
  gOwnAppId = std::move(ownAppId);
}

void AddressOpener::SetFailureListener(std::function<void(const std::string&)> listener) {
  gOnFailed = std::move(listener);
}

void AddressOpener::SetHandlerQuery(std::string program) { gHandlerQuery = std::move(program); }

bool AddressOpener::IsAllowed(std::string_view address) {
  if (address.size() > kMaxAddressLength) return false;
  size_t prefix = 0;
  // None of these schemes begins another, so at most one matches. Its length then serves to refuse
  // an address that is nothing but the scheme.
  for (std::string_view scheme : {"market://", "appstream://", "http://", "https://"}) {
    if (StartsWithNoCase(address, scheme)) prefix = scheme.size();
  }
  if (prefix == 0 || address.size() == prefix) return false;
  for (char c : address) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool AddressOpener::Open(std::string_view address) {
  if (!IsAllowed(address)) {
    Log::Warn(
        "Open address refused (only market://, appstream://, http:// and https:// addresses "
        "open): " +
        Printable(address));
    return false;
  }
  std::string url = Mapped(address);
  // Recorded before anything is tried, so opened() also lists addresses whose launch then failed,
  // but not refused ones.
  gOpened.push_back(url);
  if (gHeadless) {
    Log::Info("Open address: " + url);
    return true;
  }

#ifdef __EMSCRIPTEN__
  // A page has no programs to start: the browser opens the address in a new tab.
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  Log::Info("Open address: " + url);
  return true;
#else
  if (!SomethingOpens(url)) {
    Failed(url, "nothing on this desktop opens it");
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string program = gProgram;
  char* argv[] = {program.data(), url.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error code instead of setting errno, hence strerror(rc) below. The
  // address travels as one argument with no shell in between, so '&' and '?' arrive unchanged.
  // Success means that the launcher started, not that a page was shown.
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error("Open address: could not start " + program + ": " + std::strerror(rc));
    if (gOnFailed) gOnFailed(FailureLine(url));
    return false;
  }
  Log::Info("Open address: " + url);
  // The launcher returns quickly; reap it in the background so it never lingers as a zombie,
  // without touching the process-wide SIGCHLD handling.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
#endif
}

void AddressOpener::SetHeadless(bool headless) { gHeadless = headless; }
bool AddressOpener::IsHeadless() { return gHeadless; }
void AddressOpener::SetProgram(std::string program) { gProgram = std::move(program); }
// Refers to the live list: a later Open may move its elements, and Reset empties it.
const std::vector<std::string>& AddressOpener::opened() { return gOpened; }

// Puts every setting above back to its initial value, headless included; a new file-wide setting
// needs its line here too.
void AddressOpener::Reset() {
  gHeadless = true;
  gProgram = "xdg-open";
  gHandlerQuery = "xdg-mime";
  gOpened.clear();
  gDesktopStore = false;
  gOwnPackage.clear();
  gOwnAppId.clear();
  gOnFailed = nullptr;
}

}  // namespace vt
