/*
 * Fills a panel of child button slots with pictures and links from a list fetched over HTTP,
 * keeping the panel transparent until there is something to show. Start hides the panel and
 * launches LoadAds, which counts the slots, downloads and parses the list, shuffles it and hands
 * one entry to each slot through SetAd. SetAd fetches the picture and wires the button to
 * OpenLink. The flows outlive the calls that begin them, so what they use after a wait has to be
 * checked again: LoadAds through the cancellation token, SetAd through its object reference.
 */
#include "ads/BrivaneAd.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ads/AdSettings.h"
#include "async/WebRequestAwaiter.h"
#include "platform/Components.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace {

void Log(const std::string& line) { engine::Application::Log(line); }

std::string OsName() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::WindowsDesktop:
      return "windows";
    case engine::RuntimePlatform::IPhone:
      return "ios";
    case engine::RuntimePlatform::Android:
      return "android";
    case engine::RuntimePlatform::Other:
      break;
  }
  return {};
}

// What our server calls the app: the last part of its identifier ("com.brivane.solitaire"
// is "solitaire"); an identifier without a dot is sent whole.
std::string Referer(const std::string& identifier) {
  const auto dot = identifier.rfind('.');
  return dot == std::string::npos ? identifier : identifier.substr(dot + 1);
}

