/*
 * Keeps a pool of row objects matched to the rows near a ScrollList's viewport. SetRowCount and
 * Refill leave the list dirty, and Apply does the work: it sizes the content, finds the wanted
 * range of rows, keeps slots whose key is still in it and gives free or newly made objects to the
 * rest. ScrollTo moves the viewport and then calls Apply. Slots are not removed, so the pool stays
 * as large as the largest range has needed.
 */
#include "platform/widgets/RecycledList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollList.h"
#include "platform/widgets/UiTree.h"

namespace vt {

namespace {
std::vector<RecycledList*>& Registry() {
  static std::vector<RecycledList*> r;
  return r;
}
}  // namespace

RecycledList::RecycledList() { Registry().push_back(this); }

RecycledList::~RecycledList() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<RecycledList*>& RecycledList::All() { return Registry(); }

void RecycledList::SetRowCount(int rows) {
  rows_ = std::max(0, rows);
  dirty_ = true;
}

void RecycledList::Refill() {
  // Without a key a slot cannot be matched in Apply, so it is handed out as free and `fill` runs
  // again even for the same item.
  for (Slot& s : slots_) s.key = -1;
  dirty_ = true;
}

float RecycledList::ContentHeight() const {
  float h = paddingTop + paddingBottom;
  // Spacing lies only between rows: 3 rows of 100 with spacing 10 and padding 5 at each end give
  // 330.
  if (rows_ > 0)
    h += static_cast<float>(rows_) * rowHeight + static_cast<float>(rows_ - 1) * spacing;
  return h;
}

ScrollList* RecycledList::Viewport() const {
  GameObject* p = gameObject ? gameObject->parent() : nullptr;
  return p ? p->GetComponent<ScrollList>() : nullptr;
}

bool RecycledList::ViewHeight(float& out) const {
  ScrollList* list = Viewport();
  UiGeometry g;
  if (!list || !UiTree::Resolve(list->gameObject, g)) return false;
  out = g.rect.height();
  return true;
}

GameObject* RecycledList::ObjectOf(int key) const {
  // Free slots hold -1, so a negative key must not reach the comparison.
  if (key < 0) return nullptr;
  for (const Slot& s : slots_)
    if (s.key == key) return s.object;
  return nullptr;
}

void RecycledList::Place(Slot& s, int row) {
  s.row = row;
  RectLayout* rl = s.object->GetComponent<RectLayout>();
  if (!rl) return;
  rl->anchorMin = rl->anchorMax = Vec2(0.5f, 1.f);
  const float h = rl->sizeDelta.y * s.object->transform.localScale.y;
  // Offsets run upwards from the parent's top, so rows are negative. With RowTop 225, pivot 0.5
  // and h 100 the pivot goes to -275, putting the top edge at -225.
  rl->SetAnchoredPosition(Vec2(0.f, -(RowTop(row) + (1.f - rl->pivot.y) * h)));
}

void RecycledList::Apply() {
  if (!gameObject || !keyOf) return;
  RectLayout* own = gameObject->GetComponent<RectLayout>();
  ScrollList* list = Viewport();
  float view = 0.f;
  if (!own || !list || !ViewHeight(view)) return;
  own->sizeDelta.y = ContentHeight();
  // A shorter list than before may leave the position past its new end.
  float pos = list->scrollPosition();
  if (pos > list->maxScroll() || pos < 0.f) {
    list->SetScrollPosition(pos);
    pos = list->scrollPosition();
  }
  const float pitch = rowHeight + spacing;
  int first = 0, last = -1;
  if (rows_ > 0 && pitch > 0.f) {
    // Example: pos 500, view 400, pitch 100, no padding and margin 2 give rows 3 to 11 before
    // clamping.
    first = static_cast<int>(std::floor((pos - paddingTop) / pitch)) - margin;
    last = static_cast<int>(std::floor((pos + view - paddingTop) / pitch)) + margin;
    first = std::clamp(first, 0, rows_ - 1);
    last = std::clamp(last, first, rows_ - 1);
  }
  if (!dirty_ && first == lastFirst_ && last == lastLast_ && view == lastView_ && pos == lastPos_)
    return;
  // Cleared before the callbacks run, so a SetRowCount made inside one still causes another pass.
  dirty_ = false;
  lastFirst_ = first;
  lastLast_ = last;
  lastView_ = view;
  lastPos_ = pos;

  // Keys wanted now, by row; objects keep an item that is still wanted, the rest are free.
  const int count = last - first + 1;
  std::vector<int> wanted(static_cast<std::size_t>(std::max(count, 0)));
  for (int r = first; r <= last; ++r) wanted[static_cast<std::size_t>(r - first)] = keyOf(r);
  std::vector<bool> placed(wanted.size(), false);
  for (Slot& s : slots_) {
    if (s.key < 0) continue;
    auto it = std::find(wanted.begin(), wanted.end(), s.key);
    const std::size_t i = static_cast<std::size_t>(it - wanted.begin());
    // The search returns the first row with this key, so a second slot holding the same key is
    // freed here and can be refilled below.
    if (it == wanted.end() || placed[i]) {
      s.key = -1;
      s.row = -1;
      s.object->SetActive(false);
      continue;
    }
    placed[i] = true;
    Place(s, first + static_cast<int>(i));
  }
  std::size_t freeAt = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A negative key from keyOf leaves its row without an object.
    if (placed[i] || wanted[i] < 0) continue;
    while (freeAt < slots_.size() && slots_[freeAt].key >= 0) ++freeAt;
    if (freeAt == slots_.size()) {
      GameObject* obj = make ? make(gameObject) : nullptr;
      if (!obj) return;  // the owner logs why; the rows below stay empty
      slots_.push_back({obj, -1, -1});
    }
    // Taken after push_back, which may move the slots in memory.
    Slot& s = slots_[freeAt];
    s.key = wanted[i];
    s.object->SetActive(true);
    Place(s, first + static_cast<int>(i));
    if (fill) fill(s.object, s.key);
  }
}

bool RecycledList::ScrollTo(int row) {
  if (row < 0 || row >= rows_) return false;
  ScrollList* list = Viewport();
  float view = 0.f;
  if (!list || !ViewHeight(view)) return false;
  // The row count may have changed since the last Apply, and the new position is clamped against
  // this height.
  if (RectLayout* own = gameObject->GetComponent<RectLayout>()) own->sizeDelta.y = ContentHeight();
  const float top = RowTop(row), bottom = top + rowHeight;
  float pos = list->scrollPosition();
  // Example: at pos 0 with view 400, a row from 500 to 600 scrolls to 200.
  if (top < pos || rowHeight > view)
    pos = top;
  else if (bottom > pos + view)
    pos = bottom - view;
  // Leftover momentum would carry the list away from the row.
  list->velocity = 0.f;
  list->SetScrollPosition(pos);
  Apply();
  return true;
}

}  // namespace vt
