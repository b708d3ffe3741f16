/*
 * Binds members that are vectors, sets, optional pointers and nested records, and checks what
 * reading does to values already there. Reading replaces a vector, adds to a set and gives an
 * optional pointer a new object, while a failed list leaves its member as it was. Error texts
 * extend the key path with element positions such as "[2]". The closing cases bind a sequence
 * without a key, so that a record's whole JSON value is an array.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using objweave::Binder;
using objweave::EnumHelper;
using namespace objweavetest;

namespace {

struct Level {
  enum Type { Low, Mid, High };
  static const char* enum_str_info[];
  static const int enum_str_info_len = 3;
};
const char* Level::enum_str_info[] = {"low", "mid", "high"};

// name is required and first is optional. setBind is virtual so that an element held by a pointer
// to Range also writes the keys of its derived type.
struct Range {
  std::string name;
  int first = 0;
  Range() = default;
  Range(std::string n, int f) : name(std::move(n)), first(f) {}
  virtual ~Range() = default;
  virtual void setBind(Binder* binder, bool) {
    binder->bind("name", name, nullptr);
    binder->bind("first", first, &first);
  }
  bool operator==(const Range& other) const { return name == other.name && first == other.first; }
};

struct TaggedRange : Range {
  std::string tag = "t";
  void setBind(Binder* binder, bool decoding) override {
    // Without this call name and first would be neither read nor written for a TaggedRange.
    Range::setBind(binder, decoding);
    binder->bind("tag", tag, &tag);
  }
};

// Has no required key, so a null list element reads as a default record, where a null Range fails
// with "name not found".
struct Optional {
  int value = 0;
  void setBind(Binder* binder, bool) { binder->bind("value", value, &value); }
};

struct Lists {
  std::vector<std::string> texts;
  std::set<std::string> tags;
  std::vector<Range> ranges;
  std::vector<boost::shared_ptr<Range>> shared;
  std::vector<std::vector<std::string>> nested;
  std::vector<std::set<std::string>> groups;
  // Ordered by enumerator and not by text: High and Low are written as "low", "high", though
  // "high" sorts first as a string.
  std::set<EnumHelper<Level>> levels;
  std::vector<Optional> optionals;
  boost::shared_ptr<std::vector<int>> optList;
  boost::shared_ptr<std::set<std::string>> optSet;
  boost::shared_ptr<Range> optRange;
  Range single{"s", 1};
  void setBind(Binder* binder, bool) {
    binder->bind("texts", texts, &texts);
    binder->bind("tags", tags, &tags);
    binder->bind("ranges", ranges, &ranges);
    binder->bind("shared", shared, &shared);
    binder->bind("nested", nested, &nested);
    binder->bind("groups", groups, &groups);
    binder->bind("levels", levels, &levels);
    binder->bind("optionals", optionals, &optionals);
    // The pointer forms take no default: an absent key leaves the pointer as it is, and an empty
    // pointer writes no key.
    binder->bind("optList", optList);
    binder->bind("optSet", optSet);
    binder->bind("optRange", optRange);
    binder->bind("single", single, &single);
  }
};

// With a null default the list is required, and a null value counts as absent.
struct RequiredList {
  std::vector<Range> ranges;
  void setBind(Binder* binder, bool) { binder->bind("ranges", ranges, nullptr); }
};

}  // namespace

TEST(ContainerBind, ErrorPathsOfNestedMembers) {
  const std::string asStringOfArray = libraryMessage([] { Json::Value(Json::arrayValue).asString(); });
  // Positions count from 0, so "[2]" is the third element. Not every list names one: a bad element
  // of texts or levels is reported under the list's key alone, while a bad int in optList is
  // reported as "optList.[1]". Of the two unknown keys x and w, the smaller is named.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {R"({"ranges": 5})", "ranges should be a list"},
      {R"({"ranges": [{"name": "a"}, {"name": "b"}, {"first": 1}]})", "ranges.[2].name not found"},
      {R"({"ranges": [{"name": "a"}, {"name": "b", "x": 1, "w": 2}]})", "ranges.[1] unknown json key:[w]"},
      {R"({"ranges": [null]})", "ranges.[0].name not found"},
      {R"({"ranges": [5]})", "ranges.[0] should be a object"},
      {R"({"shared": [{"name": "a", "q": 1}]})", "shared.[0] unknown json key:[q]"},
      {R"({"nested": [["a"], "b"]})", "nested.[1] should be a list"},
      {R"({"groups": [["a"], {}]})", "groups.[1] should be a list"},
      {R"({"texts": ["a", [1]]})", "texts " + asStringOfArray},
      {R"({"levels": ["low", "bad"]})", std::string("levels ") + typeid(Level::Type).name() + " value is [bad]"},
      {R"({"single": {"name": "n", "x": 1}})", "single unknown json key:[x]"},
      {R"({"single": {}})", "single.name not found"},
      // The optional forms name their key as the others do.
      {R"({"optList": 5})", "optList should be a list"},
      {R"({"optList": [1, "x"]})", "optList.[1] cant not parse [x] as int"},
      {R"({"optSet": "a"})", "optSet should be a list"},
      {R"({"optRange": {}})", "optRange.name not found"},
      {R"({"optRange": {"name": "a", "y": 0}})", "optRange unknown json key:[y]"},
      {R"({"optRange": 5})", "optRange should be a object"},
  };
  for (const auto& c : cases) {
    Lists lists;
    // Loaded beforehand to catch partial results: when the third range fails, the two good ones
    // before it must not show up in the member.
    lists.ranges = {Range("keep", 1)};
    // The arguments are a count and a value: one element, 7.
    lists.optList = boost::make_shared<std::vector<int>>(1, 7);
    EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.first), lists); }), c.second) << c.first;
    // A failed list leaves the member exactly as it was.
    EXPECT_EQ(lists.ranges, std::vector<Range>{Range("keep", 1)}) << c.first;
    EXPECT_EQ(*lists.optList, std::vector<int>(1, 7)) << c.first;
  }
  RequiredList required;
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson("{}"), required); }), "ranges not found");
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"ranges": null})"), required); }), "ranges not found");
}

TEST(ContainerBind, LenientDecodingReachesEveryDepth) {
  Lists lists;
  // Puts an unknown key at the top level, in a list element, in a nested record and behind an
  // optional pointer, since the lenient setting has to be passed on to each of them.
  decodeInto(parseJson(R"({"ranges": [{"name": "a", "x": 1}], "single": {"name": "n", "y": {"z": 1}},
                           "optRange": {"name": "o", "w": 1}, "other": 3})"),
             lists, true);
  EXPECT_EQ(lists.ranges, std::vector<Range>{Range("a", 0)});
  EXPECT_EQ(lists.single, Range("n", 1));
  EXPECT_EQ(*lists.optRange, Range("o", 0));
}

TEST(ContainerBind, ListsReplaceSetsAddOptionalsAreNew) {
  Lists lists;
  lists.texts = {"old"};
  lists.tags = {"a"};
  lists.levels = {EnumHelper<Level>(Level::High)};
  // A second owner of the vector in optList. It must still hold 9 after the read, which shows that
  // the new values go into a new vector and not through the shared pointer.
  boost::shared_ptr<std::vector<int>> sharedList = boost::make_shared<std::vector<int>>(1, 9);
  lists.optList = sharedList;
  decodeInto(parseJson(R"({"texts": [1, true, null, "a", "a"], "tags": ["b", "a", "b"], "levels": ["low"],
                           "optList": [3, "4"], "optionals": [null, {"value": 2}], "groups": [["b", "a", "b"]]})"),
             lists);
  // Elements are converted to text, null becomes an empty string, and duplicates stay in order.
  EXPECT_EQ(lists.texts, (std::vector<std::string>{"1", "true", "", "a", "a"}));
  EXPECT_EQ(lists.tags, (std::set<std::string>{"a", "b"}));
  // High was there before and low was read, so the set holds both.
  EXPECT_EQ(lists.levels.size(), 2u);
  EXPECT_EQ(*lists.optList, (std::vector<int>{3, 4}));
  EXPECT_EQ(*sharedList, std::vector<int>(1, 9));
  ASSERT_EQ(lists.optionals.size(), 2u);
  EXPECT_EQ(lists.optionals[0].value, 0);
  EXPECT_EQ(lists.optionals[1].value, 2);
  // The inner sets start empty, and the repeated "b" collapses into one entry.
  EXPECT_EQ(lists.groups, (std::vector<std::set<std::string>>{{"a", "b"}}));

  // An empty array empties a vector and leaves a set alone; absent keys keep
  // the defaults, which here are the members themselves.
  decodeInto(parseJson(R"({"texts": [], "tags": []})"), lists);
  EXPECT_TRUE(lists.texts.empty());
  EXPECT_EQ(lists.tags, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(*lists.optList, (std::vector<int>{3, 4}));
}

TEST(ContainerBind, WritingAndReadingBack) {
  Lists lists;
  lists.tags = {"b", "a"};
  lists.levels = {EnumHelper<Level>(Level::High), EnumHelper<Level>(Level::Low)};
  // Two equal records, to show that a vector keeps duplicates when written and read back.
  lists.ranges = {Range("x", 1), Range("x", 1)};
  auto tagged = boost::make_shared<TaggedRange>();
  tagged->name = "derived";
  // Stored as a pointer to Range, yet written with its tag, because setBind is called on the real
  // type.
  lists.shared = {tagged};
  lists.nested = {{}, {"p", "q"}};
  const Json::Value written = encodeOf(lists);
  // The three empty optional pointers have no key here, while empty lists are written as [].
  EXPECT_EQ(written, parseJson(R"({"texts": [], "tags": ["a", "b"], "levels": ["low", "high"],
      "ranges": [{"name": "x", "first": 1}, {"name": "x", "first": 1}],
      "shared": [{"name": "derived", "first": 0, "tag": "t"}], "nested": [[], ["p", "q"]], "groups": [],
      "optionals": [], "single": {"name": "s", "first": 1}})"));

  // A list of shared records reads back as new records of the declared type,
  // so the derived record's extra key is unknown there.
  Lists back;
  EXPECT_EQ(parseErrorOf([&] { decodeInto(written, back); }), "shared.[0] unknown json key:[tag]");
  // back already holds what the failed read bound before reaching shared. Reading again is
  // harmless: vectors are replaced, and the sets only receive entries they already have.
  decodeInto(written, back, true);
  ASSERT_EQ(back.shared.size(), 1u);
  EXPECT_EQ(typeid(*back.shared[0]), typeid(Range));
  EXPECT_EQ(back.ranges, lists.ranges);
  EXPECT_EQ(back.nested, lists.nested);
  EXPECT_EQ(back.tags, lists.tags);
  EXPECT_EQ(back.levels, lists.levels);
}

namespace {

// A record whose JSON form is itself an array.
struct Block {
  std::vector<Range> slots;
  // Without a key the sequence takes the record's whole JSON value, and the error path gains no
  // name at this level.
  void setBind(Binder* binder, bool) { binder->bind(slots, nullptr); }
};

struct BlockHolder {
  Block block;
  void setBind(Binder* binder, bool) { binder->bind("block", block, nullptr); }
};

}  // namespace

TEST(ContainerBind, KeylessSequenceIsTheWholeValue) {
  BlockHolder holder;
  holder.block.slots = {Range("a", 1)};
  const Json::Value written = encodeOf(holder);
  EXPECT_EQ(written, parseJson(R"({"block": [{"name": "a", "first": 1}]})"));
  BlockHolder back;
  decodeInto(written, back);
  EXPECT_EQ(back.block.slots, holder.block.slots);

  // The record adds nothing between "block" and the position, so the path is "block.[1].name".
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"block": [{"name": "a"}, {}]})"), back); }),
            "block.[1].name not found");
  // An array built by hand may lack indexes below its size: they read as
  // null, in their place.
  Json::Value sparse;
  sparse["block"][0] = parseJson(R"({"name": "a"})");
  // Assigning index 2 makes the size 3 and leaves index 1 unset. If the gap were skipped, both
  // records would read without error.
  sparse["block"][2] = parseJson(R"({"name": "c"})");
  EXPECT_EQ(parseErrorOf([&] { decodeInto(sparse, back); }), "block.[1].name not found");
  // Read with no enclosing key, so the path is empty and the texts begin with the blank.
  Block alone;
  EXPECT_EQ(parseErrorOf([&] { decodeInto(Json::Value(), alone); }), " not found");
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson("5"), alone); }), " should be a list");
}
