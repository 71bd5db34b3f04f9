#pragma once
// Lets a flow `co_await` a tween or a sequence: it resumes once, when the tween is killed —
// at its end (tweens kill themselves on completion) or earlier by `Kill`.
#include <functional>
#include <utility>

#include "platform/Flow.h"
#include "platform/Tween.h"

struct TweenAwaiter {
  engine::Tween tween;

  bool IsCompleted() const { return tween.IsComplete(); }
  // The continuation becomes the tween's one kill callback.
  void OnCompleted(std::function<void()> continuation) { tween.OnKill(std::move(continuation)); }
  void UnsafeOnCompleted(std::function<void()> continuation) { OnCompleted(std::move(continuation)); }
  void GetResult() const {}

  bool await_ready() const { return IsCompleted(); }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> handle) {
    UnsafeOnCompleted(engine::MakeResumer(handle));
  }
  void await_resume() const { GetResult(); }
};

struct TweenExtention {
  static TweenAwaiter GetAwaiter(engine::Tween tween) { return TweenAwaiter{tween}; }
};

namespace engine {
inline TweenAwaiter operator co_await(Tween tween) { return TweenExtention::GetAwaiter(tween); }
}  // namespace engine
