#pragma once
// A whole file read in one go. The game's own data (the scenes, the sprite sets' lists) is
// read once at a start, and a stream read a character at a time is a noticeable part of a
// slow phone's start.
#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nothing when it cannot be opened or read to its end.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace engine
