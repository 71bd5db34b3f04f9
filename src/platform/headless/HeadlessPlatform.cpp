#include "platform/headless/HeadlessPlatform.h"

namespace engine {

bool HeadlessPlatform::OpenURL(std::string_view url) {
  if (!IsWebUrl(url)) {
    Log("Refused to open '" + std::string(url) + "': only http and https links open");
    return false;
  }
  openedUrls.emplace_back(url);
  return true;
}

}  // namespace engine
