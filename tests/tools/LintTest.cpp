// The linter on broken content: each case must be caught and named by its rule and entry, and
// nothing valid may be flagged as an error.
#include <gtest/gtest.h>

#include "platform/format/AudioFile.h"
#include "platform/format/LevelFile.h"
#include "tools/Linter.h"
#include "tools/SongSynth.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;

// Shared by the chart_good case, the level file tests and the command test, so an error in it
// breaks all of them. The type 0 entry at index 0 is a placeholder: chart_only_placeholder shows
// that a chart holding nothing else is reported as no-entries. After it ypos has to keep rising,
// here 15, 20, 25, 30.5; fractions are fine.
const char* kGoodChart =
    R"({"ListNote": [{"type": 0, "ypos": 0, "typeothermap": 0},
      {"type": 13, "ypos": 15, "typeothermap": 0}, {"type": -20, "ypos": 20, "typeothermap": 1},
      {"type": 1, "ypos": 25, "typeothermap": 1}, {"type": 22, "ypos": 30.5, "typeothermap": 0}]})";

// Two entries with different status values. The fractional timesong 3.05 is accepted, while
// sizeball is kept whole because a fraction there raises a warning.
const char* kGoodCatalog =
    R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 3.05, "status": 1, "sizeball": 4},
                  {"id": 2, "name": "Two", "singer": "B", "timesong": 80, "status": 0, "sizeball": 3}]})";

// One row of the table below. A row with a rule passes when some issue has that rule and its entry
// text contains where.
struct TextCase {
  // Becomes the suffix of the gtest name through the lambda at the end of the table, so it has to
  // be unique and made of letters, digits and underscores.
  const char* name;
  // True sends text to LintCatalog, false to LintChart.
  bool catalog;
  const char* text;
  const char* rule;   // expected rule, "" for a clean result
  // Compared as a substring: "Level[0]" matches whether or not the song name follows it, while
  // "Level[0] \"One\"" also demands the name.
  const char* where;  // expected entry, or "" not to check
};

class LintTextTest : public ::testing::TestWithParam<TextCase> {};

// Lints the text in memory and then takes one of two paths: an empty rule demands a result without
// errors, any other rule has to turn up among the issues.
TEST_P(LintTextTest, NamesTheRuleAndTheEntry) {
  const TextCase& c = GetParam();
  Linter lint;
  if (c.catalog)
    lint.LintCatalog("catalog.json", c.text);
  else
    lint.LintChart("level.json", c.text);
  // Clean means no errors. Warnings are tolerated, and the loop prints the issue that was not a
  // warning.
  if (std::string(c.rule).empty()) {
    EXPECT_EQ(lint.Errors(), 0);
    for (const LintIssue& i : lint.issues) EXPECT_TRUE(i.warning) << i.ToString();
    return;
  }
  // Other issues may accompany the expected one, since one fault can trip several rules. Severity
  // is not compared here: the sizeball-whole row is met by a warning, and LintSeverityTest pins
  // that severity.
  bool found = false;
  for (const LintIssue& i : lint.issues)
    if (i.rule == c.rule &&
        (std::string(c.where).empty() || i.where.find(c.where) != std::string::npos))
      found = true;
  // Gathered only for the failure message, so that a wrong rule or entry can be read straight from
  // the test output.
  std::string all;
  for (const LintIssue& i : lint.issues) all += i.ToString() + "\n";
  EXPECT_TRUE(found) << "expected [" << c.rule << "] at " << c.where << ", got:\n" << all;
}

