/*
 * Keeps the house-ad address and the test flag in function-local statics, built from the build's
 * defaults on first use and overwritten by the setters.
 */
#include "ads/AdSettings.h"

#include <utility>

#include "ads/AdUnitIds.h"

namespace {
std::string& Endpoint() {
  static std::string endpoint = SOLITAIRE_HOUSE_AD_ENDPOINT;
  return endpoint;
}
bool& TestMode() {
  static bool on = ads::kTestMode;
  return on;
}
}  // namespace

void SetHouseAdEndpoint(std::string url) { Endpoint() = std::move(url); }
const std::string& HouseAdEndpoint() { return Endpoint(); }

void SetAdTestMode(bool on) { TestMode() = on; }
bool AdTestMode() { return TestMode(); }
