// The add-tools calculator: the product answer before the union-spec one,
// how union-spec rows of each type combine, how the added calculators raise
// whole entries, the extra summary, and the intersection of allowed windows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <json/reader.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"
#include "switching/Neighbours.h"
#include "testsupport/Thrown.h"

namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::time_duration;
using switching::Neighbours;
using switching::OrderOperation;
// Builds two placed operations and small in-memory rule tables, asks the calculator for the
// change-over between them, and checks duration, windows, extra items and JSON summary of both
// entries. The helpers turn plain minutes, hours and strings into rows, windows and items, so a
// case reads as numbers. In the fixture, switchTime() asks for the complete answer with optional
// added calculators, while specSwitch() asks for the union-spec part alone, which may be null.
// Both pass the fixture's current tables, so a test edits the tables first and asks afterwards.
// The static window intersection and the constructor are tested without the fixture.
typedef aps::SwitchDur::Result Result;
typedef aps::SwitchDurInfoForSpecV2 AddToolsRow;
typedef algorithm::SwitchingTimeCalculatorForAddTools AddTools;
typedef std::vector<aps::TimeRange> Ranges;
typedef boost::shared_ptr<Ranges> RangesPtr;
typedef boost::shared_ptr<std::vector<aps::SwitchBase::Extra>> ExtrasPtr;

const time_duration kAddToolsNADT(boost::posix_time::not_a_date_time);

struct Item {
  const char* type;  // "" for an item without change type
  const char* category;
  int priority;
};

ExtrasPtr extras(const std::vector<Item>& items) {
  auto out = boost::make_shared<std::vector<aps::SwitchBase::Extra>>();
  for (const Item& item : items) {
    aps::SwitchBase::Extra extra;
    // An empty type leaves the pointer null instead of pointing at an empty string; the untyped
    // cases below rely on that null.
    if (*item.type) extra.changeType = boost::make_shared<std::string>(item.type);
    extra.changeCategory = item.category;
    extra.priority = item.priority;
    out->push_back(extra);
  }
  return out;
}

// Windows from whole hours; -1 stands for a not-a-date-time bound.
RangesPtr ranges(const std::vector<std::pair<int, int>>& hoursOf) {
  auto out = boost::make_shared<Ranges>();
  for (const auto& h : hoursOf) {
    aps::TimeRange r;
    r.begin = h.first < 0 ? kAddToolsNADT : hours(h.first);
    r.end = h.second < 0 ? kAddToolsNADT : hours(h.second);
    out->push_back(r);
  }
  return out;
}

// A null list reads "absent" and a list without windows reads as an empty string, because the two
// mean different things to the calculator: no restriction, and no window left. Minutes are cut
// off, so this suits whole-hour windows such as [10,12].
std::string text(const RangesPtr& list) {
  if (!list) return "absent";
  std::string out;
  for (const aps::TimeRange& r : *list) {
    out += "[" + std::to_string(r.begin.hours()) + "," + std::to_string(r.end.hours()) + "]";
  }
  return out;
}

// A part that names no items or windows carries null lists rather than empty ones, which matters
// for windows: null restricts nothing, while an empty list leaves no window.
AddToolsRow::SwitchInfo part(const char* effective, int minutesOf, ExtrasPtr items = ExtrasPtr(),
                     RangesPtr windows = RangesPtr()) {
  AddToolsRow::SwitchInfo info;
  info.effective = effective;
  info.dur = minutes(minutesOf);
  info.extra = std::move(items);
  info.allowedTimeRanges = std::move(windows);
  return info;
}

// A row whose previous side takes `minutesOf` and whose next side one
// minute more, without conditions unless given.
boost::shared_ptr<AddToolsRow> row(aps::SwitchTypeEnum::Type type, int priority, int minutesOf,
                           std::vector<AddToolsRow::Spec> conditions = {}) {
  auto r = boost::make_shared<AddToolsRow>();
  r->type = type;
  r->priority = priority;
  r->specs = std::move(conditions);
  // The extra minute tells the sides apart: a 20-minute row gives 20 and 21, so an answer with its
  // entries mixed up would show. Tests that need equal sides, items or windows overwrite
  // switchInfos afterwards.
  r->switchInfos = {part("PRE", minutesOf), part("NEXT", minutesOf + 1)};
  return r;
}