// Most chart rows put {} at index 0, where the placeholder sits, so the faulty entry has index 1
// or more. In chart_out_of_order ypos runs 10, 30, 20 and the blame falls on the entry that steps
// back, ListNote[3]. Equal values count as out of order too: 10, 10 is reported at ListNote[2]. In
// chart_closed_obstacles the codes -22 and -21 stand 0.5 apart and the later one is named.
// -2147483649 is one below the smallest 32-bit int, so it tests the exact edge where 1e300 is far
// beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LintTextTest,
    ::testing::Values(
        TextCase{"chart_good", false, kGoodChart, "", ""},
        TextCase{"chart_not_json", false, R"({"ListNote": [)", "json", ""},
        TextCase{"chart_not_object", false, R"([1, 2])", "json", ""},
        TextCase{"chart_no_listnote", false, R"({"List": []})", "listnote-missing", ""},
        TextCase{"chart_listnote_not_array", false, R"({"ListNote": 3})", "listnote-missing", ""},
        TextCase{"chart_only_placeholder", false,
                 R"({"ListNote": [{"type": 0, "ypos": 0, "typeothermap": 0}]})", "no-entries", ""},
        TextCase{"chart_out_of_order", false,
                 R"({"ListNote": [{}, {"type": 13, "ypos": 10, "typeothermap": 0},
                    {"type": 12, "ypos": 30, "typeothermap": 0}, {"type": 14, "ypos": 20, "typeothermap": 0}]})",
                 "ypos-order", "ListNote[3]"},
        TextCase{"chart_equal_ypos", false,
                 R"({"ListNote": [{}, {"type": 13, "ypos": 10, "typeothermap": 0},
                    {"type": 12, "ypos": 10, "typeothermap": 0}]})",
                 "ypos-order", "ListNote[2]"},
        TextCase{"chart_unknown_type", false,
                 R"({"ListNote": [{}, {"type": 13, "ypos": 10, "typeothermap": 0},
                    {"type": 7, "ypos": 12, "typeothermap": 0}]})",
                 "type-unknown", "ListNote[2]"},
        TextCase{"chart_star_code_is_not_a_chart_code", false,
                 R"({"ListNote": [{}, {"type": 999, "ypos": 10, "typeothermap": 0}]})",
                 "type-unknown", "ListNote[1]"},
        TextCase{"chart_missing_field", false, R"({"ListNote": [{}, {"type": 13, "ypos": 10}]})",
                 "entry-field", "ListNote[1]"},
        TextCase{"chart_text_ypos", false,
                 R"({"ListNote": [{}, {"type": 13, "ypos": "10", "typeothermap": 0}]})",
                 "entry-field", "ListNote[1]"},
        TextCase{"chart_fraction_type", false,
                 R"({"ListNote": [{}, {"type": 13.5, "ypos": 10, "typeothermap": 0}]})",
                 "entry-field", "ListNote[1]"},
        TextCase{"chart_negative_ypos", false,
                 R"({"ListNote": [{}, {"type": 13, "ypos": -1, "typeothermap": 0}]})",
                 "ypos-negative", "ListNote[1]"},
        TextCase{"chart_entry_not_object", false, R"({"ListNote": [{}, 5]})", "entry-object",
                 "ListNote[1]"},
        TextCase{"chart_closed_obstacles", false,
                 R"({"ListNote": [{}, {"type": -22, "ypos": 10, "typeothermap": 0},
                    {"type": -21, "ypos": 10.5, "typeothermap": 0}]})",
                 "free-lane", "ListNote[2]"},
        TextCase{"catalog_good", true, kGoodCatalog, "", ""},
        TextCase{"catalog_not_json", true, R"({"Level": [}")", "json", ""},
        TextCase{"catalog_no_level", true, R"({"Levels": []})", "level-missing", ""},
        TextCase{
            "catalog_bad_status", true,
            R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 3, "status": 5, "sizeball": 4}]})",
            "status-range", "Level[0] \"One\""},
        TextCase{
            "catalog_missing_name", true,
            R"({"Level": [{"id": 1, "singer": "A", "timesong": 3, "status": 1, "sizeball": 4}]})",
            "entry-field", "Level[0]"},
        TextCase{
            "catalog_zero_timesong", true,
            R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 0, "status": 1, "sizeball": 4}]})",
            "timesong-range", "Level[0]"},
        TextCase{
            "catalog_text_sizeball", true,
            R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 3, "status": 1, "sizeball": "4"}]})",
            "entry-field", "Level[0]"},
        TextCase{
            "catalog_fraction_sizeball", true,
            R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 3, "status": 1, "sizeball": 2.5}]})",
            "sizeball-whole", "Level[0]"},
        TextCase{"chart_huge_type", false,
                 R"({"ListNote": [{}, {"type": 1e300, "ypos": 10, "typeothermap": 0}]})",
                 "entry-field", "ListNote"},
        TextCase{"chart_type_below_int", false,
                 R"({"ListNote": [{}, {"type": -2147483649, "ypos": 10, "typeothermap": 0}]})",
                 "entry-field", "ListNote"},
        TextCase{
            "catalog_huge_id", true,
            R"({"Level": [{"id": 1e300, "name": "One", "singer": "A", "timesong": 3, "status": 1, "sizeball": 4}]})",
            "entry-field", "Level"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers that fit no int are refused by the tools (the check before they read a catalog or a
// chart, and the linter) with the value named, rather than clamped.
struct RangeCase {
  // Used as the gtest name suffix, so it has to be unique, and printed again when the value is not
  // found.
  const char* name;
  int reader;  // 0 catalog, 1 chart (the tools' check), 2 linted chart, 3 linted catalog
  const char* text;
  // The form the message prints, not the form in the JSON: 3e9 has to appear as 3000000000 and
  // 1e300 as 1e+300.
  const char* value;  // as the error has to name it
};

class OutOfRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Both routes end with their message in err, so a single search at the end covers the direct check
// and the linter.
TEST_P(OutOfRangeTest, IsAnErrorNamingTheValue) {
  const RangeCase& c = GetParam();
  std::string err;
  if (c.reader < 2) {
    // The second argument tells the check which document it gets: true for a catalog (reader 0),
    // false for a chart (reader 1). It has to return false and fill err as well.
    EXPECT_FALSE(Linter::WholeNumbersFit(c.text, c.reader == 0, err));
  } else {
    Linter lint;
    if (c.reader == 2)
      lint.LintChart("level.json", c.text);
    else
      lint.LintCatalog("catalog.json", c.text);
    // Only errors are collected. A value that was merely mentioned in a warning leaves err empty
    // and fails the search below.
    for (const LintIssue& i : lint.issues)
      if (!i.warning) err += i.ToString() + "\n";
  }
  EXPECT_NE(err.find(c.value), std::string::npos) << c.name << ": " << err;
}

// The values lie on both sides of the int range. 3e9 exceeds 2147483647, and 4294967296 is 2 to
// the power 32, which would turn into a harmless looking 0 if it were cut to 32 bits. Rows for
// readers 0 and 1 leave out some fields, such as singer, because that check is about the size of
// numbers and not about complete entries. chartSizeball puts its number at the top level of the
// chart, beside ListNote.
INSTANTIATE_TEST_SUITE_P(
    Readers, OutOfRangeTest,
    ::testing::Values(
        RangeCase{"catalogId", 0,
                  R"({"Level": [{"id": 1e300, "name": "A", "timesong": 3, "sizeball": 4}]})",
                  "1e+300"},
        RangeCase{"catalogStatus", 0,
                  R"({"Level": [{"id": 1, "name": "A", "status": -2147483649, "sizeball": 4}]})",
                  "-2147483649"},
        RangeCase{"catalogSizeball", 0,
                  R"({"Level": [{"id": 1, "name": "A", "status": 0, "sizeball": 3e9}]})",
                  "3000000000"},
        RangeCase{"chartType", 1,
                  R"({"ListNote": [{}, {"type": -2147483649, "ypos": 1, "typeothermap": 0}]})",
                  "-2147483649"},
        RangeCase{"chartLight", 1,
                  R"({"ListNote": [{}, {"type": 13, "ypos": 1, "typeothermap": 1e300}]})",
                  "1e+300"},
        RangeCase{"chartSizeball", 1, R"({"sizeball": 1e20, "ListNote": [{}]})", "1e+20"},
        RangeCase{"lintType", 2,
                  R"({"ListNote": [{}, {"type": 1e300, "ypos": 10, "typeothermap": 0}]})",
                  "1e+300"},
        RangeCase{"lintLight", 2,
                  R"({"ListNote": [{}, {"type": 13, "ypos": 10, "typeothermap": 4294967296}]})",
                  "4294967296"},
        RangeCase{"lintId", 3,
                  R"({"Level": [{"id": -1e300, "name": "A", "singer": "B", "timesong": 3,
                      "status": 1, "sizeball": 4}]})",
                  "-1e+300"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fractional sizeball still works (the game drops the fraction), so it is only a warning.
TEST(LintSeverityTest, FractionalSizeballIsAWarning) {
  Linter lint;
  lint.LintCatalog(
      "catalog.json",
      R"({"Level": [{"id": 1, "name": "One", "singer": "A", "timesong": 3, "status": 1, "sizeball": 2.5}]})");
  // The other fields are valid, so 2.5 accounts for the single warning. An exact count also
  // catches the same fraction being reported twice.
  EXPECT_EQ(lint.Errors(), 0);
  EXPECT_EQ(lint.Warnings(), 1);
}

// Level files: broken containers and missing or undecodable assets.
class LintLevelFileTest : public ::testing::Test {
 protected:
  // Encodes a short click track to a real ogg file, so the level files below hold audio that
  // decodes. A failed ASSERT here makes gtest skip the test body, which would otherwise run with
  // an empty song_.
  void SetUp() override {
    AudioData click;
    SongSynth::RenderClick(120, 3, 0.5, click);
    std::string err;
    ASSERT_TRUE(format::AudioFile::Write(dir_ / "song.ogg", click, 0.3, 1, err)) << err;
    // ReadFile gives a string while LevelFile::Write takes bytes, hence the copy.
    std::string text = test::ReadFile(dir_ / "song.ogg");
    song_.assign(text.begin(), text.end());
  }
  std::vector<LintIssue> Lint(const std::string& path) {
    Linter lint;
    // With -1 no level id is given and the number comes from the file name: datalevel_4 is
    // searched for song_4 and level_4.
    lint.LintLevelFile(path, -1);
    return lint.issues;
  }
  // True if an error, not a warning, has this rule and contains text in its message or its entry.
  // The default empty text matches any issue of the rule.
  static bool Has(const std::vector<LintIssue>& issues, const std::string& rule,
                  const std::string& text = "") {
    for (const LintIssue& i : issues)
      if (i.rule == rule && !i.warning && (i.message + i.where).find(text) != std::string::npos)
        return true;
    return false;
  }
  TempDir dir_;
  // The encoded click track, used as the good song wherever a test breaks something else.
  std::vector<uint8_t> song_;
};

TEST_F(LintLevelFileTest, AValidLevelFilePasses) {
  std::string err;
  // The id passed to Write has to agree with the number in the file name, 3 in both, or the assets
  // would be reported missing.
  ASSERT_TRUE(format::LevelFile::Write(dir_ / "datalevel_3", 3, song_, kGoodChart, err)) << err;
  for (const LintIssue& i : Lint(dir_ / "datalevel_3")) EXPECT_TRUE(i.warning) << i.ToString();
}

TEST_F(LintLevelFileTest, BrokenLevelFilesAreNamed) {
  std::string err;
  // Not a zip at all, and a zip cut short.
  test::WriteFile(dir_ / "datalevel_1", "this is not a zip file");
  EXPECT_TRUE(Has(Lint(dir_ / "datalevel_1"), "zip"));
  ASSERT_TRUE(format::LevelFile::Write(dir_ / "full", 2, song_, kGoodChart, err)) << err;
  std::string full = test::ReadFile(dir_ / "full");
  // A zip keeps its central directory at the end, so the first half of the file has local entries
  // but no index to find them by.
  test::WriteFile(dir_ / "datalevel_2", full.substr(0, full.size() / 2));
  EXPECT_TRUE(Has(Lint(dir_ / "datalevel_2"), "zip"));
  // Entries named for another level: both assets missing for this one.
  ASSERT_TRUE(format::LevelFile::Write(dir_ / "datalevel_4", 5, song_, kGoodChart, err)) << err;
  // Written with id 5 but named datalevel_4, so the file is a sound zip that holds song_5 and
  // level_5 only.
  auto wrongId = Lint(dir_ / "datalevel_4");
  EXPECT_TRUE(Has(wrongId, "asset-missing", "song_4"));
  EXPECT_TRUE(Has(wrongId, "asset-missing", "level_4"));
  // A song that does not decode, and a chart with an error inside the level file.
  std::vector<uint8_t> junk(5000, 0x42);
  // Write succeeds with these bytes, so it does not decode the song. Finding out that it is no
  // audio is left to the linter.
  ASSERT_TRUE(format::LevelFile::Write(dir_ / "datalevel_6", 6, junk, kGoodChart, err)) << err;
  EXPECT_TRUE(Has(Lint(dir_ / "datalevel_6"), "audio", "song_6"));
  ASSERT_TRUE(format::LevelFile::Write(
      dir_ / "datalevel_7", 7, song_,
      R"({"ListNote": [{}, {"type": 7, "ypos": 1, "typeothermap": 0}]})", err));
  // The chart inside the level file goes through the chart rules, and the issue still names the
  // entry within it.
  EXPECT_TRUE(Has(Lint(dir_ / "datalevel_7"), "type-unknown", "ListNote[1]"));
}

// The catalog against its level files: a missing file and a run time that would make the rows
// arrive off their beats.
TEST_F(LintLevelFileTest, CatalogIsCheckedAgainstItsLevelFiles) {
  std::string err;
  // Content is matched by position in the catalog, counted from 0, and not by id. Level[0] gets
  // the loose files level_0.json and song_0.ogg, Level[1] gets datalevel_1, and nothing is written
  // for Level[2].
  test::WriteFile(dir_ / "level_0.json", kGoodChart);
  test::WriteFile(dir_ / "song_0.ogg", std::string(song_.begin(), song_.end()));
  ASSERT_TRUE(format::LevelFile::Write(dir_ / "datalevel_1", 1, song_, kGoodChart, err)) << err;
  test::WriteFile(
      dir_ / "catalog.json",
      R"({"Level": [{"id": 1, "name": "Zero", "singer": "A", "timesong": 3.05, "status": 1, "sizeball": 4},
                                {"id": 2, "name": "One", "singer": "B", "timesong": 9, "status": 0, "sizeball": 4},
                                {"id": 3, "name": "Two", "singer": "C", "timesong": 3.05, "status": 2, "sizeball": 4}]})");
  Linter lint;
  // The same folder is passed twice, so the loose files and the level file are all found in it.
  lint.LintCatalogWithContent(dir_ / "catalog.json", dir_.path(), dir_.path());
  std::string all;
  for (const LintIssue& i : lint.issues) all += i.ToString() + "\n";
  // The song lasts about 3 seconds and the catalog says 9. Level[0] says 3.05 for the same song,
  // which is close enough.
  EXPECT_NE(all.find("Level[1] \"One\": error [timesong-mismatch]"), std::string::npos) << all;
  EXPECT_NE(all.find("Level[2] \"Two\": error [level-file-missing]"), std::string::npos) << all;
  // Not even a warning may mention the first entry.
  EXPECT_EQ(all.find("Level[0]"), std::string::npos) << all;
}

