#pragma once
// Reading and writing the files the command line names, with errors that say why.
#include <cstddef>
#include <string>
#include <string_view>

// Reads a regular file or a stream of at most `limit` bytes. On failure `why` is the reason
// ("is a directory", "larger than 1 MiB", or the system's message).
bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& text, std::string& why);

// Writes `bytes` as the whole file; on failure `why` is the system's message ("No space left
// on device"), whether opening, writing or closing failed.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why);
