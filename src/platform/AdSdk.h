#pragma once
// The mobile ad network as the game sees it: initialisation, an adaptive banner view at the
// top of the screen, full-screen interstitials, ad requests, and the five events of each
// (loaded, failed to load, opening, closed, leaving the application).
//
// Events are never raised inside a call of the game: an SDK queues them (from any thread)
// and the frame loop delivers them on the main thread through `DispatchEvents`.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// A multicast event: handlers subscribe with `+=` and are never unsubscribed.
template <class... Args>
class AdEvent {
 public:
  void operator+=(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
  void Raise(Args... args) const {
    const auto handlers = handlers_;  // a handler may subscribe more
    for (const auto& h : handlers)
      if (h) h(args...);
  }
  std::size_t handlerCount() const { return handlers_.size(); }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

enum class AdEventKind { Loaded, FailedToLoad, Opening, Closed, LeavingApplication };

// The five events every ad carries.
struct AdEvents {
  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;  // the network's failure message
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
  AdEvent<> OnAdLeavingApplication;

  void Raise(AdEventKind kind, const std::string& message = {}) const;
};

// An ad request; the game only ever sends the default one.
struct AdRequest {};

// A banner size in density-independent pixels.
struct AdSize {
  static constexpr int kFullWidth = -1;  // the whole width of the screen
  int width = 0;
  int height = 0;
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

enum class AdPosition { Top, Bottom };

class BannerView : public AdEvents {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  // Takes the banner off the screen for good; it raises nothing afterwards.
  virtual void Destroy() = 0;
  virtual bool destroyed() const = 0;
};

class InterstitialAd : public AdEvents {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  virtual bool destroyed() const = 0;
};

// Events waiting for the main thread. Shared with the ads an SDK made, so an ad that
// outlives its SDK can still post safely.
class AdEventQueue {
 public:
  void Post(std::function<void()> event);
  // Runs what was posted before the call; events posted meanwhile wait for the next one.
  void Dispatch();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> events_;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  virtual void Initialize(std::function<void()> onInitialized) = 0;
  // The anchored adaptive banner size for the current orientation at `widthDp`
  // (`AdSize::kFullWidth` for the screen's full width).
  virtual AdSize AdaptiveBannerSize(int widthDp) const;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;

  // Delivers the queued events on the calling thread; the frame loop calls it once per frame.
  virtual void DispatchEvents() { queue_->Dispatch(); }
  std::size_t pendingEvents() const { return queue_->pending(); }

 protected:
  const std::shared_ptr<AdEventQueue>& queue() const { return queue_; }

 private:
  std::shared_ptr<AdEventQueue> queue_ = std::make_shared<AdEventQueue>();
};

// Raises `kind` on `ad` at the next dispatch, unless the ad is gone or destroyed by then.
template <class Ad>
void PostAdEvent(AdEventQueue& queue, const std::shared_ptr<Ad>& ad, AdEventKind kind,
                 std::string message = {}) {
  queue.Post([weak = std::weak_ptr<Ad>(ad), kind, message = std::move(message)] {
    if (auto a = weak.lock(); a && !a->destroyed()) a->Raise(kind, message);
  });
}

// For platforms without an ad network (the desktop builds). Nothing is ever shown; every
// load is answered with a failure on the main thread, so whoever waits on an ad — the
// interstitial's continuation above all — goes on instead of waiting for ever.
class NoAdSdk : public AdSdk {
 public:
  static constexpr const char* kNoNetwork = "No ad network on this platform";
  void Initialize(std::function<void()> onInitialized) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
};

// For tests: records every call and lets the test raise each event of each ad. Raised
// events arrive at the next `DispatchEvents` (the next frame), as a real network's would.
class ScriptedAdSdk : public AdSdk {
 public:
  struct Record {
    std::vector<std::string> calls;
  };

  class Banner : public BannerView {
   public:
    Banner(std::shared_ptr<Record> record, std::string unitId, AdSize size, AdPosition position)
        : unitId(std::move(unitId)), size(size), position(position), record_(std::move(record)) {}
    void LoadAd(const AdRequest&) override;
    void Destroy() override;
    bool destroyed() const override { return destroyed_; }

    const std::string unitId;
    const AdSize size;
    const AdPosition position;
    int loads = 0;

   private:
    std::shared_ptr<Record> record_;
    bool destroyed_ = false;
  };

  class Interstitial : public InterstitialAd {
   public:
    Interstitial(std::shared_ptr<Record> record, std::string unitId)
        : unitId(std::move(unitId)), record_(std::move(record)) {}
    void LoadAd(const AdRequest&) override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;
    void Destroy() override;
    bool destroyed() const override { return destroyed_; }

    const std::string unitId;
    int loads = 0;
    int shows = 0;
    bool loaded = false;  // set by a raised Loaded event

   private:
    std::shared_ptr<Record> record_;
    bool destroyed_ = false;
  };

  void Initialize(std::function<void()> onInitialized) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

  // The network's answers, delivered at the next dispatch.
  void Raise(const std::shared_ptr<Banner>& banner, AdEventKind kind, std::string message = {});
  void Raise(const std::shared_ptr<Interstitial>& interstitial, AdEventKind kind, std::string message = {});
  // Runs the callback handed to `Initialize`.
  void FinishInitialization();

  const std::vector<std::string>& calls() const { return record_->calls; }
  int initializeCalls = 0;
  std::vector<std::shared_ptr<Banner>> banners;              // every banner made, in order
  std::vector<std::shared_ptr<Interstitial>> interstitials;  // every interstitial made
  std::size_t liveBanners() const;

 private:
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
  std::function<void()> onInitialized_;
};

}  // namespace engine