// The command line: exit status 1 on errors, 0 on warnings only, and the issue on stdout.
TEST(LintCommandTest, ExitStatusFollowsErrors) {
  TempDir dir;
  test::WriteFile(dir / "bad.json",
                  R"({"ListNote": [{}, {"type": 7, "ypos": 1, "typeothermap": 0}]})");
  test::WriteFile(dir / "good.json", kGoodChart);
  // Has neither ListNote nor Level, so the command cannot tell a chart from a catalog and reports
  // the rule kind.
  test::WriteFile(dir / "other.json", R"({"Something": 1})");
  auto bad = test::ToolRunner::Run({"lint", dir / "bad.json"});
  EXPECT_EQ(bad.status, 1);
  // Searched for rather than compared whole, because the path of the temporary folder may come
  // before the file name.
  EXPECT_NE(bad.out.find("bad.json: ListNote[1]: error [type-unknown]"), std::string::npos)
      << bad.out;
  auto good = test::ToolRunner::Run({"lint", dir / "good.json"});
  // A clean run has to exit with 0; both output streams are shown on failure, since either may
  // hold the reason.
  EXPECT_EQ(good.status, 0) << good.out << good.err;
  auto other = test::ToolRunner::Run({"lint", dir / "other.json"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.out.find("[kind]"), std::string::npos) << other.out;
}

}  // namespace
}  // namespace vt::tools
