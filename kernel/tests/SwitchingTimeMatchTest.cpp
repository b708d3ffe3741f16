// Every switching-table row is tested against a neighbour pair through these
// matches, and a calculator may keep its answers in the bounded memo.
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/calculator/SwitchTimeCache.h"
#include "testsupport/Json.h"

namespace {

using aps::ISwitchingTimeCalculator;

// An ordinary pattern is compared with value alone: P1 accepts P1 whether other is P1 or P2. Only
// ! and = look at other. Comparison is exact, so p1 and P1 with a trailing blank fail. An empty
// pattern is ordinary text that accepts only an empty value, and ** is no wildcard.
TEST(SwitchingTimeMatch, TextPatterns) {
  struct Case {
    const char* pattern;
    const char* value;
    const char* other;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*", "", "P1", true},      {"*", "P1", "P1", true},   {"!", "P1", "P1", false}, {"!", "P1", "P2", true},
      {"=", "P1", "P1", true},    {"=", "P1", "P2", false},  {"P1", "P1", "P2", true}, {"P1", "P1", "P1", true},
      {"P1", "P2", "P1", false},  {"p1", "P1", "P1", false}, {"P1 ", "P1", "", false}, {"", "", "P1", true},
      {"", "P1", "", false},      {"**", "P1", "", false},   {"!", "", "", false},
  };
  for (const Case& c : cases) {
    // The explicit std::string fixes the first argument as text; a bare const char* would convert
    // to Json::Value just as readily, and the next test calls match with Json values.
    EXPECT_EQ(c.matches, ISwitchingTimeCalculator::match(std::string(c.pattern), c.value, c.other))
        << "pattern '" << c.pattern << "' value '" << c.value << "' other '" << c.other << "'";
  }
}

// Numbers must compare by value however they are stored. Json::Value's own equality calls values
// of different types unequal, so using it alone would break the rows with 5 and 5.0 or 7 and 7u.
TEST(SwitchingTimeMatch, SpecificationValuePatterns) {
  struct Case {
    Json::Value pattern;
    Json::Value value;
    Json::Value other;
    bool matches;
  };
  // The row with -1 guards the signed and unsigned border: 18446744073709551615 has the same 64
  // bits, so a plain cast would make the two equal.
  const std::vector<Case> cases = {
      {"*", 5, "x", true},
      {"*", Json::Value(), 1, true},
      {"!", 5, 5.0, false},  // one number, whichever way it was written
      {"!", 5, 6, true},
      {"=", "red", "red", true},
      {"=", 5, "5", false},  // a number is no text
      {"=", 7, Json::Value(7u), true},
      {5, 5, 0, true},
      {5, 5.0, 0, true},
      {5, Json::Value(5u), 0, true},
      {5, "5", 0, false},
      {"5", 5, 0, false},
      {-1, Json::Value(Json::UInt64(18446744073709551615ull)), 0, false},
      {1, true, 0, false},
      {"red", "red", "blue", true},
      {"Red", "red", "red", false},
      {testsupport::parseJson("[1,2]"), testsupport::parseJson("[1,2]"), 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.matches, ISwitchingTimeCalculator::match(c.pattern, c.value, c.other))
        << "pattern " << c.pattern.toStyledString() << "value " << c.value.toStyledString() << "other "
        << c.other.toStyledString();
  }
}

TEST(SwitchingTimeMatch, WildcardConstants) {
  EXPECT_EQ("*", aps::SWITCH_MATCH_ALL);
  EXPECT_EQ("!", aps::SWITCH_MATCH_OTHER);
  EXPECT_EQ("=", aps::SWITCH_MATCH_EQUAL);
  // Comparing whole sets means that a wildcard added or dropped fails here, not just a changed
  // one.
  EXPECT_EQ((std::set<std::string>{"*", "!", "="}), aps::WILDCARDS);
  EXPECT_EQ(Json::Value("*"), aps::SWITCH_MATCH_ALL_JV);
  EXPECT_EQ(Json::Value("!"), aps::SWITCH_MATCH_OTHER_JV);
  EXPECT_EQ(Json::Value("="), aps::SWITCH_MATCH_EQUAL_JV);
}

struct CachedMinutes {
  int value;
};
using Cache = aps::SwitchTimeCache<CachedMinutes>;

// Products are keyed by identity only; the cache never looks inside them.
const aps::Product* product(int n) {
  // The static array gives each n one lasting address, so equal numbers mean the same key. The
  // pointers must never be dereferenced, and n must stay within 0 to 15.
  static char storage[16];
  return reinterpret_cast<const aps::Product*>(&storage[n]);
}

boost::shared_ptr<CachedMinutes> cachedMinutes(int value) { return boost::shared_ptr<CachedMinutes>(new CachedMinutes{value}); }

// A miss comes back as -1, so no test may store -1 as its minutes.
int cached(const Cache& cache, int prev, int next) {
  boost::shared_ptr<CachedMinutes> result = cache.get(product(prev), product(next));
  return result ? result->value : -1;
}

TEST(SwitchingTimeCache, KeysByOrderedProductPairAndUpdatesInPlace) {
  Cache cache(10);
  EXPECT_EQ(-1, cached(cache, 1, 2));
  cache.cache(product(1), product(2), cachedMinutes(15));
  cache.cache(product(2), product(1), cachedMinutes(30));
  EXPECT_EQ(15, cached(cache, 1, 2));
  EXPECT_EQ(30, cached(cache, 2, 1));
  EXPECT_EQ(-1, cached(cache, 1, 1));

  // Storing a known pair again replaces its result without adding an entry, hence 20 instead of 15
  // and a size still at 2.
  cache.cache(product(1), product(2), cachedMinutes(20));
  EXPECT_EQ(20, cached(cache, 1, 2));
  EXPECT_EQ(2u, cache.size());
}

// The cache settles at one entry above its constructor argument: with 2, three pairs stay, and the
// fourth new pair pushes one out.
TEST(SwitchingTimeCache, EvictsOldestInsertedOnceOverCapacity) {
  Cache cache(2);
  cache.cache(product(1), product(1), cachedMinutes(1));
  cache.cache(product(2), product(2), cachedMinutes(2));
  cache.cache(product(3), product(3), cachedMinutes(3));
  EXPECT_EQ(3u, cache.size());
  EXPECT_EQ(1, cached(cache, 1, 1));  // reading does not make a pair younger

  // updating the oldest pair keeps its place: it is still the first to go
  cache.cache(product(1), product(1), cachedMinutes(10));
  EXPECT_EQ(3u, cache.size());
  // Pair 1 goes although it was just read and rewritten, because age counts from the first
  // insertion. An order by last use would drop pair 2 here.
  cache.cache(product(4), product(4), cachedMinutes(4));
  EXPECT_EQ(3u, cache.size());
  EXPECT_EQ(-1, cached(cache, 1, 1));
  EXPECT_EQ(2, cached(cache, 2, 2));
  EXPECT_EQ(3, cached(cache, 3, 3));
  EXPECT_EQ(4, cached(cache, 4, 4));

  cache.cache(product(5), product(5), cachedMinutes(5));
  EXPECT_EQ(-1, cached(cache, 2, 2));
  EXPECT_EQ(5, cached(cache, 5, 5));
}

// The calculators' own name for the memo: results of switch-over tables,
// keyed by product pair.
TEST(SwitchingTimeCache, CalculatorsNameTheMemoOverTheirResults) {
  typedef aps::ISwitchingTimeCalculator::Cache CalculatorCache;
  static_assert(std::is_same<CalculatorCache, aps::SwitchTimeCache<aps::SwitchDur::Result>>::value,
                "the calculators' memo holds switch-over results");
  static_assert(std::is_same<decltype(CalculatorCache::Key::result), boost::shared_ptr<aps::SwitchDur::Result>>::value,
                "a key carries its result");
  CalculatorCache cache(10000);
  const auto result = boost::make_shared<aps::SwitchDur::Result>();
  cache.cache(product(1), product(2), result);
  // This compares pointers: the memo hands back the very object that was stored, not an equal
  // copy.
  EXPECT_EQ(cache.get(product(1), product(2)), result);
  EXPECT_FALSE(cache.get(product(2), product(1)));
}

}  // namespace
