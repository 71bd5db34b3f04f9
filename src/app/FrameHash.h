#pragma once
// What a frame shows, folded into one number: the window sleeps and the page skips drawing
// while it stays the same.
#include <cstdint>

#include "platform/Draw.h"

// Every item's kind, place, depth, colour, sprite and text, the camera, the background and
// the screen's size in pixels.
std::uint64_t FrameHash(const engine::DrawList& list, int width, int height);
