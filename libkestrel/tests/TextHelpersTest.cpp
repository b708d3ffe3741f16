/*
 * Checks the small text helpers: prefixing each line of a text, nested indentation, and a stream
 * that collects its output in a string.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "libkestrel/utility/FastStringStream.h"
#include "libkestrel/utility/PrefixOnEachLine.h"
#include "libkestrel/utility/StringIndent.h"

namespace {

TEST(TextHelpers, PrefixOnEachLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a\nb", "Pa\nPb"}, {"a\n", "Pa\n"}, {"\n\n", "P\nP\n"}, {"", ""}, {"abc", "Pabc"},
  };
  // A final newline does not open another line: "a\n" gets one prefix, "\n\n" two, and an empty
  // text none.
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, libkestrel::PrefixOnEachLine("P", c.text)) << c.text;
  }
}

TEST(TextHelpers, IndentWritesOnlyItsTextAndWidensByFill) {
  const libkestrel::StringIndent outer;
  const libkestrel::StringIndent inner(outer, 3);
  // The fill character carries over from the outer indent: ">" widened by 2 gives ">..".
  const libkestrel::StringIndent dotted(libkestrel::StringIndent(">", '.'), 2);
  std::ostringstream out;
  out << outer << "|" << inner << "|" << dotted;
  EXPECT_EQ("|   |>..", out.str());

  libkestrel::FastStringStream buffer;
  buffer << "a" << std::string("bc");
  EXPECT_EQ("abc", buffer.str);
}

}  // namespace
