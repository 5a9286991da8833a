/*
 * Turns script lines into engine actions and JSON answers. Start strips the comment, splits the
 * line into words, finds the command in the table and calls its handler, which answers at once,
 * queues input, or queues waits in pending_. NeedsFrame works through that queue and says when a
 * frame is due. Execute steps those frames itself; a host with its own loop calls Start, then
 * NeedsFrame around its frames until it returns false, and only then starts the next line.
 * Handlers report bad input through Error and still return true, so the script goes on.
 */
#include "platform/automation/ScriptDriver.h"

#include <cctype>
#include <cmath>
#include <exception>

#include "platform/automation/Registry.h"
#include "platform/input/Input.h"

namespace vt {

namespace {

// What separates words and what is trimmed from a line's ends: one set for both, so a line
// holding only a form feed or vertical tab is blank to either.
constexpr const char* kBlanks = " \t\r\n\f\v";

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = s.find_first_not_of(kBlanks);
  while (at != std::string::npos) {
    std::size_t end = s.find_first_of(kBlanks, at);
    out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : s.find_first_not_of(kBlanks, end);
  }
  return out;
}

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(kBlanks);
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(kBlanks);
  return s.substr(a, b - a + 1);
}

// std::stod throws when the text does not start with a number or the value overflows a double, but
// stops quietly at the first character it cannot use. The count of used characters catches that
// case: "12x" uses 2 of 3 and is refused. "inf" and "nan" do parse, so isfinite turns them away.
// After false, v may hold a partial result.
bool ParseNumber(const std::string& s, double& v) {
  try {
    std::size_t used = 0;
    v = std::stod(s, &used);
    return used == s.size() && std::isfinite(v);
  } catch (...) {
    return false;
  }
}

// A number that must fit what it is converted to (a frame count, pixels): outside [lo, hi] it
// is refused rather than cast.
bool ParseNumberIn(const std::string& s, double lo, double hi, double& v) {
  return ParseNumber(s, v) && v >= lo && v <= hi;
}

// The longest wait one command may ask for: a day of frames.
constexpr double kMaxSeconds = 86400.0;
constexpr double kMaxFrames = kMaxSeconds * 60.0;
// Pointer coordinates beyond this are no place on any screen.
constexpr double kMaxPixels = 1e6;

nlohmann::json Vec(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, AutomationHooks hooks, std::ostream& out)
    : engine_(engine), hooks_(std::move(hooks)), out_(out) {}

// Answers carry texts from outside (catalog names, captions, the script line itself) that need
// not be valid UTF-8: bad bytes are printed as U+FFFD instead of failing the answer.
void ScriptDriver::Print(const nlohmann::json& j) {
  out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// Nothing resets hadError_, so one error anywhere in the script is enough for Run to return 1.
void ScriptDriver::Error(const std::string& message) {
  hadError_ = true;
  Print({{"error", message}});
}

void ScriptDriver::StepOne() {
  if (hooks_.stepFrame)
    hooks_.stepFrame();
  else
    engine_.Step(Engine::kHeadlessStep);
}

// The counter lives in the closure and goes down once per frame granted: with n = 2 the answers
// are true, true, false, which makes two frames. A quit request ends the wait early, and n = 0
// costs no frame.
void ScriptDriver::Frames(long n) {
  pending_.push_back([this, left = n]() mutable {
    if (left <= 0 || engine_.quitRequested) return false;
    --left;
    return true;
  });
}

void ScriptDriver::Then(std::function<void()> action) {
  pending_.push_back([action = std::move(action)] {
    action();
    return false;
  });
}

// Runs queued steps until one asks for a frame. That one goes back to the front, so it is asked
// again before anything behind it; steps that return false are dropped. Each call uses up part of
// a wait and may run queued actions, so it has to be called once per frame, not as a plain query.
bool ScriptDriver::NeedsFrame() {
  while (!pending_.empty()) {
    // Moved out first: the step may queue more work behind it.
    std::function<bool()> step = std::move(pending_.front());
    pending_.pop_front();
    if (step()) {
      pending_.push_front(std::move(step));
      return true;
    }
  }
  return false;
}

// The queue is emptied because waits left by the failed command would otherwise be served ahead of
// the next command's.
void ScriptDriver::Failed(const std::exception& e) {
  pending_.clear();
  Error(std::string("command failed: ") + e.what());
}

void ScriptDriver::Drain() {
  while (NeedsFrame()) StepOne();
}

GameObject* ScriptDriver::Resolve(const std::string& ref) const {
  if (GameObject* o = AutomationRegistry::Get().Find(ref)) return o;
  return engine_.FindByPath(ref);
}

// Gives two answers: the return value says whether the condition holds, ok whether it could be
// judged at all. An object without a label gives ok = true and false, so `until` keeps waiting; an
// unknown word or a missing text hook gives ok = false, which ends the wait with an error.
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

// A command that throws a std::exception costs only itself: goOn is still true after the catch, so
// the next line is read. `quit`, or a quit request in the engine, ends the loop with the rest of
// the stream unread.
int ScriptDriver::Run(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    bool goOn = true;
    try {
      goOn = Execute(line);
    } catch (const std::exception& e) {
      Failed(e);
    }
    if (!goOn) break;
    if (engine_.quitRequested) break;
  }
  return hadError_ ? 1 : 0;
}

