/*
 * Turns a frame's typed bytes and editing keys into edits of a UTF-8 string, then rewrites the
 * label so that the caret stays visible. Edit reads Input and passes it to Apply, which changes
 * value_ and caret_ and calls Show; SetValue ends in Show as well. caret_ and scroll_ are byte
 * offsets into value_, and Show adjusts scroll_ to the label's width.
 */
#include "platform/widgets/TextField.h"

#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RichText.h"

namespace vt {

namespace {

// Steps back over continuation bytes to the start of the character before `at`: in "aé" (bytes 61
// C3 A9) offset 3 passes 2 and stops at 1.
std::size_t Prev(const std::string& s, std::size_t at) {
  if (at == 0) return 0;
  do --at;
  while (at > 0 && !IsUtf8Lead(s[at]));
  return at;
}

std::size_t Next(const std::string& s, std::size_t at) {
  if (at >= s.size()) return s.size();
  do ++at;
  while (at < s.size() && !IsUtf8Lead(s[at]));
  return at;
}

}  // namespace

void TextField::SetValue(std::string v) {
  value_ = std::move(v);
  caret_ = value_.size();
  scroll_ = 0;
  Show();
}

void TextField::Edit() {
  Apply(Input::textTyped(), Input::GetKeyDown("left"), Input::GetKeyDown("right"),
        Input::GetKeyDown("home"), Input::GetKeyDown("end"), Input::GetKeyDown("delete"));
}

// Typed text is applied first, then Delete, then the caret keys, so a key acts on the value as the
// typing left it.
void TextField::Apply(const std::string& typed, bool left, bool right, bool home, bool end,
                      bool del) {
  bool changed = false;
  for (char c : typed) {
    if (c == '\b') {
      const std::size_t from = Prev(value_, caret_);
      value_.erase(from, caret_ - from);
      caret_ = from;
    } else if (c == '\n' || c == '\r') {
      if (onSubmit) onSubmit();  // may clear the field
    } else if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80)) {
      // A multi-byte character arrives byte by byte, so the caret can stand inside it between
      // passes; Show is called after the loop, when the character is whole.
      value_.insert(caret_, 1, c);
      ++caret_;
    } else {
      continue;
    }
    changed = true;
  }
  if (del && caret_ < value_.size()) value_.erase(caret_, Next(value_, caret_) - caret_);
  if (left) caret_ = Prev(value_, caret_);
  if (right) caret_ = Next(value_, caret_);
  if (home) caret_ = 0;
  if (end) caret_ = value_.size();
  if (changed || del || left || right || home || end) Show();
}

void TextField::Show() {
  if (!label) return;
  if (value_.empty()) {
    scroll_ = 0;
    label->SetText(placeholder);
    label->color = placeholderColor;
    return;
  }
  label->color = textColor;
  const RectLayout* box =
      label->gameObject ? label->gameObject->GetComponent<RectLayout>() : nullptr;
  const float width = box ? box->size().x : 0.f;
  const bool atEnd = caret_ == value_.size();
  // The text from `from` to `to` with the caret, "…" on a side where text is hidden.
  auto compose = [&](std::size_t from, std::size_t to) {
    std::string s = from > 0 ? kEllipsis : "";
    s += value_.substr(from, caret_ - from);
    s += atEnd ? "_" : "|";
    s += value_.substr(caret_, to - caret_);
    if (to < value_.size()) s += kEllipsis;
    return s;
  };
  auto fits = [&](const std::string& s) {
    // Measuring needs the text in the label, so each probe overwrites it; the last SetText in Show
    // puts the chosen text back.
    label->SetText(s);
    // Without a box, or with one of no width, everything counts as fitting and nothing is cut.
    return width <= 0.f || label->preferredWidth() <= width;
  };
  if (scroll_ > caret_) scroll_ = caret_;
  // Left edge: the caret in view, the hidden part as small as the width allows.
  while (scroll_ < caret_ && !fits(compose(scroll_, caret_))) scroll_ = Next(value_, scroll_);
  while (scroll_ > 0 && fits(compose(Prev(value_, scroll_), caret_)))
    scroll_ = Prev(value_, scroll_);
  // Right edge: as much after the caret as still fits.
  std::size_t to = caret_;
  while (to < value_.size() && fits(compose(scroll_, Next(value_, to)))) to = Next(value_, to);
  label->SetText(compose(scroll_, to));
}

}  // namespace vt
