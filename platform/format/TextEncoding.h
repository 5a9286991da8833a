// TextEncoding: text that comes from outside the game's own files (an audio file's title and
// artist tags, a file name, a command-line option) as UTF-8, the only encoding the catalogs and
// the labels take. Tags and names are UTF-8 on most systems, but older taggers and file systems
// write Latin-1, and a name that is neither must still not stop an import. Needs: nothing.
#pragma once

#include <string>
#include <string_view>

namespace vt::format {

// True for well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes);
// The text as UTF-8: unchanged when it already is; else read as Latin-1 when every byte is a
// Latin-1 character (no C1 control codes 0x80-0x9F); else each byte that does not start a
// well-formed character becomes U+FFFD.
std::string AsUtf8(std::string_view bytes);

}  // namespace vt::format
