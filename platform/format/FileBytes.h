// FileBytes: whole-file replacement for the content files. The bytes go to a temporary file
// beside the target, which is then renamed into place, so an interrupted write never leaves a
// truncated file that a later step would take for finished work. Used by the audio writer here
// and by the content tools. The temporary is flushed to disk before the rename and the folder
// after it, so a power cut right after a write leaves the new file whole, not an empty one under
// the real name.
#pragma once

#include <cstddef>
#include <string>

namespace vt::format {

// Writes `size` bytes at `data` as the whole of `path`; false with a message in `err`. The
// target's folder must exist.
bool ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      std::string& err);

// Renames the finished file `tmp` over `path`: flushes tmp, renames, flushes the folder. False
// with a message (tmp removed) when tmp cannot be flushed or renamed.
bool MoveIntoPlace(const std::string& tmp, const std::string& path, std::string& err);

}  // namespace vt::format