// The command table: the help text, the argument checks and the unknown-command error all come
// from it. `minArgs` is what every use of the command needs; handlers check the rest.
const std::vector<ScriptDriver::Command>& ScriptDriver::Commands() {
  static const std::vector<Command> table = {
      {"frames", "N", "step N frames", 1, &ScriptDriver::DoFrames},
      {"seconds", "S", "step the frames of S seconds at 60 per second", 1, &ScriptDriver::DoFrames},
      {"until", "REF active|inactive|text=VALUE [timeout S]",
       "step frames until the condition holds (default timeout 30 s)", 2, &ScriptDriver::DoUntil},
      {"click", "REF", "press and release the pointer on a widget (two frames)", 1,
       &ScriptDriver::DoClick},
      {"pointer", "down|move X Y | up | wheel N",
       "queue a pointer event (pixels from the top-left) or wheel notches (positive = up)", 1,
       &ScriptDriver::DoPointer},
      {"key", "K [down|up]", "queue a key tap, or hold a key down until its `up`", 1,
       &ScriptDriver::DoKey},
      {"drop", "PATH", "queue a file dropped on the window", 1, &ScriptDriver::DoDropOrType},
      {"type", "TEXT", "queue typed text", 1, &ScriptDriver::DoDropOrType},
      {"focus", "gained|lost", "queue a focus change", 1, &ScriptDriver::DoFocus},
      {"text", "REF", "print a label's text", 1, &ScriptDriver::DoText},
      {"active", "REF", "print whether the object is active in the hierarchy", 1,
       &ScriptDriver::DoActive},
      {"get", "REF PROPERTY", "print a transform, widget, camera or audio property", 2,
       &ScriptDriver::DoGet},
      {"pref", "KEY", "print a saved integer", 1, &ScriptDriver::DoPref},
      {"setpref", "KEY V", "save an integer", 2, &ScriptDriver::DoSetPref},
      {"log", "", "print the log lines since the last `log`", 0, &ScriptDriver::DoLog},
      {"screenshot", "FILE", "write the last frame as a PNG", 1, &ScriptDriver::DoScreenshot},
      {"ads", "...", "drive the simulated ad network", 1, &ScriptDriver::DoAds},
      {"resize", "W H", "resize the window (headless: the screen a window that size shows)", 2,
       &ScriptDriver::DoResize},
      {"help", "", "print this list", 0, &ScriptDriver::DoHelp},
      {"quit", "", "stop the script", 0, &ScriptDriver::DoQuit},
  };
  return table;
}

