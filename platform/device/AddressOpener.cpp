/*
 * Checks an address, records it, and then either just logs it or hands it to a launcher. Open
 * calls IsAllowed before anything else, so a refused address reaches neither the record nor the
 * launcher. The mode, program name and record are plain globals without a lock, which is why
 * callers must stay on one thread. Only the wait for the launched process runs on another thread,
 * and it touches none of them.
 */
#include "platform/device/AddressOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/device/Log.h"

extern char** environ;

namespace vt {

namespace {

bool gHeadless = true;
std::string gProgram = "xdg-open";
std::vector<std::string> gOpened;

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
  // Bytes from 0x80 up pass unchanged, so UTF-8 text stays as it is. A 250-byte address logs as
  // 200 characters and "...".
  for (char c : text.substr(0, 200)) {
    unsigned char u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

bool AddressOpener::IsAllowed(std::string_view address) {
  if (address.size() > kMaxAddressLength) return false;
  size_t prefix = 0;
  for (std::string_view scheme : {"market://", "http://", "https://"}) {
    if (StartsWithNoCase(address, scheme)) prefix = scheme.size();
  }
  if (prefix == 0 || address.size() == prefix) return false;
  for (char c : address) {
    // Where char is signed, a byte from 0x80 up would compare as negative and be refused as a
    // control character without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool AddressOpener::Open(std::string_view address) {
  if (!IsAllowed(address)) {
    Log::Warn("Open address refused (only market://, http:// and https:// addresses open): " +
              Printable(address));
    return false;
  }
  std::string url(address);
  // Recorded before launching, so opened() also lists addresses whose launcher failed to start.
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Keeps the launcher from consuming the game's own standard input, from which an automation
  // script may be read.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The argument vector needs writable, null-terminated strings, so program and url are both local
  // copies.
  std::string program = gProgram;
  char* argv[] = {program.data(), url.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so the message is built from rc and not from
  // errno.
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error("Open address: could not start " + program + ": " + std::strerror(rc));
    return false;
  }
  Log::Info("Open address: " + url);
  // The launcher returns quickly; reap it in the background so it never lingers as a zombie,
  // without touching the process-wide SIGCHLD handling.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child ends, hence the retry on EINTR; any other
    // result ends the thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
#endif
}

void AddressOpener::SetHeadless(bool headless) { gHeadless = headless; }
bool AddressOpener::IsHeadless() { return gHeadless; }
void AddressOpener::SetProgram(std::string program) { gProgram = std::move(program); }
const std::vector<std::string>& AddressOpener::opened() { return gOpened; }

void AddressOpener::Reset() {
  gHeadless = true;
  gProgram = "xdg-open";
  gOpened.clear();
}

}  // namespace vt
