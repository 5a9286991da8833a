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
  // Key names are lower-case without spaces: "q", "e", "escape", "space", "return", "left",
  // "right", "pageup", "pagedown", "f11"; a key pressed with Alt held is "alt+" and its name.
  static bool GetKeyDown(const std::string& key) { return keysDown_.count(key) > 0; }
  // Held this frame (pressed earlier or now and not yet released).
  static bool GetKey(const std::string& key) { return keysHeld_.count(key) > 0; }
  // Mouse wheel notches this frame; positive scrolls towards the top of a list (wheel up).
  static float wheelDelta() { return wheel_; }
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
  // A tap: pressed this frame, released at the next.
  static void QueueKey(const std::string& key);
  // A key going down and staying held until its QueueKeyUp (a window's key events).
  static void QueueKeyDown(const std::string& key);
  static void QueueKeyUp(const std::string& key);
  static void QueueWheel(float notches);
  static void QueueFocus(bool gained);
  static void QueueDrop(const std::string& path);
  static void QueueText(const std::string& utf8);

  // Clears all state (tests, scene teardown).
  static void Reset();

  // EngineSystem (slot Input): turns the queued events into this frame's state.
  void Step() override;

 private:
  // The text-field edits a key stands for (backspace, return), queued after the key.
  static void QueueEditText(const std::string& key);
  struct Event {
    enum Kind { Down, Move, Up, Key, KeyHold, KeyUp, Wheel, Focus, Drop, Text } kind;
    Vec2 pos{0.f};
    std::string key;
    bool gained = false;
    float amount = 0.f;
  };
  static inline std::vector<Event> queue_;
  static inline bool pressed_ = false, held_ = false, released_ = false;
  static inline Vec2 position_{0.f};
  static inline std::set<std::string> keysDown_;
  static inline std::set<std::string> keysHeld_;
  static inline std::set<std::string> tapped_;  // held only for this frame (QueueKey)
  static inline float wheel_ = 0.f;
  static inline std::vector<bool> focus_;
  static inline std::vector<std::string> dropped_;
  static inline std::string typed_;
};

}  // namespace vt
