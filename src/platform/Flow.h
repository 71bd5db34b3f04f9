#pragma once
// Flows: the game's asynchronous procedures. A `Flow` is fire-and-forget: it runs at once
// up to its first await and then resumes from the frame loop. A `Task<T>` is lazy and is
// awaited by another flow. A flow started by a member function of a `FlowOwner` (every
// component is one) belongs to that owner: once the owner is cancelled or destroyed the flow
// never resumes again, and its frame is freed with the owner.
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Coro.h"

namespace engine {

// Shared by every frame of one flow (the root and the tasks it awaits).
struct FlowLife {
  bool alive = true;
};

class FlowOwner {
 public:
  FlowOwner() = default;
  FlowOwner(const FlowOwner&) {}  // a copy (a cloned component) starts with no flows
  FlowOwner& operator=(const FlowOwner&) { return *this; }
  virtual ~FlowOwner() { DestroyFlows(); }

  // After this no flow of the owner resumes; their frames stay until `DestroyFlows`.
  void CancelFlows();
  // Frees the frames of every suspended flow. Never call it from inside one of them.
  void DestroyFlows();
  bool flowsCancelled() const { return cancelled_; }
  std::size_t flowCount() const { return flows_.size(); }

  void AdoptFlow(coro::coroutine_handle<> handle, std::shared_ptr<FlowLife> life);
  void ReleaseFlow(coro::coroutine_handle<> handle);

 private:
  struct Entry {
    coro::coroutine_handle<> handle;
    std::shared_ptr<FlowLife> life;
  };
  std::vector<Entry> flows_;
  bool cancelled_ = false;
  bool destroying_ = false;
};

// Resumes a suspended frame only while its flow is alive. Awaiters hand these out as the
// continuation, so a late tween kill or a late web reply never touches a dead flow.
class Resumer {
 public:
  Resumer() = default;
  Resumer(std::weak_ptr<FlowLife> life, coro::coroutine_handle<> handle)
      : life_(std::move(life)), handle_(handle) {}
  void operator()() const {
    // A copy: clang 14's experimental handle has no const resume().
    if (auto life = life_.lock(); life && life->alive && handle_) coro::coroutine_handle<>(handle_).resume();
  }

 private:
  std::weak_ptr<FlowLife> life_;
  coro::coroutine_handle<> handle_;
};

template <class Promise>
Resumer MakeResumer(coro::coroutine_handle<Promise> handle) {
  return Resumer(handle.promise().life, handle);
}

class Flow {
 public:
  struct promise_type {
    std::shared_ptr<FlowLife> life = std::make_shared<FlowLife>();
    FlowOwner* owner = nullptr;

    promise_type() = default;
    // A member coroutine of an owner receives the object first: it becomes the owner.
    template <class Self, class... Args>
    requires std::is_base_of_v<FlowOwner, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&...) : owner(&self) {}

    ~promise_type() {
      life->alive = false;
      if (owner) owner->ReleaseFlow(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    Flow get_return_object() {
      if (owner) {
        if (owner->flowsCancelled()) life->alive = false;
        owner->AdoptFlow(coro::coroutine_handle<promise_type>::from_promise(*this), life);
      }
      return {};
    }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

namespace detail {
template <class T>
struct TaskValue {
  std::optional<T> value;
  void return_value(T v) { value = std::move(v); }
  T take() { return std::move(*value); }
};
template <>
struct TaskValue<void> {
  void return_void() noexcept {}
  void take() {}
};
}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::TaskValue<T> {
    std::shared_ptr<FlowLife> life;  // the awaiting flow's, set when awaited
    coro::coroutine_handle<> continuation;
    bool starting = false;  // inside the await that started it (no symmetric transfer)

    Task get_return_object() { return Task(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
#if SOLITAIRE_SYMMETRIC_TRANSFER
      coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : coro::noop_coroutine();
      }
#else
      // A task that ends inside the await that started it lets that await go on by itself;
      // one that ends later resumes its awaiter from here.
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.starting) return;
        if (auto next = p.continuation) next.resume();
      }
#endif
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
  };

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
#if SOLITAIRE_SYMMETRIC_TRANSFER
  template <class Promise>
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<Promise> outer) {
    handle_.promise().continuation = outer;
    handle_.promise().life = outer.promise().life;
    return handle_;
  }
#else
  // Runs the task up to its first suspension; when it has already ended, the awaiter goes
  // on at once instead of being resumed from inside the task.
  template <class Promise>
  bool await_suspend(coro::coroutine_handle<Promise> outer) {
    auto& p = handle_.promise();
    p.continuation = outer;
    p.life = outer.promise().life;
    p.starting = true;
    handle_.resume();
    p.starting = false;
    return !handle_.done();
  }
#endif
  T await_resume() { return handle_.promise().take(); }

 private:
  explicit Task(coro::coroutine_handle<promise_type> h) : handle_(h) {}
  coro::coroutine_handle<promise_type> handle_;
};

class CancellationToken {
 public:
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
  bool IsCancellationRequested() const { return flag_ && *flag_; }

 private:
  std::shared_ptr<const bool> flag_;
};

class CancellationSource {
 public:
  void Cancel() { *flag_ = true; }
  bool IsCancellationRequested() const { return *flag_; }
  CancellationToken Token() const { return CancellationToken(flag_); }

 private:
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

}  // namespace engine
