// PersistWrites in a page (see platform/device/Persist.h): the page's script copies the data
// folder to IndexedDB (web/pre.js, Module.vtPersist), one copy at a time and again if more
// changed meanwhile; each copy is taken whole between two frames, when no change is half made.
// The files live on the main thread, so a write on a worker (a player's song being added)
// asks the main thread for the copy.
#include "platform/device/Persist.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

// clang-format off
EM_JS(void, vt_persist, (), {
  if (Module.vtPersist) Module.vtPersist();
});
// clang-format on

namespace vt {

void PersistWrites() {
  if (emscripten_is_main_runtime_thread())
    vt_persist();
  else
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V,
                                                reinterpret_cast<void*>(&vt_persist));
}

}  // namespace vt
