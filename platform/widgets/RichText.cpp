/*
 * Turns label markup into a flat list of spans in one left-to-right pass. Plain characters collect
 * in a pending string, which becomes a text span when a recognised tag or a line break arrives.
 * The size, colour and bold state in force are stamped on a span as it is made, so the spans need
 * no nesting.
 */
#include "platform/widgets/RichText.h"

#include <cctype>
#include <cstdlib>

namespace vt {

namespace {

bool ParseInt(const std::string& s, int& out) {
  // Nine digits at most keep the value within a 32-bit int, so atoi cannot overflow. On failure
  // `out` is left as it was.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::atoi(s.c_str());
  return true;
}

// Font sizes above this (interface units) are no size a label can draw; "<size=6e53>" would
// overflow the font sizes and the layout.
constexpr float kMaxFontSize = 1000.f;

bool ParseNumber(const std::string& s, float& out) {
  if (s.empty() || s.size() > 12) return false;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // The negated comparisons also reject NaN, and the upper bound rejects infinity. The end check
  // refuses trailing characters, as in "12px".
  if (!end || *end != '\0' || !(v > 0.f) || !(v <= kMaxFontSize)) return false;
  out = v;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool RichText::ParseHexColor(const std::string& s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // Alpha starts at 255 because the seven-character form never writes v[3]. "#ff8000" gives 255,
  // 128, 0, 255.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    unsigned byte = 0;
    for (int k = 1; k <= 2; ++k) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + k])));
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        return false;
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i / 2] = byte;
  }
  out = Color(v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f);
  return true;
}

std::vector<RichSpan> RichText::Parse(const std::string& text, float baseSize, bool baseBold) {
  std::vector<RichSpan> out;
  // The base size stays at the bottom of the stack, since "/size" pops only above it; sizes.back()
  // therefore always has a value.
  std::vector<float> sizes{baseSize};
  std::vector<Color> colors;
  int boldDepth = 0;
  std::string pending;

  auto style = [&](RichSpan& s) {
    s.size = sizes.back();
    s.bold = baseBold || boldDepth > 0;
    s.hasColor = !colors.empty();
    if (s.hasColor) s.color = colors.back();
  };
  // Has to run before a tag changes the style, because style() reads the state at the moment of
  // the call. Otherwise the text before "<b>" would turn bold too.
  auto flush = [&] {
    if (pending.empty()) return;
    RichSpan s;
    s.kind = RichSpan::Kind::Text;
    s.text = std::move(pending);
    // A moved-from string has an unspecified value, so it is emptied before more text is
    // collected.
    pending.clear();
    style(s);
    out.push_back(std::move(s));
  };
  auto lineBreak = [&] {
    flush();
    RichSpan s;
    s.kind = RichSpan::Kind::Break;
    style(s);
    out.push_back(s);
  };

  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      lineBreak();
      ++i;
      continue;
    }
    // Dropping the carriage return makes "\r\n" a single break.
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '<') {
      std::size_t close = text.find('>', i + 1);
      std::size_t nextOpen = text.find('<', i + 1);
      // A tag must close before the next "<". In "a < b <br>" the first "<" is therefore plain
      // text and the break still works.
      if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close)) {
        std::string tag = text.substr(i + 1, close - i - 1);
        std::string lower = Lower(tag);
        bool handled = true;
        int n = 0;
        float f = 0.f;
        Color col;
        if (lower == "br") {
          lineBreak();
        } else if (lower.rfind("sprite=", 0) == 0 && ParseInt(lower.substr(7), n)) {
          flush();
          RichSpan s;
          s.kind = RichSpan::Kind::Sprite;
          s.spriteIndex = n;
          style(s);
          out.push_back(s);
        } else if (lower.rfind("sprite index=", 0) == 0 && ParseInt(lower.substr(13), n)) {
          flush();
          RichSpan s;
          s.kind = RichSpan::Kind::Sprite;
          s.spriteIndex = n;
          style(s);
          out.push_back(s);
        } else if (lower.rfind("size=", 0) == 0 && ParseNumber(lower.substr(5), f)) {
          flush();
          sizes.push_back(f);
        } else if (lower == "/size") {
          flush();
          if (sizes.size() > 1) sizes.pop_back();
        } else if (lower.rfind("color=", 0) == 0 && ParseHexColor(lower.substr(6), col)) {
          flush();
          colors.push_back(col);
        } else if (lower == "/color") {
          flush();
          if (!colors.empty()) colors.pop_back();
        } else if (lower == "b") {
          flush();
          ++boldDepth;
        } else if (lower == "/b") {
          flush();
          // A closing tag with nothing open is consumed without effect, and the depth never drops
          // below zero.
          if (boldDepth > 0) --boldDepth;
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // For an unrecognised tag only the "<" is added here; the following passes add the rest, so
    // "<size=0>" appears in full.
    pending.push_back(c);
    ++i;
  }
  flush();
  return out;
}

}  // namespace vt
