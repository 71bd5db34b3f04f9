#pragma once
// A shared library opened at run time, by the first of its names that loads, and its functions
// looked up by name: for the desktop's libraries that only a feature needs, and only once it is
// asked for (libcurl for the house ads, SDL2_image for pictures other than PNG), so that a
// start does not load them. An opened library stays loaded for the rest of the run.
// Limitations: POSIX (dlopen); only the desktop's backends include this.
#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <type_traits>

namespace engine {

class SharedLibrary {
 public:
  // Opens the first of `names` that loads; when none does, `error()` says why.
  explicit SharedLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names)
      if ((handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL))) return;
    const char* why = dlerror();
    error_ = why ? why : "not found";
  }
  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  // Points `function` at the library's `symbol`, or at nothing; false when it lacks it.
  template <class Function>
  bool Bind(Function& function, const char* symbol) const {
    function =
        handle_ ? reinterpret_cast<std::remove_reference_t<Function>>(dlsym(handle_, symbol)) : nullptr;
    return function != nullptr;
  }

  // Gives the library back, for one that turned out unusable.
  void Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
