// The composite switching-time calculator: how it folds its sub-calculators'
// answers entry by entry, whose lists it passes on, its default list, and
// that one instance answers worker threads exactly as it answers one thread.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"
#include "switching/Neighbours.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::time_duration;
using Result = aps::SwitchDur::Result;
using Calculators = algorithm::DefaultSwitchingTimeCalculator::Calculators;
using switching::minutesOf;
using switching::Neighbours;

// The special durations need rows of their own, because not-a-date-time has no place in the
// ordering from negative to positive infinity.
const time_duration NADT(boost::posix_time::not_a_date_time);
const time_duration POS_INF(boost::posix_time::pos_infin);
const time_duration NEG_INF(boost::posix_time::neg_infin);

// Answers every pair with one fixed answer, or with nothing.
struct FixedAnswer : aps::ISwitchingTimeCalculator {
  // Stays null unless a test sets it, and a null answer means the calculator has nothing to say
  // about the pair.
  boost::shared_ptr<Result> answer;
  boost::shared_ptr<Result> getSwitchTime(const Parameter&) const override { return answer; }
};

// An answer whose four lists are new, so the test can tell whose lists the
// composite returns.
boost::shared_ptr<aps::ISwitchingTimeCalculator> answering(time_duration prev, time_duration next,
                                                           bool withLists = true) {
  auto fixed = boost::make_shared<FixedAnswer>();
  fixed->answer = boost::make_shared<Result>();
  // Each call makes a new list, so the previous and the next entry get different addresses and a
  // mix-up of the two would show. The one element has no meaning; only the address is compared.
  auto lists = [withLists] {
    return withLists ? boost::make_shared<std::vector<aps::TimeRange>>(1) : nullptr;
  };
  auto extras = [withLists] {
    return withLists ? boost::make_shared<std::vector<aps::SwitchBase::Extra>>(1) : nullptr;
  };
  fixed->answer->first = Result::Switch(prev, lists(), extras());
  fixed->answer->second = Result::Switch(next, lists(), extras());
  return fixed;
}

boost::shared_ptr<aps::ISwitchingTimeCalculator> silent() { return boost::make_shared<FixedAnswer>(); }

const Result* answerOf(const boost::shared_ptr<aps::ISwitchingTimeCalculator>& calculator) {
  // The cast is unchecked, so only calculators made by answering or silent may be passed. For a
  // silent one the result is null.
  return static_cast<const FixedAnswer&>(*calculator).answer.get();
}

TEST(DefaultSwitchingTime, FoldsDurationsEntryByEntryAndKeepsTheLastAnswersLists) {
  const auto m = [](int n) { return minutes(n); };
  struct Case {
    const char* name;
    Calculators calculators;
    time_duration prev;
    time_duration next;
    int listsFrom;  // index of the answer whose lists come back, -1 for none
  };
  // Each entry starts at zero and takes the longer value: 5, 10, 3 gives 10, while the lists come
  // from the 3, at index 2. A silent calculator is skipped and wipes no lists, whereas an answer
  // with null lists does. Starting from zero also hides negative answers, but it is no lower
  // limit: once not-a-date-time has replaced the running value, a later negative infinity stands.
  const std::vector<Case> cases = {
      {"an empty list answers zero", {}, m(0), m(0), -1},
      {"the longest wins, the last lists stay",
       {answering(m(5), m(1)), answering(m(10), m(1)), answering(m(3), m(1))}, m(10), m(1), 2},
      {"a silent calculator changes nothing", {answering(m(5), m(2)), silent()}, m(5), m(2), 0},
      {"the entries are folded apart", {answering(m(10), m(1)), answering(m(2), m(8))}, m(10), m(8), 1},
      {"null lists of a later answer wipe earlier ones", {answering(m(9), m(9)), answering(m(1), m(1), false)},
       m(9), m(9), 1},
      {"not-a-date-time is replaced by a later answer",
       {answering(m(5), m(5)), answering(NADT, NADT), answering(m(3), m(3))}, m(3), m(3), 2},
      {"a last not-a-date-time replaces a finite one", {answering(m(5), m(5)), answering(NADT, m(1))}, NADT, m(5),
       1},
      {"positive infinity survives finite answers", {answering(POS_INF, m(1)), answering(m(5), m(1))}, POS_INF, m(1),
       1},
      {"positive infinity displaces", {answering(m(5), m(1)), answering(POS_INF, m(1))}, POS_INF, m(1), 1},
      {"negative infinity alone leaves zero", {answering(NEG_INF, NEG_INF)}, m(0), m(0), 0},
      {"negative answers leave zero", {answering(m(-5), m(-5))}, m(0), m(0), 0},
      {"negative infinity after not-a-date-time", {answering(NADT, m(1)), answering(NEG_INF, m(1))}, NEG_INF, m(1),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copying the list copies pointers, so the composite asks the same calculator objects that the
    // row holds. That is what allows the list addresses to be compared below.
    const algorithm::DefaultSwitchingTimeCalculator composite(c.calculators);
    const auto result = composite.getSwitchTime(aps::ISwitchingTimeCalculator::Parameter());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first.dur, c.prev);
    EXPECT_EQ(result->second.dur, c.next);
    // With no answers all four lists are null. The row ends here because -1 is no valid index into
    // calculators.
    if (c.listsFrom < 0) {
      EXPECT_FALSE(result->first.allowedTimeRanges);
      EXPECT_FALSE(result->first.extra);
      EXPECT_FALSE(result->second.allowedTimeRanges);
      EXPECT_FALSE(result->second.extra);
      continue;
    }
    // Durations and lists may come from different answers, so the lists are checked by address
    // against the one answer named in the row.
    const Result& from = *answerOf(c.calculators[c.listsFrom]);
    EXPECT_EQ(result->first.allowedTimeRanges, from.first.allowedTimeRanges);
    EXPECT_EQ(result->first.extra, from.first.extra);
    EXPECT_EQ(result->second.allowedTimeRanges, from.second.allowedTimeRanges);
    EXPECT_EQ(result->second.extra, from.second.extra);
  }
}

