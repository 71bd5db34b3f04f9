// Scene objects: handles, destruction, queries, the hierarchy and the component lifecycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/TestPrinters.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Holds no state: the tests count and find it by type or by its type name. It is only ever added
// from code, so unlike Lifecycle it needs no RegisterComponent here.
class Marker : public engine::ComponentOf<Marker> {
 public:
  static constexpr const char* kTypeName = "TestObjectMarker";
};

// Global because the scene loader creates the Lifecycle components itself, so the test has no
// chance to hand them a log before Awake. While it is null, Note does nothing.
std::vector<std::string>* g_lifecycleLog = nullptr;

// Writes its lifecycle calls into the test's log.
class Lifecycle : public engine::ComponentOf<Lifecycle> {
 public:
  static constexpr const char* kTypeName = "TestObjectLifecycle";
  void Awake() override { Note("awake"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) {
    if (g_lifecycleLog) g_lifecycleLog->push_back(gameObject().name() + " " + what);
  }
};
// Registered during static initialization, so the type is known by name before a test loads a
// scene that lists it.
const engine::RegisterComponent<Lifecycle> registerLifecycle;

// The camera is what lets WorldToScreen and the raycasts relate world points to pixels. The member
// order matters: world is a reference into game, so game must be constructed first.
struct Table {
  engine::HeadlessGame game;
  engine::World& world = game.world;
  Table() {
    auto& camera = world.CreateObject("Main Camera");
    camera.SetPosition({0, 0, -10});
    camera.AddComponent<engine::Camera>();
  }
  // The position is set after the object is attached to its parent. The collider keeps its default
  // size, which is large enough for a box at (10, 10) to cover the origin.
  GameObject& Boxed(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    auto& o = world.CreateObject(name, parent);
    o.SetPosition(at);
    o.AddComponent<engine::BoxCollider>();
    o.AddComponent<Marker>();
    return o;
  }
};

// Casts through the object's own position and searches the whole hit list by address, so an object
// lying behind another still counts as hit.
bool Hits(const engine::World& world, const GameObject& o) {
  for (const auto& hit : world.RaycastAll(world.WorldToScreen(o.position())))
    if (hit.object == &o) return true;
  return false;
}

}  // namespace

