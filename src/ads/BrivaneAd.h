#pragma once
// The house-ad panel: banner slots whose pictures and links come from our own ad server.
// When its scene starts it asks for the list, picks entries at random, downloads each
// picked picture into a slot, and shows the panel; slots it does not fill are hidden.
#include <map>
#include <string>
#include <vector>

#include "platform/Flow.h"
#include "platform/Object.h"

class BrivaneAd : public engine::ComponentOf<BrivaneAd> {
 public:
  static constexpr const char* kTypeName = "BrivaneAd";

  engine::ObjectRef Ad;  // the panel carrying the CanvasGroup that shows or hides it; set in the scene
  std::string os;        // "windows", "ios", "android" or empty: sent as the "user-agent"
  engine::CancellationSource cts;
  std::vector<std::string> banners;  // slot names, in child order
  int bannerNum = 0;
  std::map<int, std::map<std::string, std::string>> datas;  // "image" and "link" per entry
  int dataNum = 0;

  void Start() override;
  void OnDestroy() override;
  void SceneFields(engine::Fields& f) override { f.Field("Ad", Ad); }
  void Dump(engine::StateDump& d) override;

  engine::Flow LoadAds(std::string url, engine::CancellationToken token);
  engine::Flow SetAd(engine::ObjectRef slot, std::map<std::string, std::string> data);

 private:
  void ParseList(const std::string& body);
  void SetPanelAlpha(float alpha);
};
