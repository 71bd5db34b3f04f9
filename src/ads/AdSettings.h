#pragma once
// Settings of a build that the ad components read when they are made: where the house-ad
// panel asks for its list, and the ad network's test flag. The build sets the defaults
// (SOLITAIRE_HOUSE_AD_ENDPOINT, SOLITAIRE_AD_TEST_MODE); the command line or a test may
// replace them before the first scene.
#include <string>

#ifndef SOLITAIRE_HOUSE_AD_ENDPOINT
// The house-ad server of tools/housead_server on its default port, for local play.
#define SOLITAIRE_HOUSE_AD_ENDPOINT "http://127.0.0.1:8765/sp/ad_system/link.php"
#endif

void SetHouseAdEndpoint(std::string url);
const std::string& HouseAdEndpoint();

// Whether the ad network's sample units stand in for the real ones on every platform. The
// scenes carry no value of their own, so this alone decides what a build shows.
void SetAdTestMode(bool on);
bool AdTestMode();
