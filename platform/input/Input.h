// Pointer and key input for one frame. The pointer is the first touch or the left mouse button:
// pressed this frame, held, released this frame, and its position in screen pixels with the
// origin at the bottom-left corner (y up, the camera's and the interface's convention).
// Sources (the SDL window, the automation script, the autoplay bot) queue raw events; the engine
// applies them at the start of each frame, so every component sees the same state all frame.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace vt {

class Input : public EngineSystem {
 public:
  // Pointer state for the current frame.
  static bool GetMouseButtonDown(int button = 0) { return button == 0 && pressed_; }
  static bool GetMouseButton(int button = 0) { return button == 0 && held_; }
  static bool GetMouseButtonUp(int button = 0) { return button == 0 && released_; }
  static Vec2 mousePosition() { return position_; }
  // Key names are lower-case: "q", "e", "escape", "space", "return", "left", "right".
  static bool GetKeyDown(const std::string& key) { return keysDown_.count(key) > 0; }
  // Focus changes seen this frame (true = gained); empty when none.
  static const std::vector<bool>& focusChanges() { return focus_; }
  // Files dropped on the window this frame (paths as given); empty when none.
  static const std::vector<std::string>& droppedFiles() { return dropped_; }
  // Text typed this frame (UTF-8, after the keyboard layout), in typing order, with backspace as
  // '\b' and return as '\n'; empty when none.
  static const std::string& textTyped() { return typed_; }

  // Raw events from a source; applied at the next frame's start, in order.
  static void QueuePointerDown(Vec2 px);
  static void QueuePointerMove(Vec2 px);
  static void QueuePointerUp();
  static void QueueKey(const std::string& key);
  static void QueueFocus(bool gained);
  static void QueueDrop(const std::string& path);
  static void QueueText(const std::string& utf8);

  // Clears all state (tests, scene teardown).
  static void Reset();

  // EngineSystem (slot Input): turns the queued events into this frame's state.
  void Step() override;

 private:
  struct Event {
    enum Kind { Down, Move, Up, Key, Focus, Drop, Text } kind;
    Vec2 pos{0.f};
    std::string key;
    bool gained = false;
  };
  static inline std::vector<Event> queue_;
  static inline bool pressed_ = false, held_ = false, released_ = false;
  static inline Vec2 position_{0.f};
  static inline std::set<std::string> keysDown_;
  static inline std::vector<bool> focus_;
  static inline std::vector<std::string> dropped_;
  static inline std::string typed_;
};

}  // namespace vt
