// libFuzzer target: the labels' rich-text parser. Any bytes as a label's text (catalog names and
// the promotion caption come from servers): spans with sane sizes and indexes, never a crash.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/widgets/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t shown = 0;
  for (const vt::RichSpan& span : vt::RichText::Parse(text, 40.f, false)) {
    FUZZ_CHECK(std::isfinite(span.size) && span.size >= 0.f);
    if (span.kind == vt::RichSpan::Kind::Sprite) FUZZ_CHECK(span.spriteIndex >= 0);
    shown += span.text.size();
  }
  // Tags only ever take text away.
  FUZZ_CHECK(shown <= size);
  vt::Color c;
  vt::RichText::ParseHexColor(text, c);
  return 0;
}
