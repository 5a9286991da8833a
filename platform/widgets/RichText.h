// RichText: parses a label's text into styled spans. Tags: "<sprite=N>" (also
// "<sprite index=N>") draws entry N of the label's sprite set; "<size=N>" ... "</size>" sets the
// font size in interface units (above 0, at most 1000); "<color=#rrggbb>" or "#rrggbbaa" ...
// "</color>"; "<b>" ... "</b>";
// "<br>" and "\n" break the line. Anything else, including malformed tags, is shown as typed.
// Needs: nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace vt {

// Labels count, cut and step through text by whole characters: a byte that is not a UTF-8
// continuation byte starts one.
inline bool IsUtf8Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
// What a label or a field shows where it cut its text.
inline constexpr const char* kEllipsis = "\xE2\x80\xA6";

struct RichSpan {
  enum class Kind { Text, Sprite, Break };
  Kind kind = Kind::Text;
  std::string text;      // Text only
  int spriteIndex = -1;  // Sprite only
  float size = 0.f;      // font size in interface units
  bool bold = false;
  bool hasColor = false;  // false: the label's own colour
  Color color;
};

class RichText {
 public:
  static std::vector<RichSpan> Parse(const std::string& text, float baseSize, bool baseBold);
  // Parses "#rrggbb" / "#rrggbbaa"; false when malformed.
  static bool ParseHexColor(const std::string& s, Color& out);
};

}  // namespace vt
