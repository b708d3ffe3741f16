// Equality and order of JSON values by value: numbers of any storage kind
// compare as numbers, everything else as the JSON library compares it.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "kernel/utility/JsonValueOrder.h"
#include "testsupport/Random.h"

namespace {

using aps::lessValue;
using aps::sameValue;

// Checks equality and ordering of JSON values, first on a table of chosen pairs and then on seeded
// random values. The table fixes the results where storage kinds differ, and the random test
// checks that the two functions agree with each other as a sorted container or sort needs.
TEST(JsonValueOrder, NumbersCompareByValueWhateverTheirKind) {
  struct Row {
    const char* name;
    Json::Value a;
    Json::Value b;
    bool same;
    bool less;  // a before b
  };
  // 2^63 is one more than the largest signed 64-bit integer, so converting it to a signed type
  // would turn it negative and place it before 1. The -1 row guards the opposite mistake, where a
  // conversion to unsigned makes it huge.
  const std::vector<Row> rows = {
      {"5 and 5.0", Json::Value(5), Json::Value(5.0), true, false},
      {"unsigned 5 and 5.0", Json::Value(Json::UInt(5)), Json::Value(5.0), true, false},
      {"5 and unsigned 5", Json::Value(5), Json::Value(Json::UInt(5)), true, false},
      {"3 and 10.0", Json::Value(3), Json::Value(10.0), false, true},
      {"10 and 3.5", Json::Value(10), Json::Value(3.5), false, false},
      {"-1 and unsigned 0", Json::Value(-1), Json::Value(Json::UInt(0)), false, true},
      {"unsigned 2^63 and 1", Json::Value(Json::UInt64(1) << 63), Json::Value(1), false, false},
      {"1 and unsigned 2^63", Json::Value(1), Json::Value(Json::UInt64(1) << 63), false, true},
      {"2.5 and 2.5", Json::Value(2.5), Json::Value(2.5), true, false},
      {"texts", Json::Value("a"), Json::Value("b"), false, true},
      {"a number before a text", Json::Value(7.0), Json::Value("7"), false, true},
      {"null before a number", Json::Value(), Json::Value(0), false, true},
      {"true and true", Json::Value(true), Json::Value(true), true, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.same, sameValue(row.a, row.b)) << row.name;
    EXPECT_EQ(row.same, sameValue(row.b, row.a)) << row.name;
    EXPECT_EQ(row.less, lessValue(row.a, row.b)) << row.name;
  }
}

// Seeded values of every kind: the order is a strict weak order whose
// equivalence is the equality, checked on every triple.
TEST(JsonValueOrder, IsAStrictWeakOrderWhoseTiesAreTheEquality) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    testsupport::Random random(seed);
    std::vector<Json::Value> values;
    for (int i = 0; i < 14; ++i) {
      // The narrow range makes equal values of different kinds likely: 2 can appear as signed,
      // unsigned and 2.0, and all three must tie.
      const int n = random.between(-3, 3);
      switch (random.below(6)) {
        case 0: values.emplace_back(n); break;
        // The sign is dropped because an unsigned value cannot hold a negative number.
        case 1: values.emplace_back(Json::UInt(n < 0 ? -n : n)); break;
        case 2: values.emplace_back(n + (random.chance(50) ? 0.5 : 0.0)); break;
        // Maps -3 to "a" and 3 to "g".
        case 3: values.emplace_back(std::string(1, static_cast<char>('a' + n + 3))); break;
        case 4: values.emplace_back(n > 0); break;
        default: values.emplace_back(); break;
      }
    }
    for (const Json::Value& a : values) {
      EXPECT_FALSE(lessValue(a, a)) << seed << " " << a.toStyledString();
      for (const Json::Value& b : values) {
        // Neither value comes before the other, which is how ordered containers decide that two
        // keys are the same.
        const bool tie = !lessValue(a, b) && !lessValue(b, a);
        EXPECT_EQ(sameValue(a, b), tie) << seed << " " << a.toStyledString() << b.toStyledString();
        // The third value also runs over a itself, so if a came before b and b before a, a would
        // have to come before itself, which the first check forbids.
        for (const Json::Value& c : values) {
          if (lessValue(a, b) && lessValue(b, c)) {
            EXPECT_TRUE(lessValue(a, c)) << seed << " " << a.toStyledString() << b.toStyledString()
                                         << c.toStyledString();
          }
        }
      }
    }
  }
}

}  // namespace
