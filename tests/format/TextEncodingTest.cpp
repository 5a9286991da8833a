// Text from outside (tags, file names) made UTF-8: what passes as UTF-8, what is read as Latin-1,
// and what is replaced. The catalogs' JSON writer refuses anything that is not well-formed UTF-8,
// so a malformed sequence let through here is a failed save later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format/TextEncoding.h"

namespace {

using vt::format::AsUtf8;
using vt::format::IsUtf8;

TEST(TextEncodingTest, WellFormedUtf8PassesAndEverythingElseComesOutWellFormed) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Plain ASCII", "Plain ASCII"},
      {"Caf\u00e9 \u6b4c \U0001F3B5", "Caf\u00e9 \u6b4c \U0001F3B5"},  // 2, 3 and 4 bytes
      {"Caf\xe9", "Caf\u00e9"},                                        // Latin-1
      {"\xff\xfe", "\u00ff\u00fe"},                                    // Latin-1, not a BOM
      {"\xc3", "\u00c3"},                      // a cut-off sequence: Latin-1
      {"\xc0\xaf", "\u00c0\u00af"},            // overlong '/': Latin-1
      {"\xed\xa0\x80", "\ufffd\ufffd\ufffd"},  // a surrogate: C1 byte, replaced byte by byte
      {"\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF, C1 bytes: replaced
      {"ok \xc3\xa9 \x85", "ok \u00e9 \ufffd"},          // C1 control: the good part is kept
  };
  for (const Case& c : cases) {
    const std::string got = AsUtf8(c.in);
    EXPECT_TRUE(IsUtf8(got)) << c.in;
    EXPECT_EQ(got, c.out) << c.in;
  }
}

}  // namespace
