// What the X server shows in the window of the current GL context (Xlib's own read-back, so past
// whatever the game's renderer believes it presented). Its own file: Xlib's macros clash with
// GoogleTest's names.
#pragma once

#include <cstdint>
#include <vector>

// Has the X server keep every pixel of the current GL window even where other windows cover it
// (tests running side by side open windows on the same display); false when it cannot.
bool KeepWholeXWindow();
// RGBA, top row first, and the window's size; empty when the window cannot be read (not an X11
// window, or not mapped yet).
std::vector<std::uint8_t> ReadXScreen(int& width, int& height);
