/*
 * Draws placeholder ads as ordinary UI objects in the attached world and reports their life
 * through the SDK's event queue. A load only posts a callback; DispatchEvents delivers it, which
 * puts a banner on screen or marks an interstitial as ready to show. The ads and the SDK share one
 * Stage, which holds the world's id and weak references to the ads. After delivering events, each
 * dispatch lays the ads out again, so their size follows the current screen and camera.
 */
#include "platform/PreviewAdSdk.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Components.h"
#include "platform/World.h"

namespace engine {

namespace {
class PreviewBanner;
class PreviewInterstitial;
}  // namespace

// What the placeholders share with their SDK, so either may outlive the other.
struct PreviewAdSdk::Stage {
  std::uint32_t worldId = 0;
  // Looked up by id at each use, so no world pointer is held here. Null means there is nothing to
  // draw in, and callers must check for it.
  World* world() const { return worldId ? World::ById(worldId) : nullptr; }
  std::vector<std::weak_ptr<PreviewBanner>> banners;
  std::vector<std::weak_ptr<PreviewInterstitial>> interstitials;
};

namespace {

using Stage = PreviewAdSdk::Stage;

constexpr float kFrontZ = -900;  // in front of every dialog

// Screen pixels to world units for the running scene's camera.
float WorldPerPixel(const World& world) {
  // A view 10 units high on a screen of 1000 pixels gives 0.01 units per pixel. Without a camera
  // or a screen height the factor falls back to 1, which also avoids dividing by zero.
  const Camera* cam = world.mainCamera();
  const ScreenMetrics screen = world.platform().screen();
  if (!cam || screen.height <= 0) return 1;
  return cam->ViewSize().y / static_cast<float>(screen.height);
}

float PixelsPerDp(const World& world) {
  // A dp is one pixel at 160 dpi, so 320 dpi gives 2. An unknown density (0) counts as 1.
  const float dpi = world.platform().screen().dpi;
  return dpi > 0 ? dpi / 160.0f : 1.0f;
}

GameObject& UiChild(World& world, GameObject& parent, const std::string& name) {
  GameObject& o = world.CreateObject(name, &parent);
  o.MakeRect();
  return o;
}

// The root outlives scene loads, so an ad stays up across them until its own Hide destroys it.
GameObject& Overlay(World& world, const std::string& name, float z) {
  GameObject& root = world.CreateObject(name);
  root.AddComponent<Canvas>();
  root.SetLocalPosition({0, 0, z});
  world.DontDestroyOnLoad(&root);
  return root;
}

Text& Label(World& world, GameObject& parent, const std::string& name, const std::string& text, float size) {
  GameObject& o = UiChild(world, parent, name);
  // Anchors at opposite corners with no extra size stretch the label over its whole parent.
  o.rect()->anchorMin = {0, 0};
  o.rect()->anchorMax = {1, 1};
  o.rect()->sizeDelta = {0, 0};
  Text& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = Color::FromBytes(255, 255, 255);
  t.bold = true;
  return t;
}

class PreviewBanner : public BannerView, public std::enable_shared_from_this<PreviewBanner> {
 public:
  PreviewBanner(std::shared_ptr<Stage> stage, std::shared_ptr<AdEventQueue> queue, AdSize size)
      : stage_(std::move(stage)), queue_(std::move(queue)), size_(size) {}
  // The world holds the drawn objects, so dropping the last handle must take them down explicitly.
  ~PreviewBanner() override { Hide(); }

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    // The weak reference keeps a queued load from prolonging the banner's life. `destroyed_` is
    // tested again on delivery because Destroy may come between the request and the dispatch.
    queue_->Post([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self || self->destroyed_) return;
      self->Show();
      self->Raise(AdEventKind::Loaded);
    });
  }
  void Destroy() override {
    destroyed_ = true;
    Hide();
  }
  bool destroyed() const override { return destroyed_; }

  void Layout() {
    GameObject* bar = bar_.get();
    World* world = stage_->world();
    if (!bar || !world) return;
    // With 320 dpi and 0.01 units per pixel, a banner 50 dp high is 100 pixels, or 1 unit. The
    // width stays 0 because the anchors already span the screen.
    const float h = static_cast<float>(size_.height) * PixelsPerDp(*world) * WorldPerPixel(*world);
    bar->rect()->sizeDelta = {0, h};
  }

 private:
  void Show() {
    World* world = stage_->world();
    // Loading again while the bar is up builds no second one, yet Loaded is still raised. It is
    // raised without a world too, and attaching one later shows nothing until the next load.
    if (!world || root_) return;
    // This comes to -850, behind the interstitial's -900, so a full-screen ad covers the banner.
    GameObject& root = Overlay(*world, "AdPreviewBanner", kFrontZ + 50);
    GameObject& bar = UiChild(*world, root, "Banner");
    bar.rect()->anchorMin = {0, 1};
    bar.rect()->anchorMax = {1, 1};
    bar.rect()->pivot = {0.5f, 1};
    bar.AddComponent<Image>().color = Color::FromBytes(250, 250, 250);
    Text& t = Label(*world, bar, "Label",
                    "Test ad  " + std::to_string(size_.width) + " x " + std::to_string(size_.height), 22);
    t.color = Color::FromBytes(60, 60, 60);
    root_ = root.ref();
    bar_ = bar.ref();
    Layout();
  }
  void Hide() {
    // Asks the object's own world, since Attach may have pointed the stage at another one
    // meanwhile.
    if (GameObject* root = root_.get()) root->world().Destroy(root);
    root_ = {};
  }

