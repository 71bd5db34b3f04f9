// Flows: delays on game time, tasks awaited by flows, and flows that end silently when their
// owner goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "async/TweenAwaiter.h"
#include "async/WebRequestAwaiter.h"
#include "platform/Registry.h"
#include "platform/headless/HeadlessGame.h"

namespace {

// Counts itself when the coroutine frame that holds it is freed.
struct FrameGuard {
  // Points at a counter in the test's own scope, so the coroutine frame holding the guard must be
  // gone before that counter is.
  int* freed;
  // Runs both when the coroutine finishes and when its frame is destroyed while still suspended,
  // so the count shows that a frame was freed, not that its code reached the end.
  ~FrameGuard() { ++*freed; }
};

// Selects which co_await AwaitOne suspends on, so the same ownership checks run against each kind
// of awaitable.
enum class Await { Delay, Tween, Request, Task };

// What AwaitOne may wait on. The Tween case dereferences other and the Request case awaits op;
// Delay and Task touch neither, so an empty Awaited will do for them.
struct Awaited {
  engine::GameObject* other = nullptr;
  std::shared_ptr<engine::WebRequestOperation> op;
};

class Stepper : public engine::ComponentOf<Stepper> {
 public:
  static constexpr const char* kTypeName = "TestFlowStepper";
  int resumes = 0;
  // The world's frame count when Wait resumed; it stays 0 until then.
  std::uint64_t resumedFrame = 0;
  std::vector<std::string> log;
  int result = 0;

  engine::Flow Wait(int milliseconds) {
    log.push_back("before");
    co_await world().Delay(milliseconds);
    ++resumes;
    resumedFrame = world().frameCount();
  }

  // Being a task, it does not run at the call: "task" is logged when the caller awaits it. The 10
  // ms delay then suspends it and its caller together, and the value goes back through co_await,
  // 21 giving 42.
  engine::Task<int> Double(int value) {
    log.push_back("task");
    co_await world().Delay(10);
    log.push_back("task resumed");
    co_return value * 2;
  }
  // Finishes without suspending, so awaiting it must let the caller go on within the same frame.
  engine::Task<> Nothing() { co_return; }
  engine::Flow UseTasks() {
    log.push_back("flow");
    engine::Task<int> task = Double(21);
    log.push_back("made");
    result = co_await task;
    co_await Nothing();
    ++resumes;
  }

  // Holds a second guard on the same counter, one call deeper than AwaitOne's. Freeing the outer
  // flow has to free this nested frame too, which makes the count 2.
  engine::Task<> GuardedDelay(int* freed) {
    FrameGuard guard{freed};
    co_await world().Delay(100);
  }
  // The parameters are copied into the coroutine frame, so the flow holds its own share of op
  // while suspended. The two pointers still refer to the test's locals. *resumed goes up when the
  // chosen await hands control back.
  engine::Flow AwaitOne(Await kind, Awaited what, int* freed, int* resumed) {
    FrameGuard guard{freed};
    switch (kind) {
      case Await::Delay:
        co_await world().Delay(100);
        break;
      case Await::Tween:
        co_await world().tweens().Move(*what.other, {50, 0, 0}, 0.2f);
        break;
      case Await::Request:
        co_await what.op;
        break;
      case Await::Task:
        co_await GuardedDelay(freed);
        break;
    }
    ++*resumed;
  }

  // Destroys its own object, then goes on as a flow might.
  engine::Flow DestroySelfThen(bool awaitAfter, int* resumed) {
    // The object has to outlast this call, because the next lines still use the component. The
    // removal comes later, during a frame.
    world().Destroy(&gameObject());
    if (awaitAfter) co_await world().Delay(10);
    ++*resumed;
  }

  // Cancelling the token does not wake or end the flow: the delay runs its full time and the flow
  // itself must look at the token before it touches any state.
  engine::Flow Overtakable(engine::CancellationToken token) {
    co_await world().Delay(100);
    if (token.IsCancellationRequested()) co_return;
    ++resumes;
  }
};

// Destroys another object when its delay is over.
class Destroyer : public engine::ComponentOf<Destroyer> {
 public:
  static constexpr const char* kTypeName = "TestFlowDestroyer";
  engine::Flow DestroyLater(engine::GameObject* victim) {
    co_await world().Delay(100);
    world().Destroy(victim);
  }
};

// Belongs to no component, so no owner's destruction ends it. Both arguments are references and
// must outlive the delay.
engine::Flow FreeFlow(engine::World& world, int& resumed) {
  co_await world.Delay(10);
  ++resumed;
}

}  // namespace

