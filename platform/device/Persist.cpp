#include "platform/device/Persist.h"

namespace vt {

// Files written on a desktop are written: nothing to copy anywhere.
void PersistWrites() {}

}  // namespace vt
