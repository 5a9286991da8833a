// The automation driver's command table: every command it lists is one it runs, the errors a
// script gets for bad lines, and how many frames the stepping commands take.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/ScriptDriver.h"
#include "platform/input/Input.h"

using namespace vt;

namespace {

class ScriptDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
  }
  void TearDown() override {
    Input::Reset();
    Time::Reset();
  }
  // What one line printed (the last JSON line), or "" when it printed nothing.
  std::string Run(const std::string& line) {
    out.str("");
    driver.Execute(line);
    std::string s = out.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  Engine engine;
  std::ostringstream out;
  ScriptDriver driver{engine, AutomationHooks{}, out};
};

}  // namespace

TEST_F(ScriptDriverTest, HelpListsEveryCommandAndEachOneIsKnown) {
  std::string help = Run("help");
  std::vector<std::string> lines = ScriptDriver::HelpLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(help, nlohmann::json({{"help", lines}}).dump());
  std::string unknown = Run("bogus");
  for (const std::string& l : lines) {
    std::string name = l.substr(0, l.find_first_of(" :"));
    EXPECT_NE(unknown.find(name), std::string::npos) << name << " missing from " << unknown;
    if (name == "quit") continue;  // runs fine, it ends the script
    EXPECT_EQ(Run(name).find("unknown command"), std::string::npos) << name;
  }
  for (const char* name :
       {"frames", "seconds", "until", "click", "pointer", "key", "focus", "text", "active", "get",
        "pref", "setpref", "log", "screenshot", "ads", "resize", "quit"})
    EXPECT_NE(help.find(std::string("\"") + name), std::string::npos) << name;
  EXPECT_FALSE(driver.Execute("quit"));
}

// The README's command list is written from the table (scripts/driver-help); a command added,
// renamed or described anew without running it shows here.
TEST(ScriptDriverReadme, ListsExactlyTheTablesCommands) {
  std::ifstream in(std::string(VT_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(in) << "README.md";
  std::vector<std::string> listed;
  std::string line;
  bool inList = false, inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("<!-- driver commands:", 0) == 0) inList = true;
    if (line.rfind("<!-- end of driver commands", 0) == 0) break;
    if (!inList) continue;
    if (line == "```") {
      inBlock = !inBlock;
      continue;
    }
    if (inBlock) listed.push_back(line);
  }
  EXPECT_EQ(listed, ScriptDriver::HelpLines()) << "run scripts/driver-help after a build";
}

TEST_F(ScriptDriverTest, BadLinesGetTheirErrorAndTheScriptGoesOn) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"frames", "'frames' needs 1 argument(s)"},
      {"frames -1", "'frames' needs a non-negative number"},
      {"seconds soon", "'seconds' needs a non-negative number"},
      {"until Some.Ref", "'until' needs 2 argument(s)"},
      {"pointer", "'pointer' needs 1 argument(s)"},
      {"pointer down 10", "'pointer' needs 3 argument(s)"},
      {"pointer move x y", "pointer needs X Y in pixels"},
      {"pointer sideways", "pointer takes down, move, up or wheel"},
      {"pointer wheel", "'pointer' needs 2 argument(s)"},
      {"pointer wheel lots", "pointer wheel needs a number of notches (positive = up)"},
      {"key a sideways", "key takes a name and optionally down or up"},
      {"resize 10", "'resize' needs 2 argument(s)"},
      {"resize 1.5 7", "resize needs W H in pixels (1 to 16384)"},
      {"resize 0 10", "resize needs W H in pixels (1 to 16384)"},
      {"resize 600 400", "not available"},  // no window hook given
      {"focus sideways", "focus takes gained or lost"},
      {"click No.Such.Thing", "no object for 'No.Such.Thing'"},
      {"get No.Such.Thing position", "no object for 'No.Such.Thing'"},
      {"setpref KEY", "'setpref' needs 2 argument(s)"},
      {"pref KEY", "not available"},  // no storage hook given
      {"screenshot out.png", "not available"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), nlohmann::json({{"error", c.error}}).dump()) << c.line;
    EXPECT_TRUE(driver.Execute("# a comment line goes on")) << c.line;
  }
  EXPECT_TRUE(driver.hadError());
}

TEST_F(ScriptDriverTest, SteppingCommandsTakeTheirFramesAndQuitEndsTheScript) {
  std::istringstream script(
      "frames 3\n"
      "\n"
      "  # comment\n"
      "seconds 0.5   # thirty frames\n"
      "active No.Such.Thing\n"
      "quit\n"
      "frames 100\n");
  EXPECT_EQ(driver.Run(script), 1);  // the unknown object is an error
  EXPECT_EQ(Time::frameCount, 33);
}

// The browser page runs commands a frame at a time (Start, then NeedsFrame after each frame it
// steps itself): it has to step exactly the frames a script file steps, and get the same answers.
TEST_F(ScriptDriverTest, AHostSteppingTheFramesItselfStepsWhatExecuteSteps) {
  const std::vector<std::string> lines = {
      "frames 3", "seconds 0.5",         "until No.Such.Thing active timeout 0.1",
      "frames 0", "click No.Such.Thing", "frames 2"};
  for (const std::string& l : lines) driver.Execute(l);
  const long byExecute = Time::frameCount;
  const std::string answers = out.str();
  EXPECT_EQ(byExecute, 3 + 30 + 6 + 2);
  EXPECT_NE(answers.find("timed out waiting for No.Such.Thing"), std::string::npos) << answers;

  Time::Reset();
  std::ostringstream slicedOut;
  ScriptDriver sliced{engine, AutomationHooks{}, slicedOut};
  for (const std::string& l : lines) {
    EXPECT_TRUE(sliced.Start(l)) << l;
    while (sliced.NeedsFrame()) engine.Step(Engine::kHeadlessStep);
  }
  EXPECT_EQ(Time::frameCount, byExecute);
  EXPECT_EQ(slicedOut.str(), answers);
}

// The window names keys in lower case; a script that writes a key as it is printed on the
// keyboard presses the same key, rather than one nothing in the game ever asks for.
TEST_F(ScriptDriverTest, KeysAreNamedAsTheWindowNamesThem) {
  engine.Add(std::make_unique<Input>(), Slot::Input);
  Run("key Escape");
  Run("frames 1");
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  Run("key Left down");
  Run("frames 2");
  EXPECT_TRUE(Input::GetKey("left"));
  Run("key LEFT up");
  Run("frames 1");
  EXPECT_FALSE(Input::GetKey("left"));
}
