#pragma once
// Where the game keeps its small documents between runs (the game in progress, statistics,
// settings): read one by name, write it whole, set a bad one aside. A backend hands the game
// one (`Platform::storage`), or none, when nothing is kept.
//
// Document names are fixed by the game ("settings.json"): letters, digits, '-', '_' and '.',
// never a path. A name that is not one is refused, so no outside text can reach the disk.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Storage {
 public:
  // A document larger than this is not the game's: Read gives at most one byte more, so the
  // caller can tell it is too big without the whole of it in memory.
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  virtual ~Storage() = default;
  // The document, or none when there is none or it cannot be read. When something else lies
  // under the name (a link, a folder, a pipe, a device), none, and `why` says what it is: the
  // caller sets it aside as it does a bad document.
  virtual std::optional<std::string> Read(std::string_view name, std::string& why) = 0;
  std::optional<std::string> Read(std::string_view name) {
    std::string why;
    return Read(name, why);
  }
  // Replaces the document whole: afterwards it is either the old one or the new one, never a
  // mix, whenever the program stops. False with `why` when it cannot be written. True with
  // `why` when what lay under the name was no document and was set aside (as SetAside does).
  virtual bool Write(std::string_view name, std::string_view bytes, std::string& why) = 0;
  virtual void Remove(std::string_view name) = 0;
  // Renames the document to name + ".bad" (over an earlier one), so it is never read again
  // but stays for a look; false with `why` when that fails (the document is removed then).
  virtual bool SetAside(std::string_view name, std::string& why) = 0;
};

// Letters, digits, '-', '_' and '.', not starting with '.', at most 64 characters.
bool IsDocumentName(std::string_view name);

// The documents in memory: for tests, and for a backend that keeps nothing on disk.
class MemoryStorage : public Storage {
 public:
  using Storage::Read;
  std::optional<std::string> Read(std::string_view name, std::string& why) override;
  bool Write(std::string_view name, std::string_view bytes, std::string& why) override;
  void Remove(std::string_view name) override;
  bool SetAside(std::string_view name, std::string& why) override;

  std::map<std::string, std::string, std::less<>> documents;
};

// The documents as files in one folder. Each write goes to a temporary file in the same
// folder, is flushed to the disk and then renamed over the old file, so a crash or a kill at
// any moment leaves the old document or the new one. Temporary files that a killed run left
// behind are removed when the storage opens.
//
// Other local users may plant things in the folder: the temporary is a new file of a name no
// one can guess, made only where nothing lies; a document is read only when it is a plain file
// (never through a link, never waiting on a pipe or a device). Folders made here are the
// player's alone (0700), and so are the files (0600), whatever the umask.
class FolderStorage : public Storage {
 public:
  explicit FolderStorage(std::string folder);
  // Makes the folder (and its parents) when it is missing; false with `why` when it cannot.
  bool Open(std::string& why);
  const std::string& folder() const { return folder_; }

  using Storage::Read;
  std::optional<std::string> Read(std::string_view name, std::string& why) override;
  bool Write(std::string_view name, std::string_view bytes, std::string& why) override;
  void Remove(std::string_view name) override;
  bool SetAside(std::string_view name, std::string& why) override;

  // The desktop's folder for `app`: $XDG_DATA_HOME/app, else $HOME/.local/share/app; empty
  // when neither is set.
  static std::string UserDataFolder(std::string_view app);

 private:
  std::string PathOf(std::string_view name) const;
  std::string folder_;
};

}  // namespace engine
