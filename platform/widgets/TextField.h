// TextField: a one-line text entry shown in a Label. It keeps the typed value and a caret in it:
// typed text goes in at the caret, Backspace takes the character before it and Delete the one
// after, Left and Right move it by a character, Home and End to either end, Return submits. The
// label shows the value with the caret ("_" at the end, "|" inside) and scrolls it sideways so
// the caret always stays in view: a value wider than the label's box is cut at the side away from
// the caret, with "…" where text is hidden. An empty field shows its placeholder instead.
// Needs: Label, Input (typed text and keys). Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

class Label;

class TextField : public Component {
 public:
  Label* label = nullptr;  // where the field is drawn; its box is the visible width
  std::string placeholder;
  Color placeholderColor{0.55f, 0.5f, 0.7f, 1.f};
  Color textColor{1.f, 1.f, 1.f, 1.f};
  // Return was typed: called at that point of the typed text (what follows it is typed after).
  std::function<void()> onSubmit;

  const std::string& value() const { return value_; }
  std::size_t caret() const { return caret_; }  // byte offset in value(), at a character start
  void SetValue(std::string v);                 // the caret goes to the end
  void Clear() { SetValue({}); }

  // Applies this frame's typed text and editing keys (Input).
  void Edit();
  // The same with the text and keys given (typed text as Input gives it: '\b' backspace,
  // '\n' or '\r' return); for tests and for callers that read input themselves.
  void Apply(const std::string& typed, bool left, bool right, bool home, bool end, bool del);
  // Writes the label: the visible part of the value and the caret, or the placeholder.
  void Show();

 private:
  std::string value_;
  std::size_t caret_ = 0;
  std::size_t scroll_ = 0;  // byte offset of the first character shown
};

}  // namespace vt