// As the cases use it, a side is a literal value, "*" for whatever value is present, or "=" for
// agreement with the other side. Between the fixture's operations "=" fails on colour (red, blue)
// and holds on size (3, 3).
AddToolsRow::Spec condition(const char* name, const char* prev, const char* next) {
  AddToolsRow::Spec c;
  c.name = name;
  c.prev = prev;
  c.next = next;
  return c;
}

// Returns the stored pointer itself on each call, so a test can compare lists by identity with the
// ones it put in. Left unset, the answer is null, which plays a calculator with nothing to say.
struct AddToolsFixedAnswer : aps::ISwitchingTimeCalculator {
  boost::shared_ptr<Result> answer;
  boost::shared_ptr<Result> getSwitchTime(const Parameter&) const override { return answer; }
};

boost::shared_ptr<AddToolsFixedAnswer> addToolsAnswering(time_duration prev, time_duration next, ExtrasPtr items = ExtrasPtr()) {
  auto fixed = boost::make_shared<AddToolsFixedAnswer>();
  fixed->answer = boost::make_shared<Result>();
  // The entries get different windows, 1 to 2 and 3 to 4, so a replaced entry can be recognised by
  // its windows as well as by its duration.
  fixed->answer->first = Result::Switch(prev, ranges({{1, 2}}), items);
  fixed->answer->second = Result::Switch(next, ranges({{3, 4}}), items);
  return fixed;
}

int minutesOf(const time_duration& d) { return static_cast<int>(d.total_seconds() / 60); }

// Two neighbours of products P1 then P2, whose work orders differ in
// colour and agree in size.
class AddToolsSwitchingTime : public testing::Test {
 protected:
  AddToolsSwitchingTime()
      : prevOp(world.operation(world.product(std::string("S"), "P1"))),
        nextOp(world.operation(world.product(std::string("S"), "P2"))) {
    // The specs go on the work orders, not on the operations, because that is where union-spec
    // conditions look for them.
    world.orderSpecs(prevOp, {{"colour", "red"}, {"size", 3}});
    world.orderSpecs(nextOp, {{"colour", "blue"}, {"size", 3}});
    prev = world.placed(&prevOp);
    next = world.placed(&nextOp);
  }

  switching::Parameter pair() const { return Neighbours::pair(prev.get(), next.get(), tables); }

  // Builds a new calculator for each question, so the added calculators of one call have no part
  // in the next.
  boost::shared_ptr<Result> switchTime(const AddTools::Calculators& added = {}) const {
    return AddTools(added).getSwitchTime(pair());
  }

  boost::shared_ptr<Result> specSwitch() const { return AddTools(AddTools::Calculators()).getSpecSwitch(pair()); }

  // prevOp and nextOp are references bound from world in the initialiser list. Members are
  // initialised in declaration order, so world must stay declared before them.
  Neighbours world;
  OrderOperation& prevOp;
  OrderOperation& nextOp;
  boost::shared_ptr<aps::OperationSchedule> prev;
  boost::shared_ptr<aps::OperationSchedule> next;
  aps::SwitchDur tables{false};
};