TEST(Flow, DelayResumesAtTheFirstFrameThatReachesIt) {
  struct Case {
    int milliseconds;
    std::uint64_t frame;
  };
  // A frame lasts 1/60 s, about 16.7 ms: 16 ms fits in the first frame, 17 ms needs a second, and
  // 100 ms and 1000 ms fall exactly on frames 6 and 60, where a rounding error would show as one
  // frame late. A delay of 0 still waits for a frame.
  for (const Case c : {Case{0, 1}, Case{10, 1}, Case{16, 1}, Case{17, 2}, Case{100, 6}, Case{1000, 60}}) {
    SCOPED_TRACE(c.milliseconds);
    engine::HeadlessGame game;
    auto& s = game.world.CreateObject("s").AddComponent<Stepper>();
    s.Wait(c.milliseconds);
    EXPECT_EQ(s.log, std::vector<std::string>{"before"});  // ran at once up to the await
    game.Run(2.0);
    EXPECT_EQ(s.resumes, 1);
    EXPECT_EQ(s.resumedFrame, c.frame);
  }
}

TEST(Flow, DelayCountsFromTheAwaitNotFromTheStart) {
  engine::HeadlessGame game;
  game.Run(0.5);
  auto& s = game.world.CreateObject("s").AddComponent<Stepper>();
  s.Wait(10);
  game.Frame();
  // Half a second is 30 frames, so a 10 ms delay awaited after them ends in the 31st.
  EXPECT_EQ(s.resumedFrame, 31u);
}

TEST(Flow, TaskRunsWhenAwaitedAndHandsBackItsValue) {
  engine::HeadlessGame game;
  auto& s = game.world.CreateObject("s").AddComponent<Stepper>();
  s.UseTasks();
  // "made" comes before "task" because creating the task ran none of its body.
  EXPECT_EQ(s.log, (std::vector<std::string>{"flow", "made", "task"}));  // lazy until awaited
  game.Frame();
  EXPECT_EQ(s.result, 42);
  EXPECT_EQ(s.resumes, 1);
  EXPECT_EQ(s.flowCount(), 0u);  // a finished flow lets go of its owner
}

TEST(Flow, FreeFlowResumes) {
  engine::HeadlessGame game;
  int resumed = 0;
  FreeFlow(game.world, resumed);
  game.Frame();
  EXPECT_EQ(resumed, 1);
}

// The game leans on this to end overtaken flows silently: once the owner's object is
// destroyed nothing resumes, whatever it awaited, and its frame is freed (no leak).
TEST(Flow, OwnerDestroyedMidAwaitNeverResumesAndFreesTheFrame) {
  struct Case {
    Await kind;
    const char* what;
    int frames;  // coroutine frames holding a guard
  };
  for (const Case c : {Case{Await::Delay, "delay", 1}, Case{Await::Tween, "tween", 1},
                       Case{Await::Request, "web request", 1}, Case{Await::Task, "task", 2}}) {
    SCOPED_TRACE(c.what);
    engine::HeadlessGame game;
    auto& owner = game.world.CreateObject("owner");
    auto& s = owner.AddComponent<Stepper>();
    // The card is a separate object, so destroying the owner leaves the tween its target. The test
    // keeps its own share of the operation and can complete it after the flow is gone.
    Awaited what{&game.world.CreateObject("card"),
                 std::make_shared<engine::WebRequestOperation>(std::make_shared<engine::WebRequest>())};
    int freed = 0, resumed = 0;
    s.AwaitOne(c.kind, what, &freed, &resumed);
    game.Frame();
    game.world.Destroy(&owner);
    game.Frame();
    EXPECT_EQ(freed, c.frames);

    game.Run(1.0);
    // Completing the request this late checks that the operation no longer tries to resume the
    // freed coroutine.
    what.op->Complete();
    EXPECT_EQ(resumed, 0);
    if (c.kind == Await::Tween) {
      EXPECT_EQ(what.other->position().x, 50);  // the tween itself ran on
    }
  }
}

