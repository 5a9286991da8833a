// The automation driver on odd bytes: every line gets a JSON answer (a value or an error) or,
// for a blank line, none; nothing crashes or aborts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/Registry.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/engine/Engine.h"

using namespace vt;

namespace {

// Feeds scripts to the automation driver as raw bytes and reads back what it prints, one JSON
// value per line. The fixture holds an engine with one object named label, plus hooks that return
// badly encoded text. Run passes a script through a new driver and turns each printed line into an
// Answer, which records whether the line parsed. The engine lives for the whole test, so its
// objects persist between runs.
struct Answer {
  bool parsed = false;
  nlohmann::json value;
};

class ScriptDriverBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is a shared singleton, so entries left by an earlier test are dropped first.
    AutomationRegistry::Get().Clear();
    engine.CreateObject("label");
    // Texts from outside the program: a caption that is not UTF-8, and a log line likewise.
    hooks.text = [this](GameObject*) -> std::optional<std::string> { return labelText; };
    hooks.logDrain = [] { return std::vector<std::string>{"ok", "bad \xc3\x28 byte"}; };
  }

  // Runs one script; each printed line, checked to be strict JSON (valid UTF-8 included).
  std::vector<Answer> Run(const std::string& script, int* status = nullptr) {
    std::ostringstream out;
    ScriptDriver driver(engine, hooks, out);
    std::istringstream in(script);
    int s = driver.Run(in);
    if (status) *status = s;
    std::vector<Answer> answers;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      Answer a;
      // The false argument makes a parse failure return a discarded value instead of throwing, so
      // a bad line is recorded and the test can report it.
      a.value = nlohmann::json::parse(line, nullptr, false);
      a.parsed = !a.value.is_discarded();
      answers.push_back(a);
    }
    return answers;
  }

  Engine engine;
  AutomationHooks hooks;
  // The byte e9 opens a three-byte sequence that never continues, and ff and fe cannot occur in
  // UTF-8 at all.
  std::string labelText = "caf\xe9 \xff\xfe";
};

struct OddLine {
  // Also used as the generated test's name, so it may hold only letters, digits and underscores,
  // and must be unique.
  const char* name;
  // A std::string and not a char pointer, so that a line can contain a zero byte.
  std::string line;
  bool answers;  // false: a blank line, no answer
  bool isError;
};

class OddLines : public ScriptDriverBytesTest, public ::testing::WithParamInterface<OddLine> {};

}  // namespace

TEST_P(OddLines, GetOneJsonAnswerOrNone) {
  const OddLine& c = GetParam();
  // A known query after the odd line shows the script went on.
  std::vector<Answer> answers = Run(c.line + "\nactive label\n");
  // The query appended to the script always answers, so a blank line leaves one answer and any
  // other line two. Asserted because the checks below index into the list.
  ASSERT_EQ(answers.size(), c.answers ? 2u : 1u) << c.name;
  for (const Answer& a : answers) ASSERT_TRUE(a.parsed) << c.name;
  if (c.answers) {
    EXPECT_EQ(answers[0].value.contains("error"), c.isError) << answers[0].value;
  }
  EXPECT_EQ(answers.back().value, nlohmann::json({{"active", true}})) << c.name;
}

// The zero-byte line passes its length, 9, since the string would otherwise end after "fr". 1e300
// fits a double but not a float, and so does -1e39, as a float ends near 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Driver, OddLines,
    ::testing::Values(OddLine{"formFeed", "\f", false, false},
                      OddLine{"verticalTab", "\v", false, false},
                      OddLine{"mixedBlanks", " \f\t\v\r", false, false},
                      OddLine{"formFeedSeparates", "active\flabel", true, false},
                      OddLine{"verticalTabSeparates", "\vactive\vlabel\v", true, false},
                      OddLine{"nulByte", std::string("fr\0ames 1", 9), true, true},
                      OddLine{"invalidUtf8Command", "\xff\xfe", true, true},
                      OddLine{"invalidUtf8Ref", "text \xc3\x28", true, true},
                      OddLine{"framesHuge", "frames 1e30", true, true},
                      OddLine{"framesNegative", "frames -1", true, true},
                      OddLine{"framesInfinite", "frames inf", true, true},
                      OddLine{"secondsHuge", "seconds 1e30", true, true},
                      OddLine{"timeoutHuge", "until label active timeout 1e30", true, true},
                      OddLine{"timeoutNegative", "until label active timeout -5", true, true},
                      OddLine{"pointerHuge", "pointer down 1e300 5", true, true},
                      OddLine{"pointerHugeY", "pointer move 5 -1e39", true, true}),
    [](const ::testing::TestParamInfo<OddLine>& i) { return std::string(i.param.name); });

TEST_F(ScriptDriverBytesTest, TextsThatAreNotUtf8AreAnsweredWithTheBadBytesReplaced) {
  int status = 0;
  std::vector<Answer> answers = Run("text label\nlog\n\xe2\x82 unknown\n", &status);
  ASSERT_EQ(answers.size(), 3u);
  for (const Answer& a : answers) ASSERT_TRUE(a.parsed);
  // ef bf bd is the replacement character U+FFFD. Each of the three bad bytes becomes one, and the
  // space between them survives.
  EXPECT_EQ(answers[0].value["text"], "caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(answers[1].value["log"][0], "ok");
  // Only c3 is replaced: 28 is a plain opening bracket, not a continuation byte, so it must be
  // kept.
  EXPECT_EQ(answers[1].value["log"][1], "bad \xef\xbf\xbd( byte");
  EXPECT_NE(answers[2].value["error"].get<std::string>().find("\xef\xbf\xbd"), std::string::npos);
  // One failed line is enough for status 1, even though the first two succeeded.
  EXPECT_EQ(status, 1);
}

TEST_F(ScriptDriverBytesTest, InRangeNumbersStillWork) {
  const auto startFrame = Time::frameCount;
  std::vector<Answer> answers = Run("frames 3\nseconds 0.05\nuntil label active timeout 0.1\n");
  // Commands that succeed without a result print nothing, so an answer here would be an error.
  EXPECT_TRUE(answers.empty());
  // Three frames, then 0.05 s x 60 = 3 more; the until condition already holds and costs none. The
  // frame counter is global, hence the difference.
  EXPECT_EQ(Time::frameCount - startFrame, 6);
}
