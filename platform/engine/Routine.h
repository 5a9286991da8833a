// Resumable routines as C++20 coroutines. A member function returning `Routine` may
// `co_await NextFrame{}`, `co_await Seconds{t}` (scaled time), `co_await SecondsRealtime{t}`
// (unscaled time) or `co_await Until{pred}`. Routines are started through
// Component::StartCoroutine, which runs them at once up to their first wait; the engine resumes
// them once per frame (never in the frame in which they began waiting).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace vt {

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double waitAmount = 0.0;  // seconds, for the two timed waits
    std::function<bool()> until;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // Suspended at creation so that the scheduler decides when the first step runs.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_{};
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double amount = 0.0;
  std::function<bool()> pred;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = kind;
    h.promise().waitAmount = amount;
    h.promise().until = std::move(pred);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame {
  detail::WaitAwaiter operator co_await() const { return {WaitKind::NextFrame, 0.0, {}}; }
};
struct Seconds {
  double seconds;
  detail::WaitAwaiter operator co_await() const { return {WaitKind::Seconds, seconds, {}}; }
};
struct SecondsRealtime {
  double seconds;
  detail::WaitAwaiter operator co_await() const { return {WaitKind::SecondsRealtime, seconds, {}}; }
};
struct Until {
  std::function<bool()> pred;
  detail::WaitAwaiter operator co_await() const { return {WaitKind::Until, 0.0, pred}; }
};

}  // namespace vt