// The counterpart of the test above: without it, awaits that never resumed at all would pass there
// too.
TEST(Flow, SameAwaitsResumeWhileTheOwnerLives) {
  for (const Await kind : {Await::Delay, Await::Tween, Await::Request, Await::Task}) {
    engine::HeadlessGame game;
    auto& s = game.world.CreateObject("owner").AddComponent<Stepper>();
    Awaited what{&game.world.CreateObject("card"),
                 std::make_shared<engine::WebRequestOperation>(std::make_shared<engine::WebRequest>())};
    int freed = 0, resumed = 0;
    s.AwaitOne(kind, what, &freed, &resumed);
    // Half a second covers both the 100 ms delays and the 0.2 s tween.
    game.Run(0.5);
    // No frame runs after this, so the waiting flow has to resume inside Complete itself.
    what.op->Complete();
    EXPECT_EQ(resumed, 1) << static_cast<int>(kind);
    EXPECT_EQ(freed, kind == Await::Task ? 2 : 1);
  }
}

TEST(Flow, FlowThatDestroysItsOwnObjectStopsSafely) {
  for (const bool awaitAfter : {false, true}) {
    engine::HeadlessGame game;
    auto& s = game.world.CreateObject("self").AddComponent<Stepper>();
    int resumed = 0;
    s.DestroySelfThen(awaitAfter, &resumed);
    EXPECT_EQ(resumed, awaitAfter ? 0 : 1);  // code after the destroy, up to an await, still runs
    game.Run(0.5);
    EXPECT_EQ(resumed, awaitAfter ? 0 : 1);
    EXPECT_EQ(game.world.Find("self"), nullptr);
  }
}

TEST(Flow, ObjectDestroyedByAFlowDueInTheSameFrameDoesNotResume) {
  engine::HeadlessGame game;
  auto& d = game.world.CreateObject("first").AddComponent<Destroyer>();
  auto& victim = game.world.CreateObject("victim");
  auto& s = victim.AddComponent<Stepper>();
  int freed = 0, resumed = 0;
  // Must start before the victim's flow: both delays are 100 ms, and the test needs the destroyer
  // to resume first in the frame they share.
  d.DestroyLater(&victim);
  s.AwaitOne(Await::Delay, {}, &freed, &resumed);  // due in the same frame, after the destroyer
  game.Run(0.5);
  EXPECT_EQ(game.world.Find("victim"), nullptr);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(freed, 1);
}

TEST(Flow, CancelledOwnerResumesNothingNewOrOld) {
  engine::HeadlessGame game;
  auto& s = game.world.CreateObject("s").AddComponent<Stepper>();
  s.Wait(10);
  s.CancelFlows();
  s.Wait(10);  // started after the cancel: runs to its first await only
  EXPECT_EQ(s.log, (std::vector<std::string>{"before", "before"}));
  game.Run(0.5);
  EXPECT_EQ(s.resumes, 0);
  // Cancelling stops the flows from resuming; this call then lets go of them, leaving the count at
  // 0.
  s.DestroyFlows();
  EXPECT_EQ(s.flowCount(), 0u);
}

TEST(Flow, OvertakenFlowChecksItsTokenAfterResuming) {
  engine::HeadlessGame game;
  auto& s = game.world.CreateObject("s").AddComponent<Stepper>();
  engine::CancellationSource first, second;
  EXPECT_FALSE(engine::CancellationToken().IsCancellationRequested());
  s.Overtakable(first.Token());
  first.Cancel();  // a restart overtakes the first load
  s.Overtakable(second.Token());
  EXPECT_TRUE(first.IsCancellationRequested());
  EXPECT_FALSE(second.Token().IsCancellationRequested());
  game.Run(0.5);
  // Both delays end in the same frame and both flows resume, but the first sees its cancelled
  // token and returns, so the count is 1, not 2.
  EXPECT_EQ(s.resumes, 1);
}

