// ScrollList: a vertical scrolling viewport. Its rectangle is the visible window (and clips what
// is drawn and hit inside it); `content` is a child whose top starts at the viewport's top and
// whose local y is the scroll position, 0 at the top and growing as the list moves up. Dragging
// moves it with the pointer; on release it keeps a little momentum that decays. A drag of more
// than UiSystem::dragThreshold pixels cancels the press of a button inside the list.
// Content is usually sized by a VerticalLayout. Give the viewport a graphic (a transparent Image
// will do) so that drags starting between rows still land on the list. Needs: RectLayout.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace vt {

class RectLayout;

class ScrollList : public Component {
 public:
  RectLayout* content = nullptr;
  bool clip = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the speed kept after one second
  float velocity = 0.f;             // canvas units per second, positive moves the content up

  ScrollList();
  ~ScrollList() override;

  float scrollPosition() const;
  // Sets the position clamped to [0, maxScroll()].
  void SetScrollPosition(float y);
  // Content height beyond the viewport (0 when everything fits).
  float maxScroll() const;
  // Moves the content so that `child` (a descendant of content) is fully visible, if it can.
  void ScrollIntoView(const class GameObject* child);
  bool isDragging() const { return dragging_; }

  static const std::vector<ScrollList*>& All();

 private:
  friend class UiSystem;
  bool dragging_ = false;
};

}  // namespace vt
