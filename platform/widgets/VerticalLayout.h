// VerticalLayout: stacks the active children of its object from the top down, with padding and
// spacing, each aligned left, centred or right, and (with fitHeight) sets its own height to what
// the children need, so a scroll list's content grows with its rows and hidden rows close up.
// The object should be anchored at its parent's top (anchorMin.y == anchorMax.y == 1).
// UiSystem applies every layout once per frame before input and drawing. Needs: RectLayout.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/widgets/TextLayout.h"

namespace vt {

class VerticalLayout : public Component {
 public:
  float spacing = 0.f;
  float paddingTop = 0.f;
  float paddingBottom = 0.f;
  TextAlign childAlignment = TextAlign::Center;
  bool fitHeight = true;

  VerticalLayout();
  ~VerticalLayout() override;

  void Apply();
  static const std::vector<VerticalLayout*>& All();
};

}  // namespace vt
