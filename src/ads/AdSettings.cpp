#include "ads/AdSettings.h"

#include <utility>

namespace {
std::string& Endpoint() {
  static std::string endpoint = SOLITAIRE_HOUSE_AD_ENDPOINT;
  return endpoint;
}
}  // namespace

void SetHouseAdEndpoint(std::string url) { Endpoint() = std::move(url); }
const std::string& HouseAdEndpoint() { return Endpoint(); }
