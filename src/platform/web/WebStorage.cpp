/*
 * Keeps named text documents through the page's storage calls, checking each name first and
 * passing text as NUL-terminated strings.
 */
#include "platform/web/WebStorage.h"

#include <cstdlib>

#include "platform/web/WebBindings.h"

namespace engine::web {

std::optional<std::string> WebStorage::Read(std::string_view name, std::string&) {
  if (!IsDocumentName(name)) return std::nullopt;
  char* text = solweb_storage_read(std::string(name).c_str());
  if (!text) return std::nullopt;
  std::string copy(text);
  std::free(text);
  // One byte past the limit stays, so the size still shows that the text is too long.
  if (copy.size() > kMaxBytes) copy.resize(kMaxBytes + 1);
  return copy;
}

bool WebStorage::Write(std::string_view name, std::string_view bytes, std::string& why) {
  if (!IsDocumentName(name)) {
    why = "not a document name";
    return false;
  }
  // The page gets a C string, which would end at the first NUL and drop the rest.
  if (bytes.find('\0') != std::string_view::npos) {
    why = "a document is text";
    return false;
  }
  if (!solweb_storage_write(std::string(name).c_str(), std::string(bytes).c_str())) {
    why = "the browser refused to keep " + std::string(name) + " (private browsing, or its storage is full)";
    return false;
  }
  return true;
}

void WebStorage::Remove(std::string_view name) {
  if (IsDocumentName(name)) solweb_storage_remove(std::string(name).c_str());
}

bool WebStorage::SetAside(std::string_view name, std::string& why) {
  const auto text = Read(name);
  // Removed before the copy is written, so both never need room at once; a missing document counts
  // as success.
  Remove(name);
  return !text || Write(std::string(name) + ".bad", *text, why);
}

}  // namespace engine::web