TEST(DefaultSwitchingTime, TheFoldStepFollowsTheOrderOfSpecialValues) {
  const auto m = [](int n) { return minutes(n); };
  struct Case {
    time_duration running;
    time_duration answer;
    time_duration result;
  };
  // These rows skip the starting zero, so a running value can be negative. The step depends on
  // order: 5 then not-a-date-time gives not-a-date-time, but not-a-date-time then 3 gives 3.
  // Otherwise the larger value wins, with the infinities at the two ends.
  const std::vector<Case> cases = {
      {m(5), NADT, NADT},       {POS_INF, NADT, NADT},    {NADT, m(3), m(3)},       {NADT, NEG_INF, NEG_INF},
      {POS_INF, m(5), POS_INF}, {POS_INF, NEG_INF, POS_INF}, {NEG_INF, POS_INF, POS_INF}, {m(5), NEG_INF, m(5)},
      {NEG_INF, m(-3), m(-3)},  {NEG_INF, NEG_INF, NEG_INF}, {m(3), m(7), m(7)},     {m(7), m(3), m(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(boost::posix_time::to_simple_string(c.running) + " then " +
                 boost::posix_time::to_simple_string(c.answer));
    const time_duration got = algorithm::DefaultSwitchingTimeCalculator::combine(c.running, c.answer);
    // Two not-a-date-time values are accepted by an explicit test, so the check does not depend on
    // how == treats them.
    EXPECT_TRUE(got == c.result || (got.is_not_a_date_time() && c.result.is_not_a_date_time()))
        << boost::posix_time::to_simple_string(got);
  }
}

TEST(DefaultSwitchingTime, ItsListIsSharedAndRefusesANullCalculator) {
  const auto first = answering(minutes(1), minutes(1));
  const algorithm::DefaultSwitchingTimeCalculator composite(Calculators{first});
  ASSERT_EQ(composite.getCalculators().size(), 1u);
  EXPECT_EQ(composite.getCalculators()[0], first) << "shared, not cloned";

  // The null is the second element and the message counts from zero, hence "sub-calculator 1". The
  // constructor refuses it, so the error comes before any pair is asked.
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { (void)algorithm::DefaultSwitchingTimeCalculator(Calculators{first, nullptr}); });
  EXPECT_EQ(thrown.type, "std::invalid_argument");
  EXPECT_NE(thrown.what.find("sub-calculator 1"), std::string::npos) << thrown.what;

  const algorithm::DefaultSwitchingTimeCalculator standard;
  const Calculators& list = standard.getCalculators();
  // The order matters as well as the members: the last answer supplies the lists, so the tool
  // calculator's lists override those of product and spec.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForProductId>(list[0]));
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForSpec>(list[1]));
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForTool>(list[2]));
}