// Text made only of white space comes back empty. Trimming the list body also keeps a final
// newline from producing an extra empty line in Split.
std::string Trim(const std::string& s) {
  const char* space = " \t\n\v\f\r";
  const auto first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Gives one part more than there are separators, empty parts included: "a,,b" gives "a", "" and
// "b", and an empty string gives one empty part.
std::vector<std::string> Split(const std::string& s, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto end = s.find(at, start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A browser drops spaces and control characters around a URL (a list written with CRLF
// leaves a carriage return at the end of each link); so does this, before the check.
std::string StripUrl(const std::string& url) {
  std::size_t a = 0, b = url.size();
  while (a < b && static_cast<unsigned char>(url[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(url[b - 1]) <= 0x20) --b;
  return url.substr(a, b - a);
}

// Bytes beyond ASCII, and the delete character, percent-coded as a browser sends a link with
// them: what the system browser is handed (and the game records) is printable ASCII.
std::string PercentCoded(const std::string& url) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : url) {
    // Plain char may be signed: without the cast, byte 0xC3 would be negative, pass the test below
    // and be copied raw. With it, 0xC3 becomes "%C3". A percent sign already in the link is left
    // alone, so existing escapes are not coded twice.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x7f) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

void OpenLink(const std::string& link) {
  const std::string url = StripUrl(link);
  if (!engine::IsWebUrl(url)) {
    Log("House ad link ignored: '" + link + "' is not an http or https URL");  // the log shows it escaped
    return;
  }
  engine::Application::OpenURL(PercentCoded(url));
}

}  // namespace

// The source is renewed before its token is taken, so that OnDestroy cancels the one this flow
// holds. The platform name must also be set first, because LoadAds sends it and chooses the number
// of slots by it.
void BrivaneAd::Start() {
  cts = engine::CancellationSource();
  SetPanelAlpha(0);
  os = OsName();
  LoadAds(HouseAdEndpoint(), cts.Token());
}

// Stops a LoadAds still waiting for its reply, which would otherwise resume and use members of a
// destroyed component.
void BrivaneAd::OnDestroy() { cts.Cancel(); }

void BrivaneAd::SetPanelAlpha(float alpha) {
  engine::GameObject* panel = Ad ? Ad.get() : &gameObject();
  auto* group = panel->GetComponent<engine::CanvasGroup>();
  // Without a group the panel could not be hidden until it has something to show.
  if (!group) group = &panel->AddComponent<engine::CanvasGroup>();
  group->alpha = alpha;
}

void BrivaneAd::Dump(engine::StateDump& d) {
  auto& f = d.Member("houseAds");
  const engine::GameObject* panel = Ad ? Ad.get() : &gameObject();
  const auto* group = panel->GetComponent<engine::CanvasGroup>();
  // Without a group nothing dims the panel, so it is reported as opaque; unlike SetPanelAlpha, a
  // dump adds no component.
  f.Value("alpha", group ? group->alpha : 1.0f);
  f.Field("bannerNum", bannerNum);
  f.Field("dataNum", dataNum);
}

// The URL and token are taken by value so that they live in the coroutine's frame across the wait.
engine::Flow BrivaneAd::LoadAds(std::string url, engine::CancellationToken token) {
  for (const engine::GameObject* child : gameObject().children()) {
    if (!child->GetComponent<engine::Button>()) continue;
    banners.push_back(child->name());
    ++bannerNum;
  }

  engine::HttpClient* http = engine::Application::Current().http();
  if (!http) {
    Log("House ads: no HTTP client on this platform; the panel stays hidden");
    co_return;
  }
  if (url.empty()) {
    Log("House ads: no endpoint is set; the panel stays hidden");
    co_return;
  }
  auto request = std::make_shared<engine::WebRequest>();
  request->url = url;
  request->headers = {{"referer", Referer(engine::Application::identifier())}, {"user-agent", os}};
  request->kind = engine::WebRequest::Kind::Text;
  co_await http->Send(request);

  // Must come before any member is touched, since the component may have been destroyed during the
  // request.
  if (token.IsCancellationRequested()) co_return;
  if (request->isNetworkError || request->isHttpError) {
    Log(request->error);
    co_return;
  }
  ParseList(request->text);

  // Android fills one slot at most, other platforms as many as both counts allow: 3 slots and 5
  // entries give 1 on Android and 3 elsewhere.
  const int n = os == "android" ? (bannerNum >= 1 && dataNum >= 1 ? 1 : 0) : std::min(bannerNum, dataNum);

  // A uniformly random order: each entry number under a fresh random identifier, sorted.
  std::vector<std::pair<engine::Guid, int>> keyed;
  for (int i = 0; i < dataNum; ++i) keyed.emplace_back(engine::Application::NewGuid(), i);
  // Only the identifiers are compared; if entries 0, 1, 2 draw keys b, c, a, the slots receive
  // entries 2, 0, 1.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // With no slot or no entry the panel keeps the zero alpha set in Start.
  if (n == 0) co_return;
  for (int j = 0; j < n; ++j) {
    if (token.IsCancellationRequested()) co_return;
    engine::GameObject* slot = gameObject().FindChild(banners[static_cast<std::size_t>(j)]);
    if (!slot) continue;
    // Not awaited, so the pictures load independently and the panel can appear before they arrive;
    // one failed picture does not hold up the others.
    SetAd(slot->ref(), datas[keyed[static_cast<std::size_t>(j)].second]);
  }
  if (token.IsCancellationRequested()) co_return;
  SetPanelAlpha(1);
  // Slots left without an entry are switched off: with 3 slots and 2 entries, the one at index 2.
  for (int k = n; k < bannerNum; ++k)
    if (engine::GameObject* slot = gameObject().FindChild(banners[static_cast<std::size_t>(k)]))
      slot->SetActive(false);
}

// Each line is "image,link"; lines with fewer than two fields are skipped and fields past the
// second ignored. The count advances only for kept lines, so entries are numbered from 0 without
// gaps, as the shuffle in LoadAds expects.
void BrivaneAd::ParseList(const std::string& body) {
  for (const std::string& line : Split(Trim(body), '\n')) {
    const std::vector<std::string> fields = Split(line, ',');
    if (fields.size() < 2) continue;
    datas[dataNum] = {{"image", fields[0]}, {"link", fields[1]}};
    ++dataNum;
  }
}

engine::Flow BrivaneAd::SetAd(engine::ObjectRef slot, std::map<std::string, std::string> data) {
  engine::HttpClient* http = engine::Application::Current().http();
  if (!http) co_return;
  auto request = std::make_shared<engine::WebRequest>();
  request->url = data["image"];
  request->kind = engine::WebRequest::Kind::Texture;
  co_await http->Send(request);

  if (request->isNetworkError || request->isHttpError || !request->texture) {
    Log(request->error.empty() ? "House ad picture missing (" + request->url + ")" : request->error);
    co_return;
  }
  engine::Sprite sprite = engine::Resources::FromTexture(request->texture, "housead");
  // The slot may have gone while the picture loaded. From here on only parameters and locals are
  // used, no member of the component, which may be gone too.
  engine::GameObject* object = slot.get();
  if (!object) co_return;
  if (auto* image = object->GetComponent<engine::Image>()) image->sprite = sprite;
  // The link is copied into the listener because the map ends with this coroutine, long before a
  // click. A slot whose picture failed has returned above and gets no listener here.
  if (auto* button = object->GetComponent<engine::Button>())
    button->AddListener([link = data["link"]] { OpenLink(link); });
}

namespace {
const engine::RegisterComponent<BrivaneAd> registerBrivaneAd;
}
