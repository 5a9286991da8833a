// The chart format: the game's reader (the quick scan and the general JSON reader behind it)
// against the writer the tools use, and the two ways of reading against each other.
#include <gtest/gtest.h>

#include <random>

#include "platform/format/Chart.h"

namespace {

using vt::format::Chart;
using vt::format::ChartEntry;

// n rows of one type, evenly spaced by `step` chart units starting at `step`.
Chart Rows(int n, double step, int type) {
  Chart c;
  for (int k = 0; k < n; ++k) c.entries.push_back({type, step * (k + 1), k % 7 == 3 ? 1 : 0});
  c.timesong = c.RunTime();
  c.sizeball = 4;
  c.bpm = 120;
  c.difficulty = "normal";
  return c;
}

void ExpectSame(const Chart& a, const Chart& b) {
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (std::size_t k = 0; k < a.entries.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(a.entries[k].type, b.entries[k].type);
    EXPECT_EQ(a.entries[k].ypos, b.entries[k].ypos);
    EXPECT_EQ(a.entries[k].typeothermap, b.entries[k].typeothermap);
  }
  EXPECT_EQ(a.timesong, b.timesong);
  EXPECT_EQ(a.sizeball, b.sizeball);
  EXPECT_EQ(a.bpm, b.bpm);
  EXPECT_EQ(a.difficulty, b.difficulty);
}

}  // namespace

// What the tools write is what the game reads back, on the quick path, entry for entry and with
// the song's facts; the written text is stable (the same chart gives the same bytes).
TEST(ChartFormat, WrittenChartsReadBackTheSameOnTheQuickPath) {
  Chart written = Rows(64, 1.75, -20);
  written.entries[5].ypos = 12.34;  // two decimals survive the text
  written.entries[9].type = 999999;
  written.entries.back().typeothermap = 2;
  const std::string text = written.ToJson();
  EXPECT_EQ(text, written.ToJson());

  Chart quick;
  ASSERT_TRUE(quick.Scan(text));
  ExpectSame(quick, written);
  Chart general;
  std::string error;
  ASSERT_TRUE(general.ParseJson(text, error)) << error;
  ExpectSame(general, written);
  EXPECT_EQ(quick.ToJson(), text);
  EXPECT_EQ(quick.RunTime(), written.entries.back().ypos / Chart::kUnitsPerSecond);
}

// Element 0 is the placeholder that no reader ever takes as a row, whatever it holds.
TEST(ChartFormat, ElementZeroIsNeverRead) {
  const std::string text =
      "{\"ListNote\": [{\"type\": 5, \"ypos\": 99999, \"typeothermap\": 1},"
      " {\"type\": 13, \"ypos\": 2.5, \"typeothermap\": 0}]}";
  Chart quick, general;
  std::string error;
  ASSERT_TRUE(quick.Scan(text));
  ASSERT_TRUE(general.ParseJson(text, error)) << error;
  for (const Chart* c : {&quick, &general}) {
    ASSERT_EQ(c->entries.size(), 1u);
    EXPECT_EQ(c->entries[0].type, 13);
    EXPECT_EQ(c->entries[0].ypos, 2.5);
  }
}

