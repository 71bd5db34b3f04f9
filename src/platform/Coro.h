#pragma once
// The one place that knows where the coroutine library lives: g++ ships <coroutine>,
// clang 14's libc++ (the browser build) only <experimental/coroutine>.
#if __has_include(<coroutine>) && !defined(SOLITAIRE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace coro
#else
#include <experimental/coroutine>
namespace coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace coro
#endif

// Awaiting a task hands control straight to it (symmetric transfer) where the target can
// make that call a tail call; WebAssembly without the tail-call feature cannot.
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define SOLITAIRE_SYMMETRIC_TRANSFER 0
#else
#define SOLITAIRE_SYMMETRIC_TRANSFER 1
#endif
