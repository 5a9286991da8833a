// TextEncoding: see TextEncoding.h.
#include "platform/format/TextEncoding.h"

#include <cstdint>

namespace vt::format {

namespace {

// Length of the well-formed UTF-8 character at s[i], 0 when there is none.
std::size_t CharLength(std::string_view s, std::size_t i) {
  // char may be signed, so bytes are compared as unsigned values.
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  if (c < 0x80) return 1;
  std::size_t len;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte characters start at 0xC2.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Checked before any later byte is read, so a character cut off at the end counts as malformed.
  if (i + len > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

// Covers code points up to U+FFFF, enough for its callers, which pass a single byte or U+FFFD.
// 0xE9 becomes C3 A9.
void AppendCodePoint(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = CharLength(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string AsUtf8(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  bool latin1 = true;
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    // One C1 byte anywhere rules out Latin-1 for the whole text.
    if (c >= 0x80 && c <= 0x9F) latin1 = false;
  }
  std::string out;
  out.reserve(bytes.size() * 2);
  if (latin1) {
    for (char ch : bytes) AppendCodePoint(out, static_cast<std::uint8_t>(ch));
    return out;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = CharLength(bytes, i);
    if (n == 0) {
      AppendCodePoint(out, 0xFFFD);
      // Only one byte is skipped, so a good character right after a bad byte survives: 80 C3 A9
      // gives U+FFFD, then C3 A9 unchanged.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace vt::format