namespace {

// Set by the test for as long as its game lives. Note writes through it unchecked, so it must
// point at a log before any phase or destructor runs.
std::vector<std::string>* g_frameLog = nullptr;

// Takes part in every phase of one frame and notes when each one reaches it.
class FramePhases : public engine::ComponentOf<FramePhases>, public engine::IPointerClickHandler {
 public:
  static constexpr const char* kTypeName = "TestFramePhases";
  std::shared_ptr<engine::WebRequestOperation> op;
  engine::GameObject* doomed = nullptr;
  void Awake() override { Note("awake " + gameObject().name()); }
  void Start() override { Note("start"); }
  void Update() override {
    // The copy loaded from the next scene has no doomed object and stays silent here. Clearing the
    // pointer below also makes the first copy act once.
    if (!doomed) return;
    Note("update");
    world().Destroy(doomed);
    doomed = nullptr;
    world().LoadScene("Scenes/FrameNext");
  }
  void OnPointerClick(const engine::PointerEvent&) override { Note("click"); }
  engine::Flow AwaitTween() {
    co_await world().tweens().MoveX(gameObject(), 10, 1 / 60.0f);
    Note("tween");
  }
  engine::Flow AwaitDelay() {
    co_await world().Delay(10);
    Note("delay");
  }
  engine::Flow AwaitRequest() {
    co_await op;
    Note("http");
  }
  static void Note(std::string what) { g_frameLog->push_back(std::move(what)); }
};

// Logs from its destructor, which shows when the destroyed object's memory is really released
// rather than when Destroy was called.
class NotesWhenFreed : public engine::ComponentOf<NotesWhenFreed> {
 public:
  static constexpr const char* kTypeName = "TestNotesWhenFreed";
  ~NotesWhenFreed() override { FramePhases::Note("freed"); }
};

// Lets the scene data below create the component by its type name, "TestFramePhases".
const engine::RegisterComponent<FramePhases> registerFramePhases;

class AnswersAtPoll : public engine::HttpClient {
 public:
  std::shared_ptr<engine::WebRequestOperation> op;
  std::shared_ptr<engine::WebRequestOperation> Send(std::shared_ptr<engine::WebRequest>) override {
    return op;
  }
  // Answers the request from inside the frame, so the log shows where polling falls among the
  // other phases.
  void Poll() override {
    if (op) op->Complete();
  }
  bool Busy() const override { return op && !op->isDone(); }
};

}  // namespace

TEST(Flow, OneFrameRunsItsPhasesInOrder) {
  std::vector<std::string> log;
  g_frameLog = &log;
  {
    engine::HeadlessGame game;
    AnswersAtPoll http;
    http.op = std::make_shared<engine::WebRequestOperation>(std::make_shared<engine::WebRequest>());
    game.platform.SetHttp(&http);
    game.scenes.AddScene(
        "Scenes/FrameNext",
        {{"objects", {{{"name", "Next"}, {"components", {{{"type", "TestFramePhases"}}}}}}}});
    auto& camera = game.world.CreateObject("Main Camera");
    camera.SetPosition({0, 0, -10});
    camera.AddComponent<engine::Camera>();
    auto& o = game.world.CreateObject("o");
    o.AddComponent<engine::BoxCollider>();
    auto& phases = o.AddComponent<FramePhases>();
    phases.op = http.op;
    phases.doomed = &game.world.CreateObject("doomed");
    phases.doomed->AddComponent<NotesWhenFreed>();
    // Each wait fits into one frame: the tween lasts 1/60 s, the delay 10 ms, and the request is
    // answered at the first poll.
    phases.AwaitTween();
    phases.AwaitDelay();
    phases.AwaitRequest();
    // The collider at the origin lies in front of the camera, so a press and release at this
    // screen point click the object.
    const engine::Vec2 at = game.world.WorldToScreen({0, 0, 0});
    game.world.PointerDown(at);
    game.world.PointerUp(at);
    game.Frame();
    // Update asks for the destroy and the scene load, yet all three flows still resume before
    // "freed" and "awake Next": both requests wait for the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "start", "update", "tween", "delay", "http", "freed",
                                             "awake Next"}));
    // The client is destroyed before the game, being declared after it, so the platform must drop
    // its pointer first.
    game.platform.SetHttp(nullptr);
  }
  // Reset after the inner block, so components freed along with the game can still write to the
  // log.
  g_frameLog = nullptr;
}
