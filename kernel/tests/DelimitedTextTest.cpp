// The shared pieces of the comma-separated outputs: quoting a field and
// reading the original codes out of an operation id.
#include "kernel/utility/DelimitedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using aps::delimited::field;
using aps::delimited::hashParts;
using aps::delimited::originalCodes;

TEST(DelimitedText, AFieldIsQuotedOnlyWhenItCouldEndItsFieldOrRow) {
  struct Case {
    std::string text;
    std::string separator;
    std::string written;
  };
  // A field is quoted when it holds the separator in use, a quote or a line break, and quotes
  // inside are doubled. So "a,b" is quoted for a comma but stays bare for a semicolon.
  const std::vector<Case> cases = {
      {"plain", ",", "plain"},
      {"", ",", ""},
      {"a,b", ",", "\"a,b\""},
      {"say \"hi\"", ",", "\"say \"\"hi\"\"\""},
      {"two\nlines", ",", "\"two\nlines\""},
      {"cr\r", ",", "\"cr\r\""},
      {"a,b", ";", "a,b"},
      {"a;b", ";", "\"a;b\""},
      {"厚度,6", ",", "\"厚度,6\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, field(c.text, c.separator)) << c.text;
}

TEST(DelimitedText, IdsCarryOriginalCodesInFourOrTwoParts) {
  struct Case {
    std::string id;
    std::vector<std::string> parts;
    std::vector<std::string> codes;  // empty: the id carries none
  };
  // The codes have six places: a four-part id fills the first four, a two-part id the last two,
  // and the rest stay empty. Empty parts count, so "#" is a two-part id giving six empty codes,
  // while "" is a single empty part and gives none. Any other number of parts also gives none.
  const std::vector<Case> cases = {
      {"W1#B2#L3#7", {"W1", "B2", "L3", "7"}, {"W1", "B2", "L3", "7", "", ""}},
      {"W1##L3#7", {"W1", "", "L3", "7"}, {"W1", "", "L3", "7", "", ""}},
      {"PK9#OP1", {"PK9", "OP1"}, {"", "", "", "", "PK9", "OP1"}},
      {"#", {"", ""}, {"", "", "", "", "", ""}},
      {"A#B#C", {"A", "B", "C"}, {}},
      {"OP1", {"OP1"}, {}},
      {"", {""}, {}},
      {"A#B#C#D#E", {"A", "B", "C", "D", "E"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.parts, hashParts(c.id)) << c.id;
    EXPECT_EQ(c.codes, originalCodes(c.id)) << c.id;
  }
}

}  // namespace
