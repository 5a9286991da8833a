#include "platform/automation/ScriptDriver.h"

#include <cmath>
#include <sstream>

#include "platform/automation/Registry.h"
#include "platform/input/Input.h"

namespace vt {

namespace {

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream is(s);
  std::string w;
  while (is >> w) out.push_back(w);
  return out;
}

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool ParseNumber(const std::string& s, double& v) {
  try {
    std::size_t used = 0;
    v = std::stod(s, &used);
    return used == s.size() && std::isfinite(v);
  } catch (...) {
    return false;
  }
}

nlohmann::json Vec(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, AutomationHooks hooks, std::ostream& out)
    : engine_(engine), hooks_(std::move(hooks)), out_(out) {}

void ScriptDriver::Print(const nlohmann::json& j) { out_ << j.dump() << std::endl; }

void ScriptDriver::Error(const std::string& message) {
  hadError_ = true;
  Print({{"error", message}});
}

void ScriptDriver::Frames(long n) {
  for (long i = 0; i < n && !engine_.quitRequested; ++i) {
    if (hooks_.stepFrame)
      hooks_.stepFrame();
    else
      engine_.Step(Engine::kHeadlessStep);
  }
}

GameObject* ScriptDriver::Resolve(const std::string& ref) const {
  if (GameObject* o = AutomationRegistry::Get().Find(ref)) return o;
  return engine_.FindByPath(ref);
}

bool ScriptDriver::CheckCondition(GameObject* obj, const std::string& cond, bool& ok) {
  ok = true;
  if (cond == "active") return obj->activeInHierarchy();
  if (cond == "inactive") return !obj->activeInHierarchy();
  if (cond.rfind("text=", 0) == 0) {
    if (!hooks_.text) {
      ok = false;
      return false;
    }
    auto t = hooks_.text(obj);
    return t && *t == cond.substr(5);
  }
  ok = false;
  return false;
}

int ScriptDriver::Run(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    if (!Execute(line)) break;
    if (engine_.quitRequested) break;
  }
  return hadError_ ? 1 : 0;
}

