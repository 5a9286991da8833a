// FilePicker on the desktop: none (see FilePicker.h); a window takes drops and typed paths.
#include "platform/device/FilePicker.h"

namespace vt {

bool FilePicker::Available() { return false; }

void FilePicker::Open(const std::string&) {}

void FilePicker::Release(const std::string&) {}

}  // namespace vt
