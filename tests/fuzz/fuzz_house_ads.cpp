// The house-ad list as our server sends it, read by the house-ad panel: the panel fills at
// most as many slots as the list has lines, shows itself or stays hidden, and a press on a
// filled slot opens its link only when it is an http or https URL, handed over as plain ASCII.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "ads/AdSettings.h"
#include "ads/BrivaneAd.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"
#include "support/InstantHttpClient.h"

namespace {

// The list request answered with the fuzzer's bytes, every picture with one white pixel.
support::InstantHttpClient ListClient(const std::string& list) {
  return support::InstantHttpClient([list](engine::WebRequest& r) {
    if (r.kind == engine::WebRequest::Kind::Text) {
      r.text = list;
      return;
    }
    auto texture = std::make_shared<engine::Texture>();
    texture->width = texture->height = 1;
    texture->rgba = {255, 255, 255, 255};
    r.texture = texture;
  });
}

constexpr int kSlots = 3;

nlohmann::json PanelScene() {
  nlohmann::json banners = nlohmann::json::array();
  for (int i = 1; i <= kSlots; ++i)
    banners.push_back({{"name", "HouseAdBanner" + std::to_string(i)},
                       {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}});
  return {{"objects",
           {{{"name", "HouseAdPanel"},
             {"components", {{{"type", "CanvasGroup"}, {"alpha", 0}}, {{"type", "BrivaneAd"}}}},
             {"children", banners}}}}};
}

// An http or https URL (the scheme in any case, as browsers read it) of printable ASCII.
bool IsPlainWebUrl(const std::string& url) {
  std::string scheme;
  for (char c : url.substr(0, 8)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool web = scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0;
  return web && std::all_of(url.begin(), url.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte > 0x20 && byte < 0x7f;
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  shell::Keeper::Reset();
  Global::Reset();
  support::InstantHttpClient client = ListClient(list);
  engine::HeadlessGame game;
  game.platform.SetHttp(&client);
  SetHouseAdEndpoint("http://127.0.0.1/sp/ad_system/link.php");
  game.scenes.AddScene("Scenes/HouseAds", PanelScene());
  fuzz::Check(game.Load("Scenes/HouseAds"), "the panel's scene loads: " + game.world.lastError());
  for (int i = 0; i < 6; ++i) game.Frame();

  const auto* panel = game.world.FindObjectOfType<BrivaneAd>();
  fuzz::Check(panel != nullptr, "the panel is there");
  const auto lines = static_cast<int>(std::count(list.begin(), list.end(), '\n')) + 1;
  fuzz::Check(panel->dataNum >= 0 && panel->dataNum <= lines, "at most one entry a line");
  fuzz::Check(panel->bannerNum == kSlots, "every slot is counted once");
  const auto* group = panel->gameObject().GetComponent<engine::CanvasGroup>();
  fuzz::Check(group && (group->alpha == 0 || group->alpha == 1), "the panel is shown or hidden");
  for (engine::Button* button : game.world.FindObjectsOfType<engine::Button>()) button->Press();
  fuzz::Check(game.platform.openedUrls.size() <= static_cast<std::size_t>(kSlots),
              "one link a press at most");
  for (const std::string& url : game.platform.openedUrls)
    fuzz::Check(IsPlainWebUrl(url), "only plain http and https links open: " + url);
  return 0;
}