std::vector<std::string> ScriptDriver::HelpLines() {
  std::vector<std::string> out;
  for (const Command& c : Commands()) {
    std::string usage = std::string(c.name) + (*c.args ? " " + std::string(c.args) : "");
    out.push_back(usage + ": " + c.help);
  }
  return out;
}

bool ScriptDriver::Execute(const std::string& rawLine) {
  bool goOn = Start(rawLine);
  try {
    Drain();
  } catch (...) {
    pending_.clear();  // a failed wait is over; the next command starts clean
    throw;
  }
  return goOn;
}

bool ScriptDriver::Start(const std::string& rawLine) {
  std::string line = rawLine;
  if (std::size_t hash = line.find('#'); hash != std::string::npos) {
    // A '#' starts a comment unless it is part of an argument such as a colour in text=.
    if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') line = line.substr(0, hash);
  }
  line = Trim(line);
  if (line.empty()) return true;
  // Trimmed and not empty, the line yields at least one word, so a[0] exists. Line::text only
  // refers to the local string, so a Line is valid no longer than this call; a queued wait must
  // copy what it needs, as the closure in DoUntil does.
  Line l{line, Split(line)};
  const std::string& cmd = l.a[0];
  for (const Command& c : Commands()) {
    if (cmd != c.name) continue;
    if (!NeedArgs(l, c.minArgs)) return true;
    return (this->*c.run)(l);
  }
  std::string known;
  for (const Command& c : Commands()) known += std::string(known.empty() ? "" : ", ") + c.name;
  Error("unknown command '" + cmd + "' (commands: " + known + ")");
  return true;
}

bool ScriptDriver::NeedArgs(const Line& l, std::size_t n) {
  if (l.a.size() >= n + 1) return true;
  Error("'" + l.a[0] + "' needs " + std::to_string(n) + " argument(s)");
  return false;
}

GameObject* ScriptDriver::ResolveOrError(const std::string& ref) {
  GameObject* o = Resolve(ref);
  if (!o) Error("no object for '" + ref + "'");
  return o;
}

bool ScriptDriver::DoQuit(const Line&) { return false; }

bool ScriptDriver::DoFrames(const Line& l) {
  const std::string& cmd = l.a[0];
  double v;
  const double most = cmd == "frames" ? kMaxFrames : kMaxSeconds;
  if (!ParseNumber(l.a[1], v) || v < 0) {
    Error("'" + cmd + "' needs a non-negative number");
    return true;
  }
  if (!ParseNumberIn(l.a[1], 0.0, most, v)) {
    Error("'" + cmd + "' takes at most " + std::to_string(static_cast<long>(most)));
    return true;
  }
  // `seconds` rounds up to whole frames: 0.5 gives 30, 0.51 gives 30.6 and so 31. The tiny
  // subtraction keeps a product that lands a hair above a whole number from costing one frame
  // more. `frames` drops a fraction: 2.7 steps 2.
  Frames(cmd == "frames" ? static_cast<long>(v) : static_cast<long>(std::ceil(v * 60.0 - 1e-9)));
  return true;
}

