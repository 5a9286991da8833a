// FramePhases: the order of one frame, in one place. Engine::Step does its own work (time,
// posted actions, Start/Update, routines, delayed calls, LateUpdate, destruction, the scene
// switch) and, at five fixed points, runs the systems it owns:
//
//   1  Poll      window events, then input, then the interface, then the network   (systems)
//   2            time advances: Time::unscaledDeltaTime, deltaTime, time, frameCount
//   3            actions posted to the main loop, in posting order
//   4  Triggers  contacts that began since the last frame; enter handlers             (systems)
//   5            Start, then Update, of every active component, in creation order
//   6            routines whose wait is over, then delayed calls that are due
//   7  Tweens    the ad network's clock, then the tweens                             (systems)
//   8            LateUpdate, deferred destruction, the scene switch
//      Clock     clocks that move with the frame just played: the audio clock        (systems)
//      Present   last: the renderer draws and shows the frame, then the frame log    (systems)
//
// A frame longer than Engine::fixedStep runs 1 to Clock once for each of its substeps, each with
// its share of the frame's time, and Present once, after the last.
//
// Every system is added under one Slot; the slots below are listed in running order, so a
// phase's slots follow one another, and systems of one slot run in the order they were added.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

enum class Phase : std::uint8_t { Poll, Triggers, Tweens, Clock, Present };

enum class Slot : std::uint8_t {
  // Poll. The window queues its events before Input applies them; the interface reads the
  // pointer Input applied; HTTP transfers move after that (their callbacks run here).
  Window,
  Input,
  Interface,
  Network,
  // Triggers.
  Physics,
  // Tweens. The ad network's clock goes first, so that a tween one of its callbacks starts takes
  // its first step in the same frame.
  AdNetwork,
  Tweens,
  // Clock. After the scene switch, so a sound started anywhere in a frame (click, Update,
  // routine, tween callback, scene builder) has moved by exactly one frame at the next Update.
  Audio,
  // Present. The frame log stamps a frame once its picture is out.
  Renderer,
  FrameLog,
};

struct SlotInfo {
  Slot slot;
  Phase phase;
  const char* name;
};

// The table the engine runs by, indexed by Slot.
inline constexpr SlotInfo kFrameSlots[] = {
    {Slot::Window, Phase::Poll, "window"},        {Slot::Input, Phase::Poll, "input"},
    {Slot::Interface, Phase::Poll, "interface"},  {Slot::Network, Phase::Poll, "network"},
    {Slot::Physics, Phase::Triggers, "physics"},  {Slot::AdNetwork, Phase::Tweens, "ad network"},
    {Slot::Tweens, Phase::Tweens, "tweens"},      {Slot::Audio, Phase::Clock, "audio clock"},
    {Slot::Renderer, Phase::Present, "renderer"}, {Slot::FrameLog, Phase::Present, "frame log"},
};
inline constexpr std::size_t kSlotCount = sizeof(kFrameSlots) / sizeof(kFrameSlots[0]);

constexpr Phase PhaseOf(Slot s) { return kFrameSlots[static_cast<std::size_t>(s)].phase; }
constexpr const char* NameOf(Slot s) { return kFrameSlots[static_cast<std::size_t>(s)].name; }

namespace detail {
constexpr bool SlotTableInOrder() {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (static_cast<std::size_t>(kFrameSlots[i].slot) != i) return false;
    if (i > 0 && kFrameSlots[i].phase < kFrameSlots[i - 1].phase) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::SlotTableInOrder(),
              "kFrameSlots is indexed by Slot and its phases run in frame order");

}  // namespace vt
