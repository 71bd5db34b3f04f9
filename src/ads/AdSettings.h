#pragma once
// Where the house-ad panel asks for its list. The build sets the default
// (SOLITAIRE_HOUSE_AD_ENDPOINT); the command line may replace it before the first scene.
#include <string>

#ifndef SOLITAIRE_HOUSE_AD_ENDPOINT
// The house-ad server of tools/housead_server on its default port, for local play.
#define SOLITAIRE_HOUSE_AD_ENDPOINT "http://127.0.0.1:8765/sp/ad_system/link.php"
#endif

void SetHouseAdEndpoint(std::string url);
const std::string& HouseAdEndpoint();
