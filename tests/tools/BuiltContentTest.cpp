// The content the build generated (when it did: VT_BUILD_CONTENT): everything passes lint, the
// catalog has the promised shape, and its run times and scale factors are the charts' own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "tools/Linter.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

// Takes the build directory from the environment and checks the generated files found beneath it.
// The fixture turns that directory into an assets path and a content path before a test body
// starts, and skips the test when no catalog is there. The tests just read: one lints both trees,
// the other walks the catalog and follows its entries to their charts, so position in the catalog
// must equal level number.
std::string BuildDir() {
  const char* b = std::getenv("VT_BUILD_DIR");
  return b ? b : "";
}

class BuiltContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets_ = BuildDir() + "/assets";
    content_ = BuildDir() + "/content";
    // The empty check matters because an unset variable would leave the root-level paths "/assets"
    // and "/content". A skip in SetUp keeps the test body from running.
    if (BuildDir().empty() || !std::filesystem::exists(assets_ + "/catalog.json"))
      GTEST_SKIP() << "no generated content in " << BuildDir() << " (VT_BUILD_CONTENT off?)";
  }
  std::string assets_, content_;
};

TEST_F(BuiltContentTest, EverythingPassesLint) {
  Linter lint;
  lint.LintDirectory(assets_);
  lint.LintDirectory(content_);
  for (const LintIssue& i : lint.issues) EXPECT_TRUE(i.warning) << i.ToString();
  // Demo songs are long enough for all three star lines: no warnings either.
  EXPECT_EQ(lint.Warnings(), 0);
}

TEST_F(BuiltContentTest, CatalogHasTheExpectedShape) {
  std::string text = test::ReadFile(assets_ + "/catalog.json");
  // The ordered variant keeps the keys as the file has them; the default json type would sort them
  // and defeat the order comparison below.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(j["Level"].is_array());
  ASSERT_GE(j["Level"].size(), 10u);
  std::set<int> tags;
  for (const auto& e : j["Level"]) {
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "name", "singer", "timesong", "status", "sizeball"}));
    EXPECT_TRUE(e["sizeball"].is_number_integer());
    tags.insert(e["status"].get<int>());
  }
  // Set equality works both ways: a status outside 0 to 2 fails, and so does a status that no
  // entry uses.
  EXPECT_EQ(tags, (std::set<int>{0, 1, 2}));
  format::Catalog cat;
  std::string err;
  ASSERT_TRUE(cat.Parse(text, err));
  for (size_t k = 0; k < cat.entries.size(); ++k) {
    std::string chartText;
    if (k == 0) {
      chartText = test::ReadFile(assets_ + "/level_0.json");
      EXPECT_TRUE(std::filesystem::exists(assets_ + "/song_0.ogg"));
    } else {
      std::map<std::string, std::vector<uint8_t>> entries;
      ASSERT_TRUE(format::LevelFile::ReadAll(content_ + "/" + format::LevelFile::FileName(int(k)),
                                             entries, err))
          << err;
      // Indexing the map creates an empty entry when the chart is absent, so that case is left for
      // the Parse assertion to report.
      auto& c = entries[format::LevelFile::ChartName(int(k))];
      chartText.assign(c.begin(), c.end());
    }
    format::Chart chart;
    ASSERT_TRUE(chart.Parse(chartText, err)) << "level " << k << ": " << err;
    EXPECT_GE(chart.entries.size(), 63u) << "level " << k;
    // Half a millisecond is the most that rounding to three decimals can lose: 90.1234 kept as
    // 90.123 is off by 0.0004.
    EXPECT_NEAR(cat.entries[k].timesong, chart.RunTime(), 0.0005) << "level " << k;
    EXPECT_EQ(cat.entries[k].sizeball, chart.sizeball) << "level " << k;
    EXPECT_GE(chart.RunTime(), 55.0);
    EXPECT_LE(chart.RunTime(), 150.0);
  }
  std::string caption = test::ReadFile(content_ + "/android/ad_content.txt");
  // Splits at the first underscore: "ab_c.d" passes, while "_c.d" has nothing before it and
  // "a.b_c" has no dot after it.
  size_t us = caption.find('_');
  ASSERT_NE(us, std::string::npos);
  EXPECT_GT(us, 0u);
  EXPECT_NE(caption.substr(us + 1).find('.'), std::string::npos) << caption;
  // A PNG begins with a non-ASCII byte, so the readable letters are at offsets 1 to 3.
  EXPECT_EQ(test::ReadFile(content_ + "/android/ad_logo.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace vt::tools