// A REF that does not resolve is no error here: it is looked up again before each frame, so a
// script can wait for an object that does not exist yet. The condition itself is judged only once
// the object is found.
bool ScriptDriver::DoUntil(const Line& l) {
  const std::string& ref = l.a[1];
  // The search starts at 5, the length of "until", so a REF that also occurs inside the command
  // word is not matched there. Cutting from the text instead of joining words keeps the spacing
  // inside a text= value.
  std::string rest = Trim(l.text.substr(l.text.find(ref, 5) + ref.size()));
  double timeout = 30.0;
  // The last " timeout " counts, and only when a number follows: `text=no timeout here` keeps its
  // whole value, while `text=Go timeout 5` becomes `text=Go` with 5 seconds.
  std::size_t tpos = rest.rfind(" timeout ");
  if (tpos != std::string::npos) {
    double t;
    if (ParseNumber(Trim(rest.substr(tpos + 9)), t)) {
      if (t < 0 || t > kMaxSeconds) {
        Error("'timeout' needs a non-negative number of seconds up to " +
              std::to_string(static_cast<long>(kMaxSeconds)));
        return true;
      }
      timeout = t;
      rest = Trim(rest.substr(0, tpos));
    }
  }
  // The default 30 s gives 1800 frames; 0.01 s gives 0.6 and so 1. With `timeout 0` the condition
  // is tested once and no frame is stepped.
  long maxFrames = static_cast<long>(std::ceil(timeout * 60.0));
  // Checked before every frame it steps, the first time before any.
  pending_.push_back([this, ref, rest, maxFrames, f = 0L]() mutable {
    GameObject* obj = Resolve(ref);
    if (obj) {
      bool ok;
      bool holds = CheckCondition(obj, rest, ok);
      if (!ok) {
        Error("unknown condition '" + rest + "'");
        return false;
      }
      if (holds) return false;
    }
    // Comes after the test of the condition, so one that turns true on the last allowed frame
    // still succeeds.
    if (f >= maxFrames || engine_.quitRequested) {
      Error("timed out waiting for " + ref + " " + rest);
      return false;
    }
    ++f;
    return true;
  });
  return true;
}

bool ScriptDriver::DoClick(const Line& l) {
  GameObject* obj = ResolveOrError(l.a[1]);
  if (!obj) return true;
  if (!hooks_.clickPoint) {
    Error("not available");
    return true;
  }
  auto p = hooks_.clickPoint(obj);
  if (!p) {
    Error("'" + l.a[1] + "' is not clickable");
    return true;
  }
  // The press gets a frame of its own before the release is queued, and the release gets one
  // before the next command. Queuing both at once would put them into the same frame.
  Input::QueuePointerDown(*p);
  Frames(1);
  Then([] { Input::QueuePointerUp(); });
  Frames(1);
  return true;
}

