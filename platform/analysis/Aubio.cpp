#include "platform/analysis/Aubio.h"

#include <dlfcn.h>

#include <mutex>

namespace vt::tools {

namespace {

struct Loaded {
  Aubio fns;
  bool ok = false;
  std::string error;
};

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn& out, std::string& error) {
  out = reinterpret_cast<Fn>(dlsym(lib, name));
  if (!out && error.empty()) error = std::string(VT_AUBIO_SONAME " has no ") + name;
  return out != nullptr;
}

Loaded Load() {
  Loaded l;
  // Kept open for the rest of the process: the analysis may run again, and unloading a codec
  // stack with its own threads and atexit handlers is asking for trouble.
  void* lib = dlopen(VT_AUBIO_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    l.error = std::string("aubio is not installed (") + (why ? why : VT_AUBIO_SONAME) + ")";
    return l;
  }
  Aubio& a = l.fns;
  bool ok = Resolve(lib, "new_aubio_onset", a.newOnset, l.error);
  ok = Resolve(lib, "del_aubio_onset", a.delOnset, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_set_minioi_ms", a.setMinioiMs, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_set_silence", a.setSilence, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_set_threshold", a.setThreshold, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_do", a.onsetDo, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_get_last_s", a.getLastS, l.error) && ok;
  ok = Resolve(lib, "aubio_onset_get_descriptor", a.getDescriptor, l.error) && ok;
  ok = Resolve(lib, "new_fvec", a.newFvec, l.error) && ok;
  ok = Resolve(lib, "del_fvec", a.delFvec, l.error) && ok;
  l.ok = ok;
  return l;
}

}  // namespace

const Aubio* Aubio::Get(std::string* error) {
  static const Loaded loaded = Load();  // thread-safe once
  if (!loaded.ok) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.fns;
}

}  // namespace vt::tools
