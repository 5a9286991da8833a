#include "platform/input/Input.h"

namespace vt {

void Input::QueuePointerDown(Vec2 px) { queue_.push_back({Event::Down, px, {}, false}); }
void Input::QueuePointerMove(Vec2 px) { queue_.push_back({Event::Move, px, {}, false}); }
void Input::QueuePointerUp() { queue_.push_back({Event::Up, position_, {}, false}); }
void Input::QueueKey(const std::string& key) {
  queue_.push_back({Event::Key, {}, key, false});
  QueueEditText(key);
}
void Input::QueueKeyDown(const std::string& key) {
  queue_.push_back({Event::KeyHold, {}, key, false});
  QueueEditText(key);
}
void Input::QueueKeyUp(const std::string& key) { queue_.push_back({Event::KeyUp, {}, key, false}); }
void Input::QueueEditText(const std::string& key) {
  // Text fields need the edits in the order they were typed, keys and characters mixed.
  if (key == "backspace") queue_.push_back({Event::Text, {}, "\b", false});
  if (key == "return" || key == "keypad enter") queue_.push_back({Event::Text, {}, "\n", false});
}
void Input::QueueWheel(float notches) {
  Event e{Event::Wheel, {}, {}, false};
  e.amount = notches;
  queue_.push_back(e);
}
void Input::QueueFocus(bool gained) { queue_.push_back({Event::Focus, {}, {}, gained}); }
void Input::QueueDrop(const std::string& path) { queue_.push_back({Event::Drop, {}, path, false}); }
void Input::QueueText(const std::string& utf8) { queue_.push_back({Event::Text, {}, utf8, false}); }

void Input::Reset() {
  queue_.clear();
  pressed_ = held_ = released_ = false;
  position_ = Vec2(0.f);
  keysDown_.clear();
  keysHeld_.clear();
  tapped_.clear();
  wheel_ = 0.f;
  focus_.clear();
  dropped_.clear();
  typed_.clear();
}

void Input::Step() {
  pressed_ = released_ = false;
  // A tap holds its key for exactly the frame it was pressed in.
  for (const std::string& k : tapped_) keysHeld_.erase(k);
  tapped_.clear();
  keysDown_.clear();
  wheel_ = 0.f;
  focus_.clear();
  dropped_.clear();
  typed_.clear();
  // A press and a release queued for the same frame: the press shows now and the release is
  // kept for the next frame, so no component misses either edge.
  std::vector<Event> later;
  bool sawEdge = false;
  for (auto& e : queue_) {
    if (sawEdge && (e.kind == Event::Down || e.kind == Event::Up || e.kind == Event::Move)) {
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case Event::Down:
        position_ = e.pos;
        if (!held_) {
          pressed_ = held_ = true;
          sawEdge = true;
        }
        break;
      case Event::Move:
        position_ = e.pos;
        break;
      case Event::Up:
        if (held_) {
          held_ = false;
          released_ = true;
          sawEdge = true;
        }
        break;
      case Event::Key:
        keysDown_.insert(e.key);
        if (keysHeld_.insert(e.key).second) tapped_.insert(e.key);
        break;
      case Event::KeyHold:
        if (keysHeld_.insert(e.key).second) keysDown_.insert(e.key);
        tapped_.erase(e.key);
        break;
      case Event::KeyUp:
        // A release in the frame of its own press waits a frame, so the key is seen held once.
        if (keysDown_.count(e.key))
          later.push_back(e);
        else
          keysHeld_.erase(e.key);
        break;
      case Event::Wheel:
        wheel_ += e.amount;
        break;
      case Event::Focus:
        focus_.push_back(e.gained);
        break;
      case Event::Drop:
        dropped_.push_back(e.key);
        break;
      case Event::Text:
        typed_ += e.key;
        break;
    }
  }
  queue_.swap(later);
}

}  // namespace vt