bool ScriptDriver::DoPointer(const Line& l) {
  const std::vector<std::string>& a = l.a;
  if (a[1] == "up") {
    Input::QueuePointerUp();
    return true;
  }
  if (a[1] == "wheel") {
    double n;
    if (!NeedArgs(l, 2)) return true;
    if (!ParseNumber(a[2], n) || std::abs(n) > 1000.0) {
      Error("pointer wheel needs a number of notches (positive = up)");
      return true;
    }
    Input::QueueWheel(static_cast<float>(n));
    return true;
  }
  // When NeedArgs fails it has already answered; control then reaches the last check, which stays
  // quiet for `down` and `move` so that only one error is printed.
  if ((a[1] == "down" || a[1] == "move") && NeedArgs(l, 3)) {
    double x, y;
    if (!ParseNumberIn(a[2], -kMaxPixels, kMaxPixels, x) ||
        !ParseNumberIn(a[3], -kMaxPixels, kMaxPixels, y)) {
      Error("pointer needs X Y in pixels");
      return true;
    }
    // Turns the script's top-left origin into the input's bottom-left one: with h = 720, y = 100
    // becomes 620. Without a known height, y goes through as given.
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

bool ScriptDriver::DoKey(const Line& l) {
  const std::vector<std::string>& a = l.a;
  if (a.size() > 2 && a[2] != "down" && a[2] != "up") {
    Error("key takes a name and optionally down or up");
    return true;
  }
  // The window names keys in lower case ("escape", "left"); a script's "Escape" is the same key,
  // not one that nothing ever asks for.
  std::string name = a[1];
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (a.size() > 2 && a[2] == "down")
    Input::QueueKeyDown(name);
  else if (a.size() > 2)
    Input::QueueKeyUp(name);
  else
    Input::QueueKey(name);
  return true;
}

bool ScriptDriver::DoResize(const Line& l) {
  double w, h;
  if (!ParseNumber(l.a[1], w) || !ParseNumber(l.a[2], h) || w != std::floor(w) ||
      h != std::floor(h) || w < 1 || h < 1 || w > 16384 || h > 16384)
    return Error("resize needs W H in pixels (1 to 16384)"), true;
  if (!hooks_.resize) return Error("not available"), true;
  std::string err = hooks_.resize(static_cast<int>(w), static_cast<int>(h));
  if (!err.empty()) Error(err);
  return true;
}

bool ScriptDriver::DoDropOrType(const Line& l) {
  // The rest of the line, so a path or a text may hold spaces. `drop` posts what a file dropped
  // on the window posts; `type` what the keyboard's text input posts.
  const std::string& cmd = l.a[0];
  // The command is the first word of a trimmed line, so find returns 0 and everything behind it is
  // kept, inner runs of spaces included.
  std::string rest = Trim(l.text.substr(l.text.find(cmd) + cmd.size()));
  if (cmd == "drop")
    Input::QueueDrop(rest);
  else
    Input::QueueText(rest);
  return true;
}

bool ScriptDriver::DoFocus(const Line& l) {
  if (l.a[1] != "gained" && l.a[1] != "lost") {
    Error("focus takes gained or lost");
    return true;
  }
  Input::QueueFocus(l.a[1] == "gained");
  return true;
}

bool ScriptDriver::DoText(const Line& l) {
  GameObject* obj = ResolveOrError(l.a[1]);
  if (!obj) return true;
  auto t = hooks_.text ? hooks_.text(obj) : std::nullopt;
  if (!t) {
    Error("'" + l.a[1] + "' has no label");
    return true;
  }
  Print({{"text", *t}});
  return true;
}

bool ScriptDriver::DoActive(const Line& l) {
  GameObject* obj = ResolveOrError(l.a[1]);
  if (obj) Print({{"active", obj->activeInHierarchy()}});
  return true;
}

bool ScriptDriver::DoGet(const Line& l) {
  GameObject* obj = ResolveOrError(l.a[1]);
  if (!obj) return true;
  const std::string& prop = l.a[2];
  // Transform properties are answered before the property hook is asked, so they win over equal
  // names there. `euler` and `scale` read the local values.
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
  Error("'" + l.a[1] + "' has no property '" + prop + "'");
  return true;
}

bool ScriptDriver::DoPref(const Line& l) {
  if (!hooks_.prefGet) return Error("not available"), true;
  auto v = hooks_.prefGet(l.a[1]);
  if (!v) return Error("could not read '" + l.a[1] + "'"), true;
  Print({{"value", *v}});
  return true;
}

bool ScriptDriver::DoSetPref(const Line& l) {
  if (!hooks_.prefSet) return Error("not available"), true;
  double v;
  // The range is tested on the double, before the cast, because converting a value that does not
  // fit an int is undefined. Comparing with floor refuses fractions such as 2.5.
  if (!ParseNumber(l.a[2], v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
    return Error("setpref needs a 32-bit integer"), true;
  if (!hooks_.prefSet(l.a[1], static_cast<int>(v))) Error("could not write '" + l.a[1] + "'");
  return true;
}

bool ScriptDriver::DoLog(const Line&) {
  if (!hooks_.logDrain) return Error("not available"), true;
  Print({{"log", hooks_.logDrain()}});
  return true;
}

bool ScriptDriver::DoScreenshot(const Line& l) {
  if (!hooks_.screenshot) return Error("not available"), true;
  std::string err = hooks_.screenshot(l.a[1]);
  if (!err.empty()) Error(err);
  return true;
}

bool ScriptDriver::DoAds(const Line& l) {
  if (!hooks_.ads) return Error("not available"), true;
  std::string err = hooks_.ads(std::vector<std::string>(l.a.begin() + 1, l.a.end()));
  if (!err.empty()) Error(err);
  return true;
}

bool ScriptDriver::DoHelp(const Line&) {
  Print({{"help", HelpLines()}});
  return true;
}

}  // namespace vt
