/*
 * Opening a link only appends it to `openedUrls` and reports success.
 */
#include "platform/headless/HeadlessPlatform.h"

namespace engine {

bool HeadlessPlatform::OpenLink(const std::string& url) {
  openedUrls.push_back(url);
  return true;
}

}  // namespace engine