TEST_F(AddToolsSwitchingTime, UnionSpecRowsCombineByType) {
  using T = aps::SwitchTypeEnum;
  // Both sides last m minutes but can carry different types, so two accessories can match on one
  // side and differ on the other.
  const auto accessory = [](int m, const char* prevType, const char* nextType) {
    auto r = row(T::CLEANING_ACCESSORIES, 1, m);
    r->switchInfos = {part("PRE", m, extras({{prevType, "acc", 1}})), part("NEXT", m, extras({{nextType, "acc", 1}}))};
    return r;
  };
  struct Case {
    const char* name;
    std::vector<boost::shared_ptr<AddToolsRow>> rows;
    int prev;  // -1: no union-spec answer
    int next;
  };
  // Worked sums, previous side / next side. Different types: 5+20+7 = 32 / 5+21+7 = 33. One type:
  // max(5,7)+20 = 27 / 7+21 = 28. Types A,A before and B,C after: 8+20 = 28 / 21+5+8 = 34, as the
  // sides are grouped separately. With tools, the priority 2 row wins: 6+20+5 = 31 / 7+21+5 = 33.
  // Among equal priorities the earlier row stays, so 40 beats the later 60. In the conditions case
  // both priority 9 rows drop out, one on "=" for colour and one on the missing weight, which
  // leaves priority 8.
  const std::vector<Case> cases = {
      {"disinfection adds accessories of different types",
       {accessory(5, "A", "A"), row(T::CLEANING_DISINFECTION, 1, 20), accessory(7, "B", "B")}, 32, 33},
      {"accessories of one type count once, at the longest",
       {accessory(5, "A", "A"), row(T::CLEANING_DISINFECTION, 1, 20), accessory(7, "A", "A")}, 27, 28},
      {"a previous-side type match keeps the next side's duration",
       {accessory(5, "A", "B"), accessory(8, "A", "C"), row(T::CLEANING_DISINFECTION, 1, 20)}, 28, 21 + 5 + 8},
      {"untyped accessories share no type", {accessory(5, "", ""), accessory(7, "", ""),
                                              row(T::CLEANING_DISINFECTION, 1, 20)}, 32, 33},
      {"accessories alone say nothing", {accessory(5, "A", "A")}, -1, -1},
      {"disinfection adds the winning tools row",
       {row(T::TOOLS, 1, 4), row(T::TOOLS, 2, 6), row(T::CLEANING_DISINFECTION, 1, 20), accessory(5, "A", "A")}, 31,
       33},
      {"a tools row alone ignores accessories", {row(T::TOOLS, 1, 4), accessory(5, "A", "A")}, 4, 5},
      {"special wins at any priority",
       {row(T::CLEANING_DISINFECTION, 9, 20), row(T::SPECIAL, -5, 3), row(T::TOOLS, 9, 4)}, 3, 4},
      {"a strictly greater priority displaces within a type",
       {row(T::CLEANING_DISINFECTION, 1, 20), row(T::CLEANING_DISINFECTION, 3, 40),
        row(T::CLEANING_DISINFECTION, 3, 60)}, 40, 41},
      {"conditions decide which rows take part",
       {row(T::CLEANING_DISINFECTION, 9, 50, {condition("colour", "*", "=")}),
        row(T::CLEANING_DISINFECTION, 8, 40, {condition("colour", "red", "blue"), condition("size", "=", "=")}),
        row(T::CLEANING_DISINFECTION, 9, 30, {condition("weight", "*", "*")})}, 40, 41},
      {"the operations' own specs are not the work orders'", {row(T::TOOLS, 1, 4, {condition("shape", "*", "*")})},
       -1, -1},
  };
  // Both operations get a shape of their own, which the work orders lack. The last case would find
  // its tools row if conditions also looked here.
  prevOp.setSpecs({world.spec("", "shape", "round")});
  nextOp.setSpecs({world.spec("", "shape", "round")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.unionSpecSwitchDurs = c.rows;
    const auto answer = specSwitch();
    // Without a union-spec answer specSwitch() is null, yet the complete answer must still be an
    // object with two zero durations, so callers of getSwitchTime can read it here without a null
    // check.
    if (c.prev < 0) {
      EXPECT_FALSE(answer);
      const auto whole = switchTime();
      ASSERT_TRUE(whole);
      EXPECT_EQ(whole->first.dur, minutes(0));
      EXPECT_EQ(whole->second.dur, minutes(0));
      continue;
    }
    // A fatal check is needed here, as the next lines dereference the answer.
    ASSERT_TRUE(answer);
    EXPECT_EQ(minutesOf(answer->first.dur), c.prev);
    EXPECT_EQ(minutesOf(answer->second.dur), c.next);
    EXPECT_EQ(switchTime()->second.dur, answer->second.dur) << "without a product row the union-spec answer stands";
  }
}

// The union-spec row takes 30 minutes and the product row 10, and 10 is expected: the product
// answer is taken because it comes first, not because it is longer.
TEST_F(AddToolsSwitchingTime, TheProductAnswerWinsOutright) {
  tables.addSwitchDur(switching::productRow("S", "P1", "S", "P2", 1, 10));
  // Product rows are sorted after being added and before the next question; the other tests that
  // add one keep the same order.
  switching::sortExactRows(tables);
  tables.unionSpecSwitchDurs = {row(aps::SwitchTypeEnum::CLEANING_DISINFECTION, 1, 30)};
  const auto answer = switchTime();
  EXPECT_EQ(answer->first.dur, minutes(10));
  EXPECT_EQ(answer->second.dur, minutes(11));
}

// Both operations are pieces of the same parent, so the union-spec step is skipped even for a
// SPECIAL row, which otherwise wins over the other types. The product table is still empty for the
// first questions and gets its row afterwards.
TEST_F(AddToolsSwitchingTime, PiecesOfOneParentGetOnlyProductAndAddedAnswers) {
  const auto whole = boost::make_shared<OrderOperation>("whole");
  prevOp.pieceOf(whole);
  nextOp.pieceOf(whole);
  tables.unionSpecSwitchDurs = {row(aps::SwitchTypeEnum::SPECIAL, 1, 30)};
  EXPECT_FALSE(specSwitch());
  // The added calculator gives 2 and 3 minutes. Had the SPECIAL row taken part, the second entry
  // would be 31, so 3 shows that the added answer was laid over zeros.
  EXPECT_EQ(switchTime({addToolsAnswering(minutes(2), minutes(3))})->second.dur, minutes(3));
  tables.addSwitchDur(switching::productRow("S", "P1", "S", "P2", 1, 10));
  switching::sortExactRows(tables);
  EXPECT_EQ(switchTime()->first.dur, minutes(10));

  // Only the next operation moves to another parent. The same SPECIAL row then answers, so the
  // skip depends on sharing a parent and not on being a piece.
  nextOp.pieceOf(boost::make_shared<OrderOperation>("other"));
  tables.productSwitchDurs.clear();
  ASSERT_TRUE(specSwitch()) << "pieces of different parents are ordinary neighbours";
  EXPECT_EQ(specSwitch()->first.dur, minutes(30));
}

// The operation without a work order is tried on either side of the pair, since conditions need
// the work orders of both. The row has no conditions and would otherwise match, and the complete
// answer still falls back to zero.
TEST_F(AddToolsSwitchingTime, AnOperationWithoutWorkOrderGetsNoUnionSpecAnswer) {
  tables.unionSpecSwitchDurs = {row(aps::SwitchTypeEnum::SPECIAL, 1, 30)};
  OrderOperation& orphan = world.operation(nullptr, false);
  const auto placed = world.placed(&orphan);
  const AddTools calculator{AddTools::Calculators()};
  EXPECT_FALSE(calculator.getSpecSwitch(Neighbours::pair(prev.get(), placed.get(), tables)));
  EXPECT_FALSE(calculator.getSpecSwitch(Neighbours::pair(placed.get(), next.get(), tables)));
  EXPECT_EQ(calculator.getSwitchTime(Neighbours::pair(placed.get(), next.get(), tables))->first.dur, minutes(0));
}

TEST_F(AddToolsSwitchingTime, AnAddedAnswerReplacesAWholeEntryOnlyWhenLonger) {
  auto disinfection = row(aps::SwitchTypeEnum::CLEANING_DISINFECTION, 1, 10);
  // Overwritten so that both sides take exactly 10 minutes; row() would have made the next side
  // 11. The different items per side show later which entry was replaced.
  disinfection->switchInfos = {part("PRE", 10, extras({{"A", "X", 3}})), part("NEXT", 10, extras({{"B", "Y", 1}}))};
  tables.unionSpecSwitchDurs = {disinfection};

  const auto longer = addToolsAnswering(minutes(10), minutes(15), extras({{"C", "Z", 2}}));
  const auto shorter = addToolsAnswering(minutes(4), minutes(4));
  const auto undefined = addToolsAnswering(kAddToolsNADT, kAddToolsNADT);
  // The undefined calculator comes first and the shorter one last, so the test also shows that
  // neither disturbs the result around the longer one. Entry one compares 10 with 10 and stays;
  // entry two compares 15 with 10 and is replaced.
  const auto answer = switchTime({undefined, longer, shorter});
  EXPECT_EQ(answer->first.dur, minutes(10)) << "equal is not longer";
  EXPECT_EQ(answer->first.allowedTimeRanges, RangesPtr());
  EXPECT_EQ(answer->first.json["changeTypes"][0].asString(), "A");
  EXPECT_EQ(answer->second.dur, minutes(15));
  // These compare pointers, not contents: the replaced entry takes over the added answer's own
  // lists, with nothing merged in from the disinfection row.
  EXPECT_EQ(answer->second.allowedTimeRanges, longer->answer->second.allowedTimeRanges);
  EXPECT_EQ(answer->second.extra, longer->answer->second.extra);
  EXPECT_EQ(answer->second.json["changeTypes"][0].asString(), "C") << "the summary follows the entry's own items";

  tables.unionSpecSwitchDurs.clear();
  // One calculator returns null and the other an answer full of not-a-date-time durations. Both
  // leave the zero start value in place, and with no items the summary stays null.
  const auto silent = boost::make_shared<AddToolsFixedAnswer>();
  const auto fromNothing = switchTime({silent, undefined});
  EXPECT_EQ(fromNothing->first.dur, minutes(0)) << "not-a-date-time never replaces";
  EXPECT_TRUE(fromNothing->second.json.isNull());
}

// The summary lists types and categories of typed items in their order and takes the smallest
// priority among them: 3 and 1 give 1. The untyped item with category W and priority 0 is left
// out; if it counted, the priority would be 0.
TEST_F(AddToolsSwitchingTime, EachEntrySummarisesItsTypedExtras) {
  auto disinfection = row(aps::SwitchTypeEnum::CLEANING_DISINFECTION, 1, 10);
  disinfection->switchInfos = {part("PRE", 10, extras({{"A", "X", 3}, {"", "W", 0}, {"B", "Y", 1}})),
                               part("NEXT", 10, extras({{"", "W", 0}}))};
  tables.unionSpecSwitchDurs = {disinfection};
  const auto answer = switchTime();
  Json::Value expected;
  ASSERT_TRUE(Json::Reader().parse(R"({"changeTypes":["A","B"],"changeCategorys":["X","Y"],"priority":1})",
                                   expected));
  EXPECT_EQ(answer->first.json, expected) << answer->first.json.toStyledString();
  EXPECT_TRUE(answer->second.json.isNull()) << "untyped items leave the summary null";
}

// Previous side: [8,12] and [10,14] leave [10,12], and [11,16] narrows that to [11,12], while the
// durations add up to 5+20+1 = 26. On the next side only the tools part has windows, so [6,7]
// passes through unchanged.
TEST_F(AddToolsSwitchingTime, WindowsOfTheAddedPartsAreIntersected) {
  using T = aps::SwitchTypeEnum;
  auto accessory = row(T::CLEANING_ACCESSORIES, 1, 5);
  // This row has no NEXT part at all, so it adds neither time nor items to the next entry.
  accessory->switchInfos = {part("PRE", 5, extras({{"A", "X", 1}}), ranges({{8, 12}}))};
  auto disinfection = row(T::CLEANING_DISINFECTION, 1, 20);
  disinfection->switchInfos = {part("PRE", 20, extras({{"B", "Y", 2}}), ranges({{10, 14}})), part("NEXT", 20)};
  auto tools = row(T::TOOLS, 1, 1);
  tools->switchInfos = {part("PRE", 1, ExtrasPtr(), ranges({{11, 16}})),
                        part("NEXT", 1, ExtrasPtr(), ranges({{6, 7}}))};
  tables.unionSpecSwitchDurs = {accessory, disinfection, tools};
  const auto answer = specSwitch();
  ASSERT_TRUE(answer);
  EXPECT_EQ(minutesOf(answer->first.dur), 26);
  EXPECT_EQ(text(answer->first.allowedTimeRanges), "[11,12]");
  ASSERT_TRUE(answer->first.extra);
  ASSERT_EQ(answer->first.extra->size(), 2u);
  EXPECT_EQ(*(*answer->first.extra)[0].changeType, "A") << "accessories first, then disinfection";
  EXPECT_EQ(text(answer->second.allowedTimeRanges), "[6,7]") << "an absent list restricts nothing";
  EXPECT_FALSE(answer->second.extra);
}

TEST(AddToolsAllowedTimeRanges, IntersectsEveryOverlappingPair) {
  struct Case {
    std::vector<std::pair<int, int>> a;
    std::vector<std::pair<int, int>> b;
    const char* expected;
  };
  // Touching windows such as [8,12] and [12,14] yield nothing, as a window of zero length is not
  // kept. In the two-by-two case [8,10] meets [9,15] in [9,10], [14,16] meets it in [14,15], and
  // [20,22] meets nothing. An empty list on one side gives an empty result, and a window with a
  // not-a-date-time bound is dropped.
  const std::vector<Case> cases = {
      {{{8, 12}}, {{10, 14}}, "[10,12]"},
      {{{10, 14}}, {{8, 12}}, "[10,12]"},
      {{{8, 12}}, {{8, 10}}, "[8,10]"},
      {{{8, 12}}, {{8, 12}}, "[8,12]"},
      {{{8, 12}}, {{9, 10}}, "[9,10]"},
      {{{8, 12}}, {{12, 14}}, ""},
      {{{12, 14}}, {{8, 12}}, ""},
      {{{8, 10}, {14, 16}}, {{9, 15}, {20, 22}}, "[9,10][14,15]"},
      {{{8, 12}}, {}, ""},
      {{{-1, 12}}, {{8, 12}}, ""},
      {{{8, 12}}, {{8, -1}}, ""},
  };
  for (const Case& c : cases) {
    const RangesPtr a = ranges(c.a);
    const RangesPtr b = ranges(c.b);
    const RangesPtr got = AddTools::genAllowedTimeRanges(a, b);
    EXPECT_EQ(text(got), c.expected) << text(a) << " & " << text(b);
    // With two lists given, the result is a separate list, even where its windows equal an
    // input's, so changing the result does not touch a row's own list.
    EXPECT_NE(got, a);
    EXPECT_NE(got, b);
  }
  const RangesPtr some = ranges({{8, 12}});
  // A null list means no restriction, so the other list comes back as the same pointer and not as
  // a copy. Whoever changes such a result changes the input too.
  EXPECT_EQ(AddTools::genAllowedTimeRanges(RangesPtr(), some), some);
  EXPECT_EQ(AddTools::genAllowedTimeRanges(some, RangesPtr()), some);
  EXPECT_FALSE(AddTools::genAllowedTimeRanges(RangesPtr(), RangesPtr()));

  // An infinite bound differs from a not-a-date-time one: it takes part in the comparison as later
  // than 14, so the result ends at 14 instead of being dropped.
  aps::TimeRange open;
  open.begin = hours(8);
  open.end = time_duration(boost::posix_time::pos_infin);
  const RangesPtr endless = boost::make_shared<Ranges>(1, open);
  EXPECT_EQ(text(AddTools::genAllowedTimeRanges(endless, ranges({{10, 14}}))), "[10,14]");
}

TEST(AddToolsConstruction, WrapsTheGivenCalculatorsAndRefusesANullOne) {
  const auto installed = addToolsAnswering(minutes(1), minutes(1));
  const AddTools wrapper(AddTools::Calculators{installed});
  ASSERT_EQ(wrapper.getAddedCalculators().size(), 1u);
  EXPECT_EQ(wrapper.getAddedCalculators()[0], installed);

  // The null sits in second place, and the message has to name it by its zero-based index, 1, so
  // that a faulty list can be traced to its element.
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { (void)AddTools(AddTools::Calculators{installed, nullptr}); });
  EXPECT_EQ(thrown.type, "std::invalid_argument");
  EXPECT_NE(thrown.what.find("added calculator 1"), std::string::npos) << thrown.what;
}

}  // namespace