bool ScriptDriver::Execute(const std::string& rawLine) {
  std::string line = rawLine;
  if (std::size_t hash = line.find('#'); hash != std::string::npos) {
    // A '#' starts a comment unless it is part of an argument such as a colour in text=.
    if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') line = line.substr(0, hash);
  }
  line = Trim(line);
  if (line.empty()) return true;
  std::vector<std::string> a = Split(line);
  const std::string& cmd = a[0];
  auto needArgs = [&](std::size_t n) {
    if (a.size() < n + 1) {
      Error("'" + cmd + "' needs " + std::to_string(n) + " argument(s)");
      return false;
    }
    return true;
  };
  auto resolve = [&](const std::string& ref) -> GameObject* {
    GameObject* o = Resolve(ref);
    if (!o) Error("no object for '" + ref + "'");
    return o;
  };

  if (cmd == "quit") return false;

  if (cmd == "frames" || cmd == "seconds") {
    if (!needArgs(1)) return true;
    double v;
    if (!ParseNumber(a[1], v) || v < 0) {
      Error("'" + cmd + "' needs a non-negative number");
      return true;
    }
    Frames(cmd == "frames" ? static_cast<long>(v) : static_cast<long>(std::ceil(v * 60.0 - 1e-9)));
    return true;
  }

  if (cmd == "until") {
    if (!needArgs(2)) return true;
    std::string ref = a[1];
    std::string rest = Trim(line.substr(line.find(ref, 5) + ref.size()));
    double timeout = 30.0;
    std::size_t tpos = rest.rfind(" timeout ");
    if (tpos != std::string::npos) {
      double t;
      if (ParseNumber(Trim(rest.substr(tpos + 9)), t)) {
        timeout = t;
        rest = Trim(rest.substr(0, tpos));
      }
    }
    long maxFrames = static_cast<long>(std::ceil(timeout * 60.0));
    for (long f = 0;; ++f) {
      GameObject* obj = Resolve(ref);
      if (obj) {
        bool ok;
        bool holds = CheckCondition(obj, rest, ok);
        if (!ok) {
          Error("unknown condition '" + rest + "'");
          return true;
        }
        if (holds) return true;
      }
      if (f >= maxFrames || engine_.quitRequested) {
        Error("timed out waiting for " + ref + " " + rest);
        return true;
      }
      Frames(1);
    }
  }

  if (cmd == "click") {
    if (!needArgs(1)) return true;
    GameObject* obj = resolve(a[1]);
    if (!obj) return true;
    if (!hooks_.clickPoint) {
      Error("not available");
      return true;
    }
    auto p = hooks_.clickPoint(obj);
    if (!p) {
      Error("'" + a[1] + "' is not clickable");
      return true;
    }
    Input::QueuePointerDown(*p);
    Frames(1);
    Input::QueuePointerUp();
    Frames(1);
    return true;
  }

  if (cmd == "pointer") {
    if (!needArgs(1)) return true;
    if (a[1] == "up") {
      Input::QueuePointerUp();
      return true;
    }
    if (a[1] == "wheel") {
      double n;
      if (!needArgs(2)) return true;
      if (!ParseNumber(a[2], n) || std::abs(n) > 1000.0) {
        Error("pointer wheel needs a number of notches (positive = up)");
        return true;
      }
      Input::QueueWheel(static_cast<float>(n));
      return true;
    }
    if ((a[1] == "down" || a[1] == "move") && needArgs(3)) {
      double x, y;
      if (!ParseNumber(a[2], x) || !ParseNumber(a[3], y)) {
        Error("pointer needs X Y in pixels");
        return true;
      }
      int h = hooks_.screenHeight ? hooks_.screenHeight() : 0;
      Vec2 p(static_cast<float>(x), static_cast<float>(h > 0 ? h - y : y));
      if (a[1] == "down")
        Input::QueuePointerDown(p);
      else
        Input::QueuePointerMove(p);
      return true;
    }
    if (a[1] != "down" && a[1] != "move") Error("pointer takes down, move, up or wheel");
    return true;
  }

  if (cmd == "key") {
    if (!needArgs(1)) return true;
    if (a.size() > 2 && a[2] != "down" && a[2] != "up") {
      Error("key takes a name and optionally down or up");
      return true;
    }
    if (a.size() > 2 && a[2] == "down")
      Input::QueueKeyDown(a[1]);
    else if (a.size() > 2)
      Input::QueueKeyUp(a[1]);
    else
      Input::QueueKey(a[1]);
    return true;
  }

  if (cmd == "drop" || cmd == "type") {
    // The rest of the line, so a path or a text may hold spaces. `drop` posts what a file
    // dropped on the window posts; `type` what the keyboard's text input posts.
    if (!needArgs(1)) return true;
    std::string rest = Trim(line.substr(line.find(cmd) + cmd.size()));
    if (cmd == "drop")
      Input::QueueDrop(rest);
    else
      Input::QueueText(rest);
    return true;
  }

  if (cmd == "focus") {
    if (!needArgs(1)) return true;
    if (a[1] != "gained" && a[1] != "lost") {
      Error("focus takes gained or lost");
      return true;
    }
    Input::QueueFocus(a[1] == "gained");
    return true;
  }

  if (cmd == "text") {
    if (!needArgs(1)) return true;
    GameObject* obj = resolve(a[1]);
    if (!obj) return true;
    auto t = hooks_.text ? hooks_.text(obj) : std::nullopt;
    if (!t) {
      Error("'" + a[1] + "' has no label");
      return true;
    }
    Print({{"text", *t}});
    return true;
  }

  if (cmd == "active") {
    if (!needArgs(1)) return true;
    GameObject* obj = resolve(a[1]);
    if (obj) Print({{"active", obj->activeInHierarchy()}});
    return true;
  }

  if (cmd == "get") {
    if (!needArgs(2)) return true;
    GameObject* obj = resolve(a[1]);
    if (!obj) return true;
    const std::string& prop = a[2];
    Transform& t = obj->transform;
    if (prop == "position") return Print({{"value", Vec(t.position())}}), true;
    if (prop == "localPosition") return Print({{"value", Vec(t.localPosition)}}), true;
    if (prop == "euler") return Print({{"value", Vec(t.localEulerAngles())}}), true;
    if (prop == "scale") return Print({{"value", Vec(t.localScale)}}), true;
    if (hooks_.property) {
      if (auto v = hooks_.property(obj, prop)) {
        Print({{"value", *v}});
        return true;
      }
    }
    Error("'" + a[1] + "' has no property '" + prop + "'");
    return true;
  }

  if (cmd == "pref") {
    if (!needArgs(1)) return true;
    if (!hooks_.prefGet) return Error("not available"), true;
    auto v = hooks_.prefGet(a[1]);
    if (!v) return Error("could not read '" + a[1] + "'"), true;
    Print({{"value", *v}});
    return true;
  }

  if (cmd == "setpref") {
    if (!needArgs(2)) return true;
    if (!hooks_.prefSet) return Error("not available"), true;
    double v;
    if (!ParseNumber(a[2], v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
      return Error("setpref needs a 32-bit integer"), true;
    if (!hooks_.prefSet(a[1], static_cast<int>(v))) Error("could not write '" + a[1] + "'");
    return true;
  }

  if (cmd == "log") {
    if (!hooks_.logDrain) return Error("not available"), true;
    Print({{"log", hooks_.logDrain()}});
    return true;
  }

  if (cmd == "screenshot") {
    if (!needArgs(1)) return true;
    if (!hooks_.screenshot) return Error("not available"), true;
    std::string err = hooks_.screenshot(a[1]);
    if (!err.empty()) Error(err);
    return true;
  }

  if (cmd == "ads") {
    if (!needArgs(1)) return true;
    if (!hooks_.ads) return Error("not available"), true;
    std::string err = hooks_.ads(std::vector<std::string>(a.begin() + 1, a.end()));
    if (!err.empty()) Error(err);
    return true;
  }

  if (cmd == "resize") {
    if (!needArgs(2)) return true;
    double w, h;
    if (!ParseNumber(a[1], w) || !ParseNumber(a[2], h) || w != std::floor(w) ||
        h != std::floor(h) || w < 1 || h < 1 || w > 16384 || h > 16384)
      return Error("resize needs W H in pixels (1 to 16384)"), true;
    if (!hooks_.resize) return Error("not available"), true;
    std::string err = hooks_.resize(static_cast<int>(w), static_cast<int>(h));
    if (!err.empty()) Error(err);
    return true;
  }

  Error("unknown command '" + cmd + "'");
  return true;
}

}  // namespace vt
