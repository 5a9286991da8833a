// PersistWrites in a page (see platform/device/Persist.h): the page's script copies the data
// folder to IndexedDB (web/pre.js, Module.vtPersist), one copy at a time and again if more
// changed meanwhile; each copy is taken whole between two frames, when no change is half made.
#include "platform/device/Persist.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, vt_persist, (), {
  if (Module.vtPersist) Module.vtPersist();
});
// clang-format on

namespace vt {

void PersistWrites() { vt_persist(); }

}  // namespace vt
