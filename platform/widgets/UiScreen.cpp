/*
 * Answers size queries from the provider when it is set and reports a usable size, otherwise from
 * the stored pair.
 */
#include "platform/widgets/UiScreen.h"

namespace vt {

namespace {
void Query(int& w, int& h, int storedW, int storedH) {
  w = storedW;
  h = storedH;
  if (UiScreen::provider) {
    int pw = 0, ph = 0;
    UiScreen::provider(pw, ph);
    // Both must be positive: a provider answering 0 x 800 leaves the stored size in effect.
    if (pw > 0 && ph > 0) {
      w = pw;
      h = ph;
    }
  }
}
}  // namespace

int UiScreen::width() {
  int w, h;
  Query(w, h, width_, height_);
  return w;
}

int UiScreen::height() {
  int w, h;
  Query(w, h, width_, height_);
  return h;
}

void UiScreen::SetSize(int width, int height) {
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
}

void UiScreen::Reset() {
  width_ = kDefaultWidth;
  height_ = kDefaultHeight;
  provider = nullptr;
}

}  // namespace vt
