// Event: news that a class sends to whoever listens, without knowing who that is. The game's
// layers call downwards only; when a lower one has news for an upper one (a run finished, a
// download failed, an ad reward was earned) it emits an event, and the upper layer subscribes to
// it where the scene is wired. Main thread only, like the rest of the game logic.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vt {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void Subscribe(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  void Clear() { handlers_.clear(); }
  bool HasSubscribers() const { return !handlers_.empty(); }

  // Calls every handler in subscription order. A handler may subscribe more (they hear the next
  // emission, not this one) or emit again; it runs on a copy of the list for that reason.
  void Emit(Args... args) const {
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace vt