TEST(Object, DestroyedHandleIsEmptyAndGoneFromEveryQueryAtOnce) {
  Table t;
  auto& pile = t.Boxed("Pile", {0, 0, 0});
  auto& card = t.Boxed("SA", {0, 0, -1}, &pile);
  card.AddComponent<engine::Image>();
  auto& probe = t.Boxed("Probe", {10, 10, 0});
  // Taken while the objects are alive. The plain references pile and card dangle once a frame has
  // released the memory, but these handles can still be asked whether their target exists.
  const engine::ObjectRef pileRef = pile.ref(), cardRef = card.ref();
  const engine::CompRef<Marker> marker(card.GetComponent<Marker>());
  ASSERT_TRUE(cardRef);
  ASSERT_TRUE(Hits(t.world, card));
  // Only the card has an Image; colliders and markers add nothing to the draw list.
  ASSERT_EQ(t.world.BuildDrawList().items.size(), 1u);
  // The probe overlaps Pile and SA but does not report itself. SA lies at z -1 and is found all
  // the same, so depth plays no part in an overlap.
  ASSERT_EQ(t.world.OverlapCollider(*probe.GetComponent<engine::BoxCollider>()).size(), 2u);

  t.world.Destroy(&pile);  // no frame passes
  EXPECT_FALSE(pileRef);
  EXPECT_FALSE(cardRef);  // children go with it
  EXPECT_FALSE(marker);
  // A handle whose object is gone compares equal to one that never had an object.
  EXPECT_EQ(cardRef, engine::ObjectRef());
  EXPECT_EQ(t.world.Find("Pile"), nullptr);
  EXPECT_EQ(t.world.Find("Pile/SA"), nullptr);
  EXPECT_EQ(t.world.Find("SA"), nullptr);
  // Three markers were added; the two on Pile and SA went with the destroyed tree and the probe's
  // is left.
  EXPECT_EQ(t.world.FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_TRUE(t.world.RaycastAll(t.world.WorldToScreen({0, 0, 0})).size() == 1);  // the probe only
  EXPECT_TRUE(t.world.OverlapCollider(*probe.GetComponent<engine::BoxCollider>()).empty());
  EXPECT_TRUE(t.world.BuildDrawList().items.empty());

  t.game.Frame();  // memory goes; a new object in the old slot is not the old handle
  auto& again = t.world.CreateObject("Pile");
  EXPECT_FALSE(pileRef);
  EXPECT_NE(pileRef, again.ref());
}

TEST(Object, HandlesOfAGameThatIsGoneAreEmpty) {
  // Declared outside the block so that it outlives the game. Testing it afterwards must not depend
  // on memory the game owned.
  engine::ObjectRef ref;
  {
    engine::HeadlessGame game;
    ref = game.world.CreateObject("o").ref();
    ASSERT_TRUE(ref);
  }
  EXPECT_FALSE(ref);
}

TEST(Object, ReparentingKeepsTheWorldPositionAndScale) {
  struct Case {
    const char* what;
    bool toParent;
    Vec3 parentAt, parentScale;
  };
  // In the second case the card at (30, 40) goes under a parent at (10, 20) scaled by (2, 0.5), so
  // its local position must become ((30 - 10) / 2, (40 - 20) / 0.5) = (10, 40), and its local
  // scale must be halved in x and doubled in y.
  for (const Case c : {Case{"onto a moved parent", true, {100, -50, 2}, {1, 1, 1}},
                       Case{"onto a scaled parent", true, {10, 20, 0}, {2, 0.5f, 1}},
                       Case{"back to the root", false, {100, -50, 2}, {2, 2, 1}}}) {
    SCOPED_TRACE(c.what);
    engine::HeadlessGame game;
    auto& parent = game.world.CreateObject("parent");
    parent.SetPosition(c.parentAt);
    parent.SetLocalScale(c.parentScale);
    // Starts on the opposite side of the move: at the root when it is to gain a parent, under the
    // parent when it is to lose it.
    auto& card = game.world.CreateObject("card", c.toParent ? nullptr : &parent);
    card.SetPosition({30, 40, -0.01f});
    const Vec3 before = card.position(), scale = card.lossyScale();

    card.SetParent(c.toParent ? &parent : nullptr);
    EXPECT_EQ(card.parent(), c.toParent ? &parent : nullptr);
    EXPECT_NEAR(card.position().x, before.x, 1e-4);
    EXPECT_NEAR(card.position().y, before.y, 1e-4);
    EXPECT_NEAR(card.position().z, before.z, 1e-6);  // card depths step by 0.01
    EXPECT_NEAR(card.lossyScale().x, scale.x, 1e-6);
    EXPECT_NEAR(card.lossyScale().y, scale.y, 1e-6);

    parent.SetPosition(c.parentAt + Vec3{5, 0, 0});  // children follow their parent
    // Shows that the link really changed: a card now under the parent moves by the same 5 units,
    // while one sent back to the root stays where it was.
    EXPECT_NEAR(card.position().x, before.x + (c.toParent ? 5 : 0), 1e-4);
  }
}

TEST(Object, ReparentingRefusesLoops) {
  engine::HeadlessGame game;
  auto& a = game.world.CreateObject("a");
  auto& b = game.world.CreateObject("b", &a);
  // b is already a child of a, so accepting this would form a ring that no root leads to. Both
  // refused calls leave the tree as it was, which the single root confirms.
  a.SetParent(&b);
  a.SetParent(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(game.world.roots().size(), 1u);
}

TEST(Object, FindByPathAndChildByName) {
  engine::HeadlessGame game;
  auto& deck = game.world.CreateObject("Deck");
  auto& button = game.world.CreateObject("PileButton", &deck);
  auto& modal = game.world.CreateObject("Modal", &deck);
  auto& ok = game.world.CreateObject("OkButton", &modal);
  modal.SetActive(false);
  auto& other = game.world.CreateObject("Other");
  // A second Deck with its own PileButton, deeper in the tree and created later, so that a path
  // without a leading slash has two places to match.
  auto& nested = game.world.CreateObject("Deck", &other);
  game.world.CreateObject("PileButton", &nested);

  EXPECT_EQ(game.world.Find("Deck/PileButton"), &button);  // the first in tree order
  EXPECT_EQ(game.world.Find("/Deck/PileButton"), &button);
  EXPECT_EQ(game.world.Find("/Other/Deck/PileButton"), nested.FindChild("PileButton"));
  EXPECT_EQ(game.world.Find("/Deck"), &deck);
  EXPECT_EQ(game.world.Find("Deck/Modal"), nullptr);  // inactive
  // OkButton itself is active, but its parent Modal is not, and that is enough to hide it from
  // Find.
  EXPECT_EQ(game.world.Find("Modal/OkButton"), nullptr);
  EXPECT_EQ(game.world.Find("Nowhere"), nullptr);
  EXPECT_EQ(game.world.Find(""), nullptr);
  EXPECT_EQ(deck.FindChild("Modal"), &modal);  // inactive ones too
  EXPECT_EQ(deck.FindPath("Modal/OkButton"), &ok);
  EXPECT_EQ(deck.FindChild("OkButton"), nullptr);  // direct children only
  EXPECT_EQ(ok.Path(), "Deck/Modal/OkButton");
  // activeSelf is the object's own flag; activeInHierarchy also takes the inactive Modal above it
  // into account.
  EXPECT_FALSE(ok.activeInHierarchy());
  EXPECT_TRUE(ok.activeSelf());
}

TEST(Object, ComponentQueriesSkipInactiveObjects) {
  engine::HeadlessGame game;
  auto& a = game.world.CreateObject("a");
  // Created before b and given a marker too, so a query that ignored the active flag would return
  // this one first.
  auto& hidden = game.world.CreateObject("hidden");
  auto& b = game.world.CreateObject("b", &a);
  hidden.AddComponent<Marker>();
  b.AddComponent<Marker>();
  hidden.SetActive(false);
  EXPECT_EQ(game.world.FindObjectOfType<Marker>(), b.GetComponent<Marker>());
  EXPECT_EQ(game.world.FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(a.GetComponentInChildren<Marker>(), b.GetComponent<Marker>());
  EXPECT_EQ(game.world.FindComponentByTypeName("TestObjectMarker"), b.GetComponent<Marker>());
}

TEST(Object, LifecycleOrder) {
  std::vector<std::string> log;  // outlives the game, which tells its components when it ends
  engine::HeadlessGame game;
  game.scenes.AddScene(
      "Scenes/Lifecycle",
      {{"objects",
        {{{"name", "a"}, {"components", {{{"type", "TestObjectLifecycle"}}}}},
         {{"name", "off"}, {"active", false}, {"components", {{{"type", "TestObjectLifecycle"}}}}}}}});
  // Must be set before Load, because Awake already runs while the scene is loading.
  g_lifecycleLog = &log;
  ASSERT_TRUE(game.Load("Scenes/Lifecycle"));
  // Awake reaches the inactive object as well, whereas Start waits for a frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a awake", "off awake"}));
  log.clear();
  game.Frame();
  game.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a update", "a update"}));  // the inactive one waits

  log.clear();
  // Reached by its index among the roots, since Find skips inactive objects.
  game.world.roots()[1]->SetActive(true);
  game.Frame();
  // The late Start comes ahead of a's Update: within a frame, pending starts run before the
  // updates.
  EXPECT_EQ(log, (std::vector<std::string>{"off start", "a update", "off update"}));

  log.clear();
  game.world.Destroy(game.world.Find("a"));
  EXPECT_EQ(log, std::vector<std::string>{"a destroy"});  // at once
  game.Frame();
  // The frame that follows neither updates a nor tells it a second time that it was destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"a destroy", "off update"}));
  // Cleared while the log still exists, so the global does not keep pointing at a local vector. It
  // also silences the calls made when the game ends just after this.
  g_lifecycleLog = nullptr;
}

TEST(Object, InstantiateCopiesAndAwakens) {
  engine::HeadlessGame game;
  auto& original = game.world.CreateObject("Card");
  original.SetTag("Card");
  original.SetLocalScale({2, 2, 1});
  auto& image = game.world.CreateObject("Image", &original);
  image.AddComponent<engine::Image>().color = engine::Color::FromBytes(255, 0, 0);
  auto& pile = game.world.CreateObject("Pile");
  pile.SetPosition({100, 0, 0});

  // The position given is a world position: under a pile at (100, 0, 0) the copy sits at local
  // (20, 30, -1). The scale, by contrast, is carried over as the local one.
  GameObject* copy = game.world.Instantiate(original, {120, 30, -1}, &pile);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &original);
  EXPECT_EQ(copy->parent(), &pile);
  EXPECT_EQ(copy->position(), (Vec3{120, 30, -1}));
  EXPECT_EQ(copy->tag(), "Card");
  EXPECT_EQ(copy->localScale(), (Vec3{2, 2, 1}));
  // The child and its component are duplicated along with the root, so the copy has an Image at
  // another address.
  auto* copied = copy->FindChild("Image")->GetComponent<engine::Image>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, image.GetComponent<engine::Image>());
  copied->color.a = 0;  // its own copy
  EXPECT_EQ(image.GetComponent<engine::Image>()->color.a, 1);
}

TEST(Object, RectOffsetsMoveOneEdgeOnly) {
  struct Case {
    const char* what;
    engine::Vec2 pivot;
  };
  for (const Case c :
       {Case{"centred pivot", {0.5f, 0.5f}}, Case{"top pivot", {0.5f, 1}}, Case{"corner pivot", {0, 0}}}) {
    SCOPED_TRACE(c.what);
    engine::RectTransform r;
    r.pivot = c.pivot;
    r.anchoredPosition = {10, 20};
    r.sizeDelta = {200, 100};
    const engine::Vec2 min = r.offsetMin(), max = r.offsetMax();
    EXPECT_FLOAT_EQ(max.x - min.x, 200);
    EXPECT_FLOAT_EQ(max.y - min.y, 100);
    // To hold the bottom edge still, the anchored position has to move as well as the size, by an
    // amount that depends on the pivot: down 118.5 for the centred one, down 237 for the top one
    // and not at all for the corner one.
    r.SetOffsetMax({max.x, max.y - 237});  // the top edge moves down for the banner
    EXPECT_EQ(r.offsetMin(), min);
    EXPECT_FLOAT_EQ(r.offsetMax().y, max.y - 237);
    // The height becomes -137 and is not clamped at zero; clamping would put the top edge
    // somewhere other than asked.
    EXPECT_FLOAT_EQ(r.sizeDelta.y, 100 - 237);
    r.SetOffsetMin({min.x + 5, min.y});
    EXPECT_FLOAT_EQ(r.offsetMin().x, min.x + 5);
    EXPECT_FLOAT_EQ(r.offsetMax().x, max.x);
  }
}

TEST(Object, StretchedRectFillsItsParent) {
  engine::HeadlessGame game({1536, 2048, 320});
  auto& camera = game.world.CreateObject("Main Camera");
  camera.SetPosition({0, 0, -10});
  camera.AddComponent<engine::Camera>();
  auto& canvas = game.world.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  auto& panel = game.world.CreateObject("Panel", &canvas);
  panel.MakeRect();
  panel.rect()->anchorMin = {0, 0};
  panel.rect()->anchorMax = {1, 1};
  panel.rect()->sizeDelta = {0, 0};
  panel.rect()->SetOffsetMax({0, -100});  // leave 100 units free at the top
  // The canvas spans the camera's view, 768 by 1024 units here. Anchors at 0 and 1 with no size
  // difference take all of it, and the top offset removes 100 from the height.
  EXPECT_EQ(panel.RectSize(), (engine::Vec2{768, 924}));
  const engine::Rect area = panel.WorldRect();
  EXPECT_FLOAT_EQ(area.x, -384);
  EXPECT_FLOAT_EQ(area.y, -512);
  // The rect's y is its bottom edge and world y grows upward, so the top is 512 - 100 = 412.
  EXPECT_FLOAT_EQ(area.y + area.h, 412);
}
