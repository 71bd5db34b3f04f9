/*
 * Reads and writes whole files through C stdio in binary mode, so bytes pass unchanged, and turns
 * each failure into a short reason for the caller. The reader is bounded and the writer counts a
 * failed flush or close as a failed write.
 */
#include "app/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// 1048576 gives "1 MiB", while 1000 gives "1000 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& text, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    why = "is a directory";
    return false;
  }
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  // Read one byte past the limit, so an endless stream stops there too.
  text.clear();
  char buffer[64 * 1024];
  while (text.size() <= limit) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - text.size());
    const std::size_t got = std::fread(buffer, 1, want, file.get());
    text.append(buffer, got);
    // A short read means end of file or an error; ferror below tells which.
    if (got < want) break;
  }
  if (std::ferror(file.get())) {
    why = std::strerror(errno);
    return false;
  }
  if (text.size() > limit) {
    why = "larger than " + SizeText(limit);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  // Saved before fclose, which may overwrite errno. A close error counts only if the write had
  // succeeded, so the first cause is reported, with EIO when errno was left at zero.
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) why = std::strerror(error ? error : EIO);
  return ok;
}
