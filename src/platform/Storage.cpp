/*
 * Keeps named documents, either in memory or as files in one folder, behind the same calls. A
 * folder write goes to a temporary file that is flushed and then renamed over the document, so a
 * reader finds the old text or the new one, not a mixture. Open comes first: it makes the folder
 * and clears temporaries left by runs that have ended. Names are checked before they become part
 * of a path.
 */
#include "platform/Storage.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Write builds temporary names with this mark and LeftBehind recognises them by it, so the two
// must agree.
constexpr std::string_view kTemporary = ".tmp.";

// Call it right after the failing call, before another one changes errno.
std::string SystemError() { return std::strerror(errno); }

// Writes all of `bytes` to `fd`, through short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes) {
  // Each pass drops what was taken: if 4 of 10 bytes are written, the next call gets the other 6.
  // An interrupted call wrote nothing and is repeated; a result of 0 counts as failure, so the
  // loop cannot spin.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A rename is kept by the disk only once the folder itself is flushed.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // Flushing the folder is best effort: the rename or removal has already happened, so a failure
  // is not reported.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The run that wrote "name.tmp.PID" is gone (or is this one, from before a restart).
bool LeftBehind(const std::string& file) {
  // The last mark counts: "save.tmp.123" gives "123", while "save.tmp.old" is not all digits and
  // is left alone.
  const auto at = file.rfind(kTemporary);
  if (at == std::string::npos) return false;
  const std::string digits = file.substr(at + kTemporary.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long pid = std::strtol(digits.c_str(), nullptr, 10);
  if (pid <= 0) return false;
  // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH means it is gone;
  // a refusal for lack of permission means it is running, so its file stays.
  return pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

}  // namespace

// Accepts 1 to 64 plain ASCII characters. With no slash, no leading dot and no "..", a name stays
// a single visible file inside the folder.
bool IsDocumentName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return name.find("..") == std::string_view::npos;
}

std::optional<std::string> MemoryStorage::Read(std::string_view name) {
  const auto found = documents.find(name);
  if (found == documents.end()) return std::nullopt;
  return found->second;
}

// Applies the same name rule as the folder, so a name that would fail on disk fails here too.
bool MemoryStorage::Write(std::string_view name, std::string_view bytes, std::string& why) {
  if (!IsDocumentName(name)) {
    why = "not a document name";
    return false;
  }
  documents.insert_or_assign(std::string(name), std::string(bytes));
  return true;
}

void MemoryStorage::Remove(std::string_view name) {
  const auto found = documents.find(name);
  if (found != documents.end()) documents.erase(found);
}

// A document that is not there counts as done. An earlier ".bad" copy is replaced.
bool MemoryStorage::SetAside(std::string_view name, std::string&) {
  const auto found = documents.find(name);
  if (found == documents.end()) return true;
  documents.insert_or_assign(std::string(name) + ".bad", found->second);
  documents.erase(documents.find(name));
  return true;
}

FolderStorage::FolderStorage(std::string folder) : folder_(std::move(folder)) {}

bool FolderStorage::Open(std::string& why) {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_, error)) {
    why = "cannot make the folder " + folder_ + ": " + (error ? error.message() : "it is not a folder");
    return false;
  }
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string file = entry.path().filename().string();
    // Errors are passed over here: a leftover that cannot be removed does not keep the storage
    // from opening.
    if (entry.is_regular_file(error) && LeftBehind(file)) fs::remove(entry.path(), error);
  }
  return true;
}

std::string FolderStorage::PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

std::optional<std::string> FolderStorage::Read(std::string_view name) {
  if (!IsDocumentName(name)) return std::nullopt;
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  // One byte over the limit is asked for, so a document of exactly kMaxBytes can be told from a
  // longer one, which comes back cut at kMaxBytes + 1.
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool FolderStorage::Write(std::string_view name, std::string_view bytes, std::string& why) {
  if (!IsDocumentName(name)) {
    why = "not a document name";
    return false;
  }
  const std::string path = PathOf(name);
  // In the same folder, because a rename replaces a file in one step only within a file system.
  // The process number keeps two running games off each other's temporary.
  const std::string temporary = path + std::string(kTemporary) + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot write " + temporary + ": " + SystemError();
    return false;
  }
  // The bytes are flushed before the rename; otherwise a power cut could leave the new name on the
  // disk without its contents.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved now, since the close below may change errno.
  const std::string writeError = written ? "" : SystemError();
  // Closed even after a failed write, so the descriptor is not leaked.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // If the writing went well, errno comes from the close or the rename that failed just above.
    why = "cannot write " + path + ": " + (written ? SystemError() : writeError);
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder_);
  return true;
}

void FolderStorage::Remove(std::string_view name) {
  if (!IsDocumentName(name)) return;
  if (::unlink(PathOf(name).c_str()) == 0) SyncFolder(folder_);
}

// A missing document counts as done, and a rename replaces an earlier ".bad". If the rename fails,
// the document is deleted instead and the result is false; `why` is filled first because the
// deletion can change errno.
bool FolderStorage::SetAside(std::string_view name, std::string& why) {
  if (!IsDocumentName(name)) return true;
  const std::string path = PathOf(name);
  if (::rename(path.c_str(), (path + ".bad").c_str()) != 0 && errno != ENOENT) {
    why = "cannot rename " + path + ": " + SystemError();
    ::unlink(path.c_str());
    return false;
  }
  SyncFolder(folder_);
  return true;
}

// For the app "cards", XDG_DATA_HOME "/data" gives "/data/cards"; without it, HOME "/home/me"
// gives "/home/me/.local/share/cards". The folder is only named here; Open makes it.
std::string FolderStorage::UserDataFolder(std::string_view app) {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An XDG folder must be absolute; a relative one is to be ignored.
  if (data && data[0] == '/') return std::string(data) + "/" + std::string(app);
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/" + std::string(app);
  return "";
}

}  // namespace engine
