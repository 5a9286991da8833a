// RecycledList: the content of a ScrollList whose rows all have one height and are made only while
// they are near the viewport. However long the list, only the rows in view plus `margin` rows on
// each side exist as objects; a row that scrolls out gives its object to one that scrolls in.
// The owner says how many rows there are and which item each row shows (a key, stable while the
// item is listed, so an object keeps its item while rows above it come and go), and fills an
// object for an item when it gets one.
//
// It sets its own height for the whole list, so the ScrollList's range is the list's true
// length. UiSystem applies it with the other layouts, once per frame and again before drawing or
// hit testing, so what is drawn always matches the scroll position of that frame.
// Put it on the ScrollList's content object, anchored at the viewport's top. Needs: RectLayout.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace vt {

class GameObject;
class ScrollList;

class RecycledList : public Component {
 public:
  float rowHeight = 100.f;  // canvas units
  float spacing = 0.f;
  float paddingTop = 0.f;
  float paddingBottom = 0.f;
  int margin = 2;  // rows kept built beyond each edge of the viewport

  // A new row object under `parent` (null when none can be made).
  std::function<GameObject*(GameObject* parent)> make;
  // The item shown by a row, 0 <= row < rowCount.
  std::function<int(int row)> keyOf;
  // Fills a row object for an item; called when the object gets the item.
  std::function<void(GameObject* obj, int key)> fill;

  RecycledList();
  ~RecycledList() override;

  // The number of rows; the keys of rows may have changed too (a filter, an insertion): rows
  // are matched again by key at the next Apply.
  void SetRowCount(int rows);
  int rowCount() const { return rows_; }
  // Every row object forgets its item and is filled again (the items' data changed).
  void Refill();

  // Sizes the content and makes sure every row near the viewport has its object.
  void Apply();
  // Scrolls as little as needed for the row to be fully in view (to the top when it is taller
  // than the viewport), then applies. False for a row outside the list.
  bool ScrollTo(int row);
  // Top of the row, in content units from the content's top.
  float RowTop(int row) const {
    return paddingTop + static_cast<float>(row) * (rowHeight + spacing);
  }
  float ContentHeight() const;

  // The object showing an item, or null when the item has none now.
  GameObject* ObjectOf(int key) const;
  // The row objects made so far and the item of each (-1: free, inactive).
  struct Slot {
    GameObject* object = nullptr;
    int key = -1;
    int row = -1;
  };
  const std::vector<Slot>& slots() const { return slots_; }

  static const std::vector<RecycledList*>& All();

 private:
  ScrollList* Viewport() const;
  bool ViewHeight(float& out) const;
  void Place(Slot& s, int row);

  std::vector<Slot> slots_;
  int rows_ = 0;
  bool dirty_ = true;
  float lastPos_ = -1.f, lastView_ = -1.f;
  int lastFirst_ = -1, lastLast_ = -1;
};

}  // namespace vt
