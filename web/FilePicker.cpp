// FilePicker in a page (see platform/device/FilePicker.h): the browser's file picker, opened by
// the page's script (web/pre.js, Module.vtPickFiles), which also takes files dropped on the
// page; either way each file's bytes are put in the page's memory and its path handed to the
// game as a drop (vt_file_dropped).
#include "platform/device/FilePicker.h"

#include <emscripten/emscripten.h>

#include "platform/input/Input.h"

// clang-format off
EM_JS(void, vt_pick_files, (const char* accept), {
  if (Module.vtPickFiles) Module.vtPickFiles(UTF8ToString(accept));
});
EM_JS(void, vt_release_file, (const char* path), {
  if (Module.vtReleaseFile) Module.vtReleaseFile(UTF8ToString(path));
});
// clang-format on

namespace vt {

bool FilePicker::Available() { return true; }

void FilePicker::Open(const std::string& accept) { vt_pick_files(accept.c_str()); }

void FilePicker::Release(const std::string& path) { vt_release_file(path.c_str()); }

}  // namespace vt

extern "C" {

// A file the player picked or dropped on the page, now at this path in the page's memory.
EMSCRIPTEN_KEEPALIVE void vt_file_dropped(const char* path) {
  if (path && *path) vt::Input::QueueDrop(path);
}

}  // extern "C"
