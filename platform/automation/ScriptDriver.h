// The automation driver: executes one command per line from a script (file or standard input)
// between frames and prints one JSON object per query on standard output. The commands are one
// table, ScriptDriver::Commands() in ScriptDriver.cpp: the argument checks, the unknown-command
// error, `help` and the README's list (scripts/driver-help) all come from it.
// `key K` taps a key (pressed this frame); `key K down` holds it until `key K up`.
// Pointer coordinates in scripts are screen pixels from the top-left corner, as in screenshots.
// An unknown command, an unresolved REF or a timed-out `until` prints {"error": ...}; the script
// goes on and the program exits with status 1 at its end.
// Services the driver needs but does not own (widgets, sound, storage, ads, screenshots) reach it
// through the hooks below, which the app fills; a missing hook answers "not available".
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace vt {

struct AutomationHooks {
  // Advances exactly one frame (the app's own loop step, including render).
  std::function<void()> stepFrame;
  // Screen height in pixels, to flip script coordinates to the input's bottom-left origin.
  std::function<int()> screenHeight;
  // Centre of a clickable widget in input pixels (bottom-left origin); nullopt = not clickable.
  std::function<std::optional<Vec2>(GameObject*)> clickPoint;
  // Text of a label on the object (or its first label child); nullopt = no label.
  std::function<std::optional<std::string>(GameObject*)> text;
  // Widget, camera or audio property; nullopt = the object has no such property.
  std::function<std::optional<nlohmann::json>(GameObject*, const std::string&)> property;
  std::function<std::optional<int>(const std::string&)> prefGet;
  std::function<bool(const std::string&, int)> prefSet;
  std::function<std::vector<std::string>()> logDrain;
  std::function<std::string(const std::string& file)> screenshot;        // "" = ok, else an error
  std::function<std::string(const std::vector<std::string>& args)> ads;  // "" = ok
  // The window (or the headless screen) changes to W x H pixels; "" = ok.
  std::function<std::string(int width, int height)> resize;
};

class ScriptDriver {
 public:
  ScriptDriver(Engine& engine, AutomationHooks hooks, std::ostream& out);

  // Runs every line of the stream; returns the exit status (0, or 1 after any error).
  int Run(std::istream& in);
  // Executes one line, stepping every frame it waits for; false once `quit` has been seen.
  bool Execute(const std::string& line);
  // The same in slices, for a host whose frames are not ours to loop over (a browser page):
  // Start runs the command up to its first wait, and NeedsFrame, called again after each frame
  // the host steps, says whether the command still waits for one. Execute is Start, then
  // stepping while NeedsFrame.
  bool Start(const std::string& line);
  bool NeedsFrame();
  // A command that threw, whatever it ran into: answered with the reason, and what was left of
  // it dropped, so the script goes on with its next line.
  void Failed(const std::exception& e);
  bool hadError() const { return hadError_; }

  // REF resolution: registered names first, then an object path from the scene root.
  GameObject* Resolve(const std::string& ref) const;

  // One line per command, "name ARGS: what it does", in table order.
  static std::vector<std::string> HelpLines();

 private:
  struct Line {
    const std::string& text;     // trimmed, comment removed
    std::vector<std::string> a;  // words; a[0] is the command
  };
  struct Command {
    const char* name;
    const char* args;  // as the help shows them
    const char* help;
    std::size_t minArgs;  // every use needs at least these; handlers check the rest
    bool (ScriptDriver::*run)(const Line&);  // false: stop the script
  };
  static const std::vector<Command>& Commands();

  bool NeedArgs(const Line& l, std::size_t n);
  GameObject* ResolveOrError(const std::string& ref);
  bool DoQuit(const Line& l);
  bool DoFrames(const Line& l);  // frames and seconds
  bool DoUntil(const Line& l);
  bool DoClick(const Line& l);
  bool DoPointer(const Line& l);
  bool DoKey(const Line& l);
  bool DoDropOrType(const Line& l);
  bool DoFocus(const Line& l);
  bool DoText(const Line& l);
  bool DoActive(const Line& l);
  bool DoGet(const Line& l);
  bool DoPref(const Line& l);
  bool DoSetPref(const Line& l);
  bool DoLog(const Line& l);
  bool DoScreenshot(const Line& l);
  bool DoAds(const Line& l);
  bool DoHelp(const Line& l);
  bool DoResize(const Line& l);

  void Print(const nlohmann::json& j);
  void Error(const std::string& message);
  // Commands that take frames queue their waits here, in order; a wait is asked before each
  // frame whether to step one more (true) or that it is over (false).
  void Frames(long n);
  void Then(std::function<void()> action);  // runs once the waits queued before it are over
  void StepOne();
  void Drain();
  bool CheckCondition(GameObject* obj, const std::string& cond, bool& ok);

  Engine& engine_;
  AutomationHooks hooks_;
  std::ostream& out_;
  bool hadError_ = false;
  std::deque<std::function<bool()>> pending_;
};

}  // namespace vt