// Texts that cannot give a run are refused by both ways of reading, with a reason.
TEST(ChartFormat, ChartsWithoutARunAreRefusedWithAReason) {
  const char* texts[] = {"",
                         "ListNote: [1, 2",
                         "[{\"ListNote\": [0, {}]}]",
                         "{\"Notes\": [{}, {\"type\": 13}]}",
                         "{\"ListNote\": {\"type\": 13}}",
                         "{\"ListNote\": [{\"type\": 13}]}",
                         "{\"ListNote\": []}"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    Chart c;
    std::string error;
    EXPECT_FALSE(c.Scan(t));
    EXPECT_FALSE(c.Parse(t, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(c.entries.empty());
  }
}

// The quick chart scan and the general JSON reader must agree on every text the scan accepts,
// and the scan must decline everything the reader refuses.
TEST(ChartFormat, QuickScanReadsExactlyWhatTheJsonReaderReads) {
  const std::string tricky[] = {
      Rows(30, 10.0, 13).ToJson(),
      "{\"ListNote\":[0,{\"type\":1.9,\"ypos\":-0.0,\"typeothermap\":1.5}]}",
      "{\"ListNote\":[0,{\"type\":-2.9,\"ypos\":1e2,\"typeothermap\":\"1\"}]}",
      "{\"ListNote\":[0,{\"type\":99999999999,\"ypos\":3.4e38,\"typeothermap\":-1}]}",
      "{\"ListNote\":[0,{\"type\":-99999999999,\"ypos\":1E-3}]}",
      "{\"ListNote\":[0,{\"type\":3,\"type\":4,\"ypos\":1,\"ypos\":\"x\"}]}",
      "{\"ListNote\":[0,{}],\"ListNote\":[0,{\"type\":22,\"ypos\":7},[1,2],null,true]}",
      "{\"ListNote\":[0,{\"type\":3}],\"ListNote\":5}",
      "{\"ListNote\":[0,{\"type\":3,\"deep\":[[[{\"a\":[{}]}]]],\"s\":\"tab\\there\"}]}",
      "{\"ListNote\":[0,{\"type\":3,\"name\":\"caf\xC3\xA9\"}]}",
      "{\"ListNote\":[0,{\"type\":3}]} ",
      "{\"ListNote\":[0,{\"type\":3}]} x",
      "{\"ListNote\":[0,{\"type\":3}],}",
      "{\"ListNote\":[0,{\"type\":03}]}",
      "{\"ListNote\":[0,{\"type\":3.}]}",
      "{\"ListNote\":[0,{\"type\":-}]}",
      "{\"ListNote\":[0,{\"type\":+3}]}",
      "{\"ListNote\":[0,{\"type\":3,}]}",
      "{\"ListNote\":[0,{\"type\" 3}]}",
      "{\"ListNote\":[0,{\"type\":3}]",
      "{\"ListNote\":[0,{\"type\":tru}]}",
      "{\"ListNote\":[0,{\"type\":1e999}]}",
      "{\"ListNote\":[0,{\"ypos\":12345678901234567}]}",
      "\xEF\xBB\xBF{\"ListNote\":[0,{\"type\":3}]}",
      "{\"ListNote\":[0]}",
      "{\"Other\":[0,{\"type\":3}]}",
      "  \n\t{ \"ListNote\" : [ 0 , { \"type\" : 5 , \"ypos\" : 2.25 } ] } \r\n",
      std::string(300, '[') + std::string(300, ']'),
  };
  std::vector<std::string> texts(std::begin(tricky), std::end(tricky));
  // Random damage to a real chart: cut short, bytes changed, bytes dropped.
  std::mt19937 rng(3u);
  const std::string base = Rows(8, 1.25, -20).ToJson();
  const char alphabet[] = "{}[],:\"0123456789.-eE tnfx\\";
  for (int i = 0; i < 3000; ++i) {
    std::string t = base;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = rng() % t.size();
      switch (rng() % 3) {
        case 0:
          t[at] = alphabet[rng() % (sizeof(alphabet) - 1)];
          break;
        case 1:
          t.erase(at, 1);
          break;
        default:
          t.resize(at);
          break;
      }
      if (t.empty()) t = "{";
    }
    texts.push_back(t);
  }
  // The usual shapes, numbers of every form, repeated keys and odd values take the quick way.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 10, 26}) {
    Chart quick;
    EXPECT_TRUE(quick.Scan(texts[i])) << texts[i];
  }
  int scanned = 0;
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 200));
    Chart quick, general, used;
    std::string error;
    const bool byJson = general.ParseJson(t, error);
    if (quick.Scan(t)) {
      ++scanned;
      ASSERT_TRUE(byJson);
      ExpectSame(quick, general);
    } else {
      EXPECT_TRUE(quick.entries.empty());
    }
    EXPECT_EQ(used.Parse(t, error), byJson);
  }
  EXPECT_GT(scanned, 100);  // the damage leaves many texts valid; the scan must take them
}
