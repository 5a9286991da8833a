/*
 * Answers size and safe-area queries from two layers: the last size the window reported, and
 * optional overrides from the command line that win over it. Configure parses and checks both
 * options into local values and stores them only at the end, so a failure leaves the earlier setup
 * intact. Window sizes are still recorded while an override hides them.
 */
#include "platform/device/Screen.h"

#include <charconv>
#include <optional>

namespace vt {

namespace {

int gWindowWidth = Screen::kDefaultWidth;
int gWindowHeight = Screen::kDefaultHeight;
std::optional<std::pair<int, int>> gSizeOverride;
std::optional<ScreenRect> gSafeOverride;

// Parses a non-negative decimal integer occupying the whole of text.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check refuses "12px". It
  // accepts a minus sign, hence the test for negative values, and reports a number too large for
  // int through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return false;
  out = value;
  return true;
}

}  // namespace

int Screen::width() { return gSizeOverride ? gSizeOverride->first : gWindowWidth; }
int Screen::height() { return gSizeOverride ? gSizeOverride->second : gWindowHeight; }

ScreenRect Screen::safeArea() { return gSafeOverride ? *gSafeOverride : fullRect(); }

bool Screen::ParseSize(std::string_view text, int& w, int& h) {
  // Splits at the first x only; in "1080x1920x2" the height part becomes "1920x2", which ParseInt
  // refuses.
  size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return false;
  int pw = 0, ph = 0;
  if (!ParseInt(text.substr(0, cross), pw) || !ParseInt(text.substr(cross + 1), ph)) return false;
  if (pw < 1 || ph < 1 || pw > kMaxSide || ph > kMaxSide) return false;
  w = pw;
  h = ph;
  return true;
}

bool Screen::ParseRect(std::string_view text, ScreenRect& rect) {
  int values[4];
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at a comma and the fourth takes all the rest, so a fifth value
    // leaves a comma in it and fails.
    size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return false;
    // The cap also keeps x + width at 32768 or less, so the sums in Configure can't overflow.
    if (!ParseInt(text.substr(0, comma), values[i]) || values[i] > kMaxSide) return false;
    text = i < 3 ? text.substr(comma + 1) : std::string_view();
  }
  if (values[2] < 1 || values[3] < 1) return false;
  rect = {values[0], values[1], values[2], values[3]};
  return true;
}

bool Screen::Configure(std::string_view screenOption, std::string_view safeAreaOption,
                       std::string* error) {
  std::optional<std::pair<int, int>> size;
  std::optional<ScreenRect> safe;
  if (!screenOption.empty()) {
    int w = 0, h = 0;
    if (!ParseSize(screenOption, w, h)) {
      if (error)
        *error = "--screen expects WxH in pixels, for example 1080x1920, got \"" +
                 std::string(screenOption) + "\"";
      return false;
    }
    size = std::make_pair(w, h);
  }
  if (!safeAreaOption.empty()) {
    ScreenRect r;
    if (!ParseRect(safeAreaOption, r)) {
      if (error)
        *error = "--safe-area expects X,Y,W,H in pixels, for example 0,0,1080,1840, got \"" +
                 std::string(safeAreaOption) + "\"";
      return false;
    }
    // The safe area is measured against the size given in the same call, not an earlier override.
    // On 1080x1920, "0,100,1080,1840" is refused because 100 + 1840 = 1940 passes the bottom edge.
    int w = size ? size->first : gWindowWidth;
    int h = size ? size->second : gWindowHeight;
    if (r.x + r.width > w || r.y + r.height > h) {
      if (error)
        *error = "--safe-area " + std::string(safeAreaOption) + " reaches outside the " +
                 std::to_string(w) + "x" + std::to_string(h) + " screen";
      return false;
    }
    safe = r;
  }
  // Both are replaced together, so an option left empty clears what an earlier call had set.
  gSizeOverride = size;
  gSafeOverride = safe;
  return true;
}

void Screen::SetWindowSize(int w, int h) {
  if (w < 1 || h < 1) return;  // minimised windows report 0 x 0; keep the last real size
  gWindowWidth = w;
  gWindowHeight = h;
}

void Screen::Reset() {
  gWindowWidth = kDefaultWidth;
  gWindowHeight = kDefaultHeight;
  gSizeOverride.reset();
  gSafeOverride.reset();
}

}  // namespace vt