  std::shared_ptr<Stage> stage_;
  std::shared_ptr<AdEventQueue> queue_;
  AdSize size_;
  ObjectRef root_, bar_;
  bool destroyed_ = false;
};

class PreviewInterstitial : public InterstitialAd, public std::enable_shared_from_this<PreviewInterstitial> {
 public:
  PreviewInterstitial(std::shared_ptr<Stage> stage, std::shared_ptr<AdEventQueue> queue)
      : stage_(std::move(stage)), queue_(std::move(queue)) {}
  ~PreviewInterstitial() override { Hide(); }

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    queue_->Post([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self || self->destroyed_) return;
      // Unlike a banner, loading draws nothing; it only lets Show proceed.
      self->loaded_ = true;
      self->Raise(AdEventKind::Loaded);
    });
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    World* world = stage_->world();
    // A call that fails any of these tests is ignored silently, and no event follows.
    if (!loaded_ || destroyed_ || root_ || !world) return;
    GameObject& root = Overlay(*world, "AdPreviewInterstitial", kFrontZ);
    GameObject& shade = UiChild(*world, root, "Shade");
    shade.rect()->anchorMin = {0, 0};
    shade.rect()->anchorMax = {1, 1};
    shade.rect()->sizeDelta = {0, 0};
    shade.AddComponent<Image>().color = Color::FromBytes(18, 18, 24, 240);  // catches every tap under it
    Label(*world, shade, "Label", "Test interstitial", 48);
    GameObject& close = UiChild(*world, root, "Close");
    close.rect()->anchorMin = close.rect()->anchorMax = {1, 1};
    close.rect()->pivot = {1, 1};
    close.rect()->sizeDelta = {96, 96};
    close.AddComponent<Image>().color = Color::FromBytes(90, 90, 100);
    Label(*world, close, "Label", "X", 44);
    // A strong reference here would let the button keep its ad alive, and the destructor could not
    // remove the overlay.
    close.AddComponent<Button>().AddListener([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->Close();
    });
    root_ = root.ref();
    close_ = close.ref();
    Layout();
    PostAdEvent(*queue_, shared_from_this(), AdEventKind::Opening);
  }
  // Takes the ad down without a Closed event; only the close button leads to one.
  void Destroy() override {
    destroyed_ = true;
    Hide();
  }
  bool destroyed() const override { return destroyed_; }

  void Layout() {
    GameObject* close = close_.get();
    World* world = stage_->world();
    if (!close || !world) return;
    // Below the status bar's corner, 48 dp square.
    const float unit = PixelsPerDp(*world) * WorldPerPixel(*world);
    // At 0.02 units per dp the button is 0.96 units square, inset by 0.32. This replaces the
    // provisional size set in Show.
    close->rect()->sizeDelta = {48 * unit, 48 * unit};
    close->rect()->anchoredPosition = {-16 * unit, -16 * unit};
  }

 private:
  void Close() {
    // A repeated tap finds no root, so each showing posts Closed once. Clearing `loaded_` below
    // means another LoadAd is needed before the next Show.
    if (!root_) return;
    Hide();
    loaded_ = false;
    PostAdEvent(*queue_, shared_from_this(), AdEventKind::Closed);
  }
  void Hide() {
    if (GameObject* root = root_.get()) root->world().Destroy(root);
    root_ = {};
  }

  std::shared_ptr<Stage> stage_;
  std::shared_ptr<AdEventQueue> queue_;
  ObjectRef root_, close_;
  bool loaded_ = false;
  bool destroyed_ = false;
};

template <class T>
void LayoutAll(std::vector<std::weak_ptr<T>>& list) {
  // Ads that callers have dropped are removed first, so the list does not grow with every ad ever
  // created.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
  for (const auto& w : list)
    if (auto p = w.lock()) p->Layout();
}

}  // namespace

PreviewAdSdk::PreviewAdSdk() : stage_(std::make_shared<Stage>()) {}
PreviewAdSdk::~PreviewAdSdk() = default;

void PreviewAdSdk::Attach(World& world) { stage_->worldId = world.id(); }

void PreviewAdSdk::Initialize(std::function<void()> onInitialized) {
  // Posted rather than called, so the callback runs from a dispatch and not inside Initialize.
  if (onInitialized) queue()->Post(std::move(onInitialized));
}

// The unit id and the position are ignored: the bar sits at the top whatever is asked.
std::shared_ptr<BannerView> PreviewAdSdk::CreateBanner(const std::string&, AdSize size, AdPosition) {
  auto banner = std::make_shared<PreviewBanner>(stage_, queue(), size);
  stage_->banners.push_back(banner);
  return banner;
}

std::shared_ptr<InterstitialAd> PreviewAdSdk::CreateInterstitial(const std::string&) {
  auto ad = std::make_shared<PreviewInterstitial>(stage_, queue());
  stage_->interstitials.push_back(ad);
  return ad;
}

void PreviewAdSdk::DispatchEvents() {
  // Delivery comes first, so an ad shown by an event is laid out in the same pass.
  AdSdk::DispatchEvents();
  LayoutAll(stage_->banners);
  LayoutAll(stage_->interstitials);
}

}  // namespace engine