// The default list over real tables: product, spec and tool rows all fit;
// the spec row is the longest, the tool row answers last.
TEST(DefaultSwitchingTime, TheDefaultListAsksProductSpecAndToolTables) {
  Neighbours world;
  aps::SwitchDur tables(false);
  tables.addSwitchDur(switching::productRow("S", "P1", "S", "P2", 1, 5));
  switching::sortExactRows(tables);
  tables.addSwitchDur(switching::specRow({"", "colour", "*"}, {"", "colour", "!"}, 1, 10));
  const auto toolRow = switching::toolRow("", "T1", "", "T2", 1, 3);
  // Marks the tool row: the address of this list shows later which row the composite took its
  // ranges from.
  toolRow->prev.allowedTimeRanges = boost::make_shared<std::vector<aps::TimeRange>>(1);
  tables.toolSwitchDurs = {toolRow};

  // Same series with products P1 and P2, colours red and blue, tools T1 and T2: the two operations
  // differ in all three respects, so each table has a row for the pair.
  auto& prev = world.operation(world.product(std::string("S"), "P1"));
  auto& next = world.operation(world.product(std::string("S"), "P2"));
  prev.setSpecs({world.spec("", "colour", "red")});
  next.setSpecs({world.spec("", "colour", "blue")});
  const auto p = world.placedWith(prev, {world.tool("T1", "G")});
  const auto n = world.placedWith(next, {world.tool("T2", "G")});

  const algorithm::DefaultSwitchingTimeCalculator composite;
  const auto result = composite.getSwitchTime(Neighbours::pair(p.get(), n.get(), tables));
  ASSERT_TRUE(result);
  // Of 5, 10 and 3 minutes the spec row's 10 is the longest, although the ranges checked below
  // come from the tool row.
  EXPECT_EQ(result->first.dur, minutes(10));
  EXPECT_EQ(result->second.dur, minutes(11));
  EXPECT_EQ(result->first.allowedTimeRanges, toolRow->prev.allowedTimeRanges) << "the tool row answered last";
  // Asked for the product switch alone, the same composite gives that table's 5 minutes instead of
  // the folded 10.
  EXPECT_EQ(minutesOf(composite.getProductSwitch(Neighbours::pair(p.get(), n.get(), tables))), 5);
  EXPECT_EQ(minutesOf(composite.getToolSwitch(Neighbours::pair(p.get(), n.get(), tables))), 3);
}

// ---- threads -------------------------------------------------------------------

// What a test compares of an answer: both durations and the identity of the
// lists (shared with the winning rows).
struct Seen {
  // Kept apart from the durations, because a missing answer must not look like an answer of zero
  // minutes without lists.
  bool answered = false;
  time_duration prev, next;
  // Used only for comparison and not dereferenced. The addresses stay unique because the rows own
  // their lists for as long as the tables live.
  const void* prevRanges = nullptr;
  const void* nextRanges = nullptr;
  bool operator==(const Seen& o) const {
    return answered == o.answered && prev == o.prev && next == o.next && prevRanges == o.prevRanges &&
           nextRanges == o.nextRanges;
  }
};

// A null answer gives the default Seen, so two missing answers compare equal.
Seen seen(const boost::shared_ptr<Result>& r) {
  Seen s;
  if (!r) return s;
  s.answered = true;
  s.prev = r->first.dur;
  s.next = r->second.dur;
  s.prevRanges = r->first.allowedTimeRanges.get();
  s.nextRanges = r->second.allowedTimeRanges.get();
  return s;
}

