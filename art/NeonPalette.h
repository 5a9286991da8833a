// NeonPalette: the game's colours, shared by the sprite generators, the car model and the
// scene builders so that every screen keeps one look: dark navy grounds, cyan, magenta and
// yellow accents, red for danger.
#pragma once

#include "platform/engine/Math.h"

namespace vt::NeonPalette {

inline constexpr Color Night = Color::RGB(0x05071A);      // deepest background, fog
inline constexpr Color Navy = Color::RGB(0x0B1033);       // panels, tube body
inline constexpr Color NavyLight = Color::RGB(0x1A2260);  // raised panels, empty bars
inline constexpr Color Cyan = Color::RGB(0x19F0FF);
inline constexpr Color Blue = Color::RGB(0x2E6BFF);
inline constexpr Color Magenta = Color::RGB(0xFF2BD6);
inline constexpr Color Purple = Color::RGB(0x905CBA);  // artist lines
inline constexpr Color Violet = Color::RGB(0x7B3CFF);
inline constexpr Color Yellow = Color::RGB(0xFFE14D);
inline constexpr Color Orange = Color::RGB(0xFF8A1F);
inline constexpr Color Red = Color::RGB(0xFF1F45);  // obstacles
inline constexpr Color Green = Color::RGB(0x3DFFA2);
inline constexpr Color White = Color::RGB(0xFFFFFF);
inline constexpr Color Grey = Color::RGB(0x8088B0);

}  // namespace vt::NeonPalette
