#include "platform/Storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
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

// Temporaries are "name.tmp.PID.RANDOM": the process id tells whose it is, the random part
// makes the name one that no one can plant a link at beforehand.
std::string TemporaryName(const std::string& path) {
  std::random_device random;  // the system's own source, not a sequence one could work out
  const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(bits));
  return path + std::string(kTemporary) + std::to_string(::getpid()) + "." + suffix;
}

// The run that wrote "name.tmp.PID[.RANDOM]" is gone (or is this one, from before a restart).
bool LeftBehind(const std::string& file) {
  const auto at = file.rfind(kTemporary);
  if (at == std::string::npos) return false;
  std::string digits = file.substr(at + kTemporary.size());
  if (const auto dot = digits.find('.'); dot != std::string::npos) digits.resize(dot);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long pid = std::strtol(digits.c_str(), nullptr, 10);
  if (pid <= 0) return false;
  return pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

// What lies under a name when it is not a plain file, in the words of a log line.
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

// Makes the folder and its missing parents, each the player's alone whatever the umask; the
// folders that were there are left as they are.
bool MakeFolders(const fs::path& folder, std::string& why) {
  fs::path made;
  for (const auto& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) == 0) {
      ::chmod(made.c_str(), 0700);
      continue;
    }
    // Not made: fine when a folder is there already (some systems say so with another error
    // than EEXIST, for "/" say).
    const std::string error = SystemError();
    struct stat seen {};
    if (::stat(made.c_str(), &seen) != 0) {
      why = error;
      return false;
    }
    if (!S_ISDIR(seen.st_mode)) {
      why = made.string() + " is not a folder";
      return false;
    }
  }
  return true;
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

std::optional<std::string> MemoryStorage::Read(std::string_view name, std::string&) {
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
  if (!MakeFolders(folder_, why)) {
    why = "cannot make the folder " + folder_ + ": " + why;
    return false;
  }
  // Whatever lies under a left-behind temporary's name goes: a file, or a link (never what
  // the link names). A folder of that name is no temporary of the game's.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string file = entry.path().filename().string();
    if (entry.symlink_status(error).type() != fs::file_type::directory && LeftBehind(file))
      ::unlink(entry.path().c_str());
  }
  return true;
}

std::string FolderStorage::PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

std::optional<std::string> FolderStorage::Read(std::string_view name, std::string& why) {
  if (!IsDocumentName(name)) return std::nullopt;
  const std::string path = PathOf(name);
  // Only a plain file is opened: opening a pipe waits for a writer, a device may be anything.
  // The open neither follows a link nor waits, and what it opened is looked at again, so
  // that a file swapped in between is caught too.
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) != 0) return std::nullopt;
  if (!S_ISREG(seen.st_mode)) {
    why = std::string("it is ") + KindOf(seen.st_mode) + ", not a file";
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) why = "it is a link, not a file";
    return std::nullopt;
  }
  if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode)) {
    why = std::string("it is ") + KindOf(seen.st_mode) + ", not a file";
    ::close(fd);
    return std::nullopt;
  }
  std::string text(kMaxBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

bool FolderStorage::Write(std::string_view name, std::string_view bytes, std::string& why) {
  if (!IsDocumentName(name)) {
    why = "not a document name";
    return false;
  }
  const std::string path = PathOf(name);
  // A new file where nothing lies: never through a link planted at the name, never into a
  // pipe or a device; the rare name taken already gives way to another.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = TemporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    why = "cannot write " + temporary + ": " + SystemError();
    return false;
  }
  ::fchmod(fd, 0600);  // a umask that takes the player's own bits away would leave it unreadable
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const std::string writeError = written ? "" : SystemError();
  const bool closed = ::close(fd) == 0;
  bool renamed = written && closed && ::rename(temporary.c_str(), path.c_str()) == 0;
  // Only a folder stands in a rename's way: it is no document, and goes aside like a bad one.
  if (written && closed && !renamed && errno == EISDIR &&
      ::rename(path.c_str(), (path + ".bad").c_str()) == 0) {
    why = "it is a folder, not a file";
    renamed = ::rename(temporary.c_str(), path.c_str()) == 0;
  }
  if (!renamed) {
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
