/*
 * Delivers ad callbacks through a locked queue, sizes adaptive banners, and supplies two ad
 * backends that need no network. Callbacks posted to the queue wait until Dispatch runs them on
 * the thread that calls it. One backend answers loads with a failure; the other writes each call
 * to a shared record and raises ad events when a test asks for them. Both hand their
 * initialization callback to the same kind of queue, so callers get it from Dispatch and not from
 * inside Initialize.
 */
#include "platform/AdSdk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Platform.h"

namespace engine {

// Only FailedToLoad passes the message on; for the other kinds it is dropped.
void AdEvents::Raise(AdEventKind kind, const std::string& message) const {
  switch (kind) {
    case AdEventKind::Loaded:
      OnAdLoaded.Raise();
      break;
    case AdEventKind::FailedToLoad:
      OnAdFailedToLoad.Raise(message);
      break;
    case AdEventKind::Opening:
      OnAdOpening.Raise();
      break;
    case AdEventKind::Closed:
      OnAdClosed.Raise();
      break;
    case AdEventKind::LeavingApplication:
      OnAdLeavingApplication.Raise();
      break;
  }
}

void AdEventQueue::Post(std::function<void()> event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void AdEventQueue::Dispatch() {
  std::vector<std::function<void()>> events;
  {
    // The lock covers only the swap, so a callback can Post without waiting on a mutex its own
    // thread holds. What it posts lands in the emptied list and waits for the next Dispatch.
    std::lock_guard lock(mutex_);
    events.swap(events_);
  }
  for (auto& e : events) e();
}

std::size_t AdEventQueue::pending() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

// Anchored adaptive banners are about a sixth as high as they are wide, between 50 and 90
// density-independent pixels, and never more than 15 % of the screen's height.
AdSize AdSdk::AdaptiveBannerSize(int widthDp) const {
  const ScreenMetrics screen = Application::HasCurrent() ? Application::screen() : ScreenMetrics{};
  // A density-independent pixel is one pixel at 160 dpi, so 480 dpi gives a scale of 3 and a
  // 1080-pixel width becomes 360.
  const float scale = screen.dpi > 0 ? screen.dpi / 160.0f : 1.0f;
  if (widthDp == AdSize::kFullWidth)
    widthDp = static_cast<int>(std::floor(static_cast<float>(screen.width) / scale));
  widthDp = std::max(widthDp, 0);
  // A width of 360 gives 56.25, rounded to 56; widths up to 320 end at 50.
  int height = std::clamp(static_cast<int>(std::lround(widthDp / 6.4)), 50, 90);
  const int screenCap = static_cast<int>(std::floor(static_cast<float>(screen.height) / scale * 0.15f));
  // The minimum is applied last, so it wins over the screen cap: a height of 90 on a screen 360
  // high is cut to 54, but on one 300 high the cap of 45 gives way to 50.
  height = std::max(50, std::min(height, screenCap));
  return {widthDp, height};
}

// --- no ad network ---

namespace {

// Has to be owned by a shared_ptr, as CreateBanner arranges, because LoadAd calls
// shared_from_this.
class NoBanner : public BannerView, public std::enable_shared_from_this<NoBanner> {
 public:
  explicit NoBanner(std::shared_ptr<AdEventQueue> queue) : queue_(std::move(queue)) {}
  void LoadAd(const AdRequest&) override {
    if (!destroyed_) PostAdEvent(*queue_, shared_from_this(), AdEventKind::FailedToLoad, NoAdSdk::kNoNetwork);
  }
  void Destroy() override { destroyed_ = true; }
  bool destroyed() const override { return destroyed_; }

 private:
  std::shared_ptr<AdEventQueue> queue_;
  bool destroyed_ = false;
};

class NoInterstitial : public InterstitialAd, public std::enable_shared_from_this<NoInterstitial> {
 public:
  explicit NoInterstitial(std::shared_ptr<AdEventQueue> queue) : queue_(std::move(queue)) {}
  void LoadAd(const AdRequest&) override {
    if (!destroyed_) PostAdEvent(*queue_, shared_from_this(), AdEventKind::FailedToLoad, NoAdSdk::kNoNetwork);
  }
  bool IsLoaded() const override { return false; }
  void Show() override {}
  void Destroy() override { destroyed_ = true; }
  bool destroyed() const override { return destroyed_; }

 private:
  std::shared_ptr<AdEventQueue> queue_;
  bool destroyed_ = false;
};

}  // namespace

void NoAdSdk::Initialize(std::function<void()> onInitialized) {
  // An empty callback is left out, since calling an empty std::function in Dispatch would throw.
  if (onInitialized) queue()->Post(std::move(onInitialized));
}

std::shared_ptr<BannerView> NoAdSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
  return std::make_shared<NoBanner>(queue());
}

std::shared_ptr<InterstitialAd> NoAdSdk::CreateInterstitial(const std::string&) {
  return std::make_shared<NoInterstitial>(queue());
}

// --- scripted, for tests ---

namespace {
const char* PositionName(AdPosition p) { return p == AdPosition::Top ? "top" : "bottom"; }
}  // namespace

void ScriptedAdSdk::Banner::LoadAd(const AdRequest&) {
  ++loads;
  record_->calls.push_back("banner.LoadAd " + unitId);
}

void ScriptedAdSdk::Banner::Destroy() {
  destroyed_ = true;
  record_->calls.push_back("banner.Destroy " + unitId);
}

void ScriptedAdSdk::Interstitial::LoadAd(const AdRequest&) {
  ++loads;
  record_->calls.push_back("interstitial.LoadAd " + unitId);
}

void ScriptedAdSdk::Interstitial::Show() {
  ++shows;
  record_->calls.push_back("interstitial.Show " + unitId);
}

void ScriptedAdSdk::Interstitial::Destroy() {
  destroyed_ = true;
  record_->calls.push_back("interstitial.Destroy " + unitId);
}

void ScriptedAdSdk::Initialize(std::function<void()> onInitialized) {
  ++initializeCalls;
  record_->calls.push_back("Initialize");
  // Held until FinishInitialization, so a test can look at the state in between; a second
  // Initialize before that replaces the first callback.
  onInitialized_ = std::move(onInitialized);
}

void ScriptedAdSdk::FinishInitialization() {
  // The exchange empties the member, so a repeated call posts nothing.
  if (auto done = std::exchange(onInitialized_, nullptr)) queue()->Post(std::move(done));
}

std::shared_ptr<BannerView> ScriptedAdSdk::CreateBanner(const std::string& unitId, AdSize size,
                                                        AdPosition position) {
  // Produces text such as "CreateBanner home 360x56 bottom"; tests that compare records depend on
  // this exact form.
  record_->calls.push_back("CreateBanner " + unitId + " " + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + " " + PositionName(position));
  banners.push_back(std::make_shared<Banner>(record_, unitId, size, position));
  return banners.back();
}

std::shared_ptr<InterstitialAd> ScriptedAdSdk::CreateInterstitial(const std::string& unitId) {
  record_->calls.push_back("CreateInterstitial " + unitId);
  interstitials.push_back(std::make_shared<Interstitial>(record_, unitId));
  return interstitials.back();
}

void ScriptedAdSdk::Raise(const std::shared_ptr<Banner>& banner, AdEventKind kind, std::string message) {
  PostAdEvent(*queue(), banner, kind, std::move(message));
}

void ScriptedAdSdk::Raise(const std::shared_ptr<Interstitial>& interstitial, AdEventKind kind,
                          std::string message) {
  // The weak pointer keeps a queued event from prolonging the ad's life, and an ad destroyed
  // before Dispatch gets no event.
  queue()->Post([weak = std::weak_ptr<Interstitial>(interstitial), kind, message = std::move(message)] {
    auto ad = weak.lock();
    if (!ad || ad->destroyed()) return;
    // The flag changes at dispatch, ahead of the handlers, so they already see the new value.
    if (kind == AdEventKind::Loaded) ad->loaded = true;
    if (kind == AdEventKind::FailedToLoad) ad->loaded = false;
    ad->Raise(kind, message);
  });
}

std::size_t ScriptedAdSdk::liveBanners() const {
  return static_cast<std::size_t>(
      std::count_if(banners.begin(), banners.end(), [](const auto& b) { return !b->destroyed(); }));
}

}  // namespace engine