// Many products of keys of different lengths, so that every probe refill
// changes the probe; spec and tool rows as well, every row with its own
// ranges so that a wrong row cannot pass for the right one.
TEST(DefaultSwitchingTimeThreads, EightThreadsGetTheSingleThreadedAnswers) {
  // The fixed seed repeats the same sequence of draws, so a failing pair can be looked at again.
  testsupport::Random random(29);
  Neighbours world;
  aps::SwitchDur tables(false);
  // Puts zero to two x between prefix and number, so "P" and 7 may become P7, Px7 or Pxx7.
  const auto name = [&](const char* prefix, int n) { return prefix + std::string(random.below(3), 'x') + std::to_string(n); };
  const int kinds = 12;
  std::vector<std::string> series, ids;
  for (int k = 0; k < kinds; ++k) {
    // The number repeats every four kinds, but the x are drawn anew each time, so kinds 0 and 4
    // may share a series or differ in its length.
    series.push_back(name("S", k % 4));
    ids.push_back(name("P", k));
  }
  // Gives both entries of a row new lists and returns the row, so the call can wrap the row where
  // it is added. The lists are empty, yet they are separate objects with addresses of their own.
  const auto withRanges = [](const auto& row) {
    row->prev.allowedTimeRanges = boost::make_shared<std::vector<aps::TimeRange>>();
    row->next.allowedTimeRanges = boost::make_shared<std::vector<aps::TimeRange>>();
    return row;
  };
  // The two kinds are drawn independently, so a row may lead from a product to itself and several
  // rows may cover the same pair.
  for (int i = 0; i < 60; ++i) {
    const int a = random.below(kinds), b = random.below(kinds);
    tables.addSwitchDur(withRanges(switching::productRow(series[a], ids[a], series[b], ids[b], random.below(4),
                                                         random.between(1, 90))));
  }
  for (const char* pattern : {"*", "!", "="}) {
    const int a = random.below(kinds);
    tables.addSwitchDur(withRanges(switching::productRow(pattern, ids[a], "*", "*", random.below(4), 5)));
  }
  switching::sortExactRows(tables);
  for (int i = 0; i < 20; ++i) {
    tables.addSwitchDur(withRanges(switching::specRow({"", "colour", random.below(3)}, {"", "colour", "!"},
                                                      random.below(4), random.between(1, 90))));
  }
  tables.toolSwitchDurs = {withRanges(switching::toolRow("", "T1", "", "!", 1, 30)),
                           withRanges(switching::toolRow("G", "*", "=", "*", 2, 40))};

  std::vector<boost::shared_ptr<aps::OperationSchedule>> placed;
  const std::vector<aps::OperationSchedule::Candidate> tools = {world.tool("T1", "G"), world.tool("T2", "G"),
                                                                world.tool("T3", "H")};
  for (int i = 0; i < 30; ++i) {
    const int k = random.below(kinds);
    auto& op = world.operation(world.product(series[k], ids[k]));
    op.setSpecs({world.spec("", "colour", random.below(3))});
    placed.push_back(world.placedWith(op, {tools[random.below(3)]}));
  }
  std::vector<switching::Parameter> pairs;
  // Pairs each placement with each, itself included: 30 placements give 900 ordered pairs. The
  // pairs hold raw pointers, so placed must outlive them.
  for (const auto& p : placed)
    for (const auto& n : placed) pairs.push_back(Neighbours::pair(p.get(), n.get(), tables));

  // One const instance serves the reference run and all eight threads; an instance per thread
  // would not test sharing.
  const algorithm::DefaultSwitchingTimeCalculator composite;
  // Each answer is stored under its pair's index, not in the order of asking, so runs in different
  // orders can be compared element by element. Asking for the full and the product answer in turn
  // mixes both queries on each thread.
  const auto askAll = [&](const std::vector<std::size_t>& order) {
    std::vector<std::pair<Seen, Seen>> answers(pairs.size());
    for (std::size_t i : order) {
      answers[i] = {seen(composite.getSwitchTime(pairs[i])), seen(composite.getProductSwitch(pairs[i]))};
    }
    return answers;
  };
  std::vector<std::size_t> inOrder(pairs.size());
  for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
  // Computed before any thread starts, so the reference cannot be affected by concurrent calls.
  const auto expected = askAll(inOrder);
  int products = 0;
  // A bool counts as 0 or 1 here. Without a minimum of real product answers the threads could
  // agree on nothing but missing ones, and the test would prove little.
  for (const auto& e : expected) products += e.second.answered;
  ASSERT_GT(products, 50) << "the table should give many pairs a product switch-over";

  std::promise<void> go;
  // A starting gate: the threads wait on this future, so they begin together instead of the first
  // ones finishing while others are still being created.
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<std::vector<std::pair<Seen, Seen>>>> results;
  for (int t = 0; t < 8; ++t) {
    std::vector<std::size_t> order = inOrder;
    testsupport::Random shuffle(100 + t);
    // Shuffles by swapping the last open slot with a random one up to and including itself: for i
    // = 900, slot 899 with one of 0 to 899. Each thread has its own seed, so different pairs are
    // asked at the same moment.
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[shuffle.below(static_cast<int>(i))]);
    // The order is captured by copy because it ends with this loop pass; the rest is captured by
    // reference. Futures from std::async block when destroyed, and results is declared after the
    // data the threads use, so the threads end first. The async policy matters too: a deferred
    // task would run one at a time inside get().
    results.push_back(std::async(std::launch::async, [&, order] {
      start.wait();
      std::vector<std::pair<Seen, Seen>> mine;
      // Each round overwrites the one before, so the answers compared are those of the third
      // round, given after the thread has already been through all pairs twice.
      for (int round = 0; round < 3; ++round) mine = askAll(order);
      return mine;
    }));
  }
  // Opens the gate only after all eight tasks are launched. Without it they would wait forever and
  // get() would not return.
  go.set_value();
  for (auto& r : results) {
    // Waits for the thread and rethrows whatever it threw, so an exception in a worker fails the
    // test as well.
    const auto got = r.get();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      ASSERT_TRUE(got[i] == expected[i]) << "pair " << i;
    }
  }
}

}  // namespace
