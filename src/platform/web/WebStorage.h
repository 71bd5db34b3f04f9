#pragma once
// The page's kept documents: the browser's local storage, one item per document (the page's
// side is in library_web.js). Limitations: a document holds text only (the game's are JSON);
// a browser that refuses the storage keeps nothing, and each refused write says so.
// Dependencies: emscripten and library_web.js.
#include "platform/Storage.h"

namespace engine::web {

class WebStorage : public Storage {
 public:
  using Storage::Read;
  std::optional<std::string> Read(std::string_view name, std::string& why) override;
  bool Write(std::string_view name, std::string_view bytes, std::string& why) override;
  void Remove(std::string_view name) override;
  bool SetAside(std::string_view name, std::string& why) override;
};

}  // namespace engine::web
