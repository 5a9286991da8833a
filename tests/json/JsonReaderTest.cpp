// JsonReader and JsonValue on catalog- and chart-shaped texts, broken texts and wrong types.
#include <gtest/gtest.h>

#include <limits>

#include "platform/json/JsonReader.h"

namespace {

// The text has the shape of a level catalog: one object whose "Level" array holds a full entry and
// a sparse one, so present, absent and unknown members are read from the same document.
TEST(JsonReaderTest, ReadsCatalogShapedText) {
  auto result = vt::JsonReader::Parse(R"({"Level": [
        {"id": 7, "name": "Neon Run", "singer": "Ana \u00e9", "timesong": 95.5, "status": 1, "sizeball": 2.5},
        {"id": 3, "name": "Second", "extra": [1, 2]}
    ]})");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.error.empty());
  vt::JsonValue levels = result.root.Member("Level");
  ASSERT_TRUE(levels.IsArray());
  ASSERT_EQ(levels.Size(), 2u);

  vt::JsonValue first = levels.Element(0);
  EXPECT_EQ(first.Member("id").AsInt(), 7);
  EXPECT_EQ(first.Member("name").AsText(), "Neon Run");
  EXPECT_EQ(first.Member("singer").AsText(), "Ana \xc3\xa9");
  EXPECT_FLOAT_EQ(first.Member("timesong").AsFloat(), 95.5f);
  EXPECT_EQ(first.Member("status").AsInt(), 1);
  EXPECT_EQ(first.Member("sizeball").AsInt(), 2);  // a fraction is dropped when read as integer
  EXPECT_DOUBLE_EQ(first.Member("sizeball").AsDouble(), 2.5);

  // Missing members read as 0 and empty, as the catalog rules ask.
  vt::JsonValue second = levels.Element(1);
  EXPECT_EQ(second.Member("timesong").AsFloat(), 0.0f);
  EXPECT_EQ(second.Member("status").AsInt(), 0);
  EXPECT_EQ(second.Member("singer").AsText(), "");
  // Empty text alone can't tell an absent member from one holding ""; IsMissing can.
  EXPECT_TRUE(second.Member("singer").IsMissing());
  EXPECT_EQ(result.root.Keys(), (std::vector<std::string>{"Level"}));
}

TEST(JsonReaderTest, WrongTypesAndMissingValuesReadAsZeroOrEmpty) {
  auto result = vt::JsonReader::Parse(
      R"({"text": "12", "flag": true, "nothing": null, "obj": {"a": 1}, "arr": [1], "num": 3})");
  ASSERT_TRUE(result.ok);
  vt::JsonValue root = result.root;
  // No conversion is attempted across types: the text "12" doesn't become 12, nor does true become
  // 1.
  for (const char* key : {"text", "flag", "nothing", "obj", "arr", "absent"}) {
    SCOPED_TRACE(key);
    vt::JsonValue v = root.Member(key);
    EXPECT_EQ(v.AsInt(), 0);
    EXPECT_EQ(v.AsInt64(), 0);
    EXPECT_EQ(v.AsFloat(), 0.0f);
    EXPECT_EQ(v.AsDouble(), 0.0);
  }
  EXPECT_EQ(root.Member("num").AsText(), "");
  EXPECT_EQ(root.Member("arr").AsText(), "");
  EXPECT_TRUE(root.Member("nothing").IsNull());
  // Null and missing are separate states: a member written as null is there, while an absent one
  // isn't null.
  EXPECT_FALSE(root.Member("absent").IsNull());
  EXPECT_TRUE(root.Member("flag").AsBool());
  EXPECT_FALSE(root.Member("num").AsBool());

  // Reaching through the wrong kind of value, or past the end, gives missing values, not crashes.
  EXPECT_TRUE(root.Member("arr").Element(1).IsMissing());
  EXPECT_TRUE(root.Member("arr").Member("a").IsMissing());
  EXPECT_TRUE(root.Member("obj").Element(0).IsMissing());
  // Each step on a missing value gives another missing value, so a whole path can be followed
  // without checks in between.
  EXPECT_TRUE(root.Member("absent").Member("x").Element(3).Member("y").IsMissing());
  EXPECT_EQ(root.Member("num").Size(), 0u);
  EXPECT_EQ(root.Member("absent").Size(), 0u);
  EXPECT_EQ(vt::JsonValue().Dump(), "");
}

TEST(JsonReaderTest, IntegersTruncateTowardZeroAndClamp) {
  auto result = vt::JsonReader::Parse(
      R"([2.9, -2.9, 1e12, -1e12, 9223372036854775807, 18446744073709551615, -0.5])");
  ASSERT_TRUE(result.ok) << result.error;
  vt::JsonValue a = result.root;
  const std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
  const std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
  // Matched by position with the array above. The last two large inputs are the 64-bit signed and
  // unsigned maxima; a plain narrowing cast would typically turn both into -1, so they show that
  // values are clamped, not wrapped.
  const std::int32_t expected[] = {2, -2, max32, min32, max32, max32, 0};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(a.Element(i).AsInt(), expected[i]) << i;
  EXPECT_EQ(a.Element(5).AsInt64(), std::numeric_limits<std::int64_t>::max());
  // The same element clamps in AsInt but fits in 64 bits, so here it comes back whole, although it
  // was written with an exponent.
  EXPECT_EQ(a.Element(2).AsInt64(), 1000000000000);
}

TEST(JsonReaderTest, BrokenTextsAreErrorsWithAMessage) {
  const std::string cases[] = {
      "",
      "{",
      R"({"Level": [1, 2,]})",
      R"({"ListNote": [{"type": 1 "ypos": 2}]})",
      "{\"a\": \"unterminated}",
      "not json",
      "{} trailing",
      "[1e400]",                 // beyond a double: refused rather than read as infinity
      std::string(100000, '['),  // would nest far deeper than any real file
  };
  for (const std::string& text : cases) {
    // Cut to 40 characters so that a failure on the 100000-bracket case doesn't flood the log.
    SCOPED_TRACE(text.substr(0, 40));
    auto result = vt::JsonReader::Parse(text);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.root.IsMissing());
    // A failed parse leaves a missing root that can still be queried, so a loop over its levels
    // runs zero times.
    EXPECT_EQ(result.root.Member("Level").Size(), 0u);
  }
}

TEST(JsonReaderTest, AcceptsByteOrderMarkAndKeepsValuesAliveAfterTheResult) {
  // Declared outside the block so that it outlives the parse result it was taken from.
  vt::JsonValue notes;
  {
    auto result = vt::JsonReader::Parse(
        "\xEF\xBB\xBF{\"ListNote\": [{}, {\"type\": 4, \"ypos\": 12.25, \"typeothermap\": 1}]}");
    ASSERT_TRUE(result.ok) << result.error;
    notes = result.root.Member("ListNote");
  }
  // The view holds its document; the parse result is long gone.
  ASSERT_EQ(notes.Size(), 2u);
  EXPECT_EQ(notes.Element(1).Member("type").AsInt(), 4);
  EXPECT_FLOAT_EQ(notes.Element(1).Member("ypos").AsFloat(), 12.25f);
  EXPECT_EQ(notes.Element(1).Member("typeothermap").AsInt(), 1);
  // Dump writes the keys in sorted order, not in the order of the text, where ypos came before
  // typeothermap.
  EXPECT_EQ(notes.Element(1).Dump(), R"({"type":4,"typeothermap":1,"ypos":12.25})");
}

}  // namespace
