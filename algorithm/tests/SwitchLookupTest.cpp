// The three switch-over table lookups: product rows by bisection over the
// sorted exact rows and a scan of the wildcard rows, spec rows through the
// joined-key index, tool rows by a triple loop; and what each answers when
// the neighbours lack what it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"
#include "kernel/obj/ProcessSchedule.h"
#include "switching/Neighbours.h"

namespace {

using switching::minutesOf;
using switching::Neighbours;
using switching::productRow;
using switching::specRow;
using switching::toolRow;

// ---- products ------------------------------------------------------------------

// One table holding rows of every kind at once, so the bisection has to find
// each run among the others.
class ProductSwitchLookup : public testing::Test {
 protected:
  // The last two numbers of a row are its priority and its minutes. Most rows carry distinct
  // minutes, so the answer of a lookup shows which row won.
  ProductSwitchLookup() {
    for (const auto& row : std::vector<boost::shared_ptr<switching::ProductRow>>{
             productRow("S1", "P1", "S2", "P2", 5, 5),       // exact, ties with the wildcard below
             productRow("*", "P1", "*", "P2", 5, 50),
             productRow("S1", "P3", "S1", "P4", 1, 1),       // one key, priorities 1, 3, 3
             productRow("S1", "P3", "S1", "P4", 3, 3),
             productRow("S1", "P3", "S1", "P4", 3, 33),      // loaded later, loses the tie
             productRow("S1", "P5", "S2", "P6", 5, 5),
             productRow("*", "P5", "*", "P6", 6, 6),         // a greater priority displaces exact
             productRow("*", "Q1", "!", "Q2", 1, 7),         // series must differ
             productRow("*", "R1", "=", "R2", 1, 8),         // series must be equal
             productRow("系列", "产品甲", "系列", "产品乙", 1, 9),
             productRow("A", "BC", "X", "Y", 9, 12),         // joins like "AB"+"C"
             productRow("AB", "C", "X", "Y", 1, 11),
             productRow("A", "B", "X", "Z", 9, 14),          // alone under "ABXZ"
             productRow("", "N1", "", "N2", 1, 13),
             productRow("S0", "P0", "S0", "P0", 1, 4),       // same product on both sides
         }) {
      tables.addSwitchDur(row);
    }
    // Sorting has to follow the last addSwitchDur, because the bisection over exact rows relies on
    // their order. A row added afterwards would need the sort again.
    switching::sortExactRows(tables);
  }

  // Builds both products and operations anew and asks two implementations the same question, so a
  // change to one that is not made in the other fails here. The result is in minutes, with -1 for
  // no answer.
  int lookup(const boost::optional<std::string>& prevSeries, const std::string& prevId,
             const boost::optional<std::string>& nextSeries, const std::string& nextId) {
    auto& prev = world.operation(world.product(prevSeries, prevId));
    auto& next = world.operation(world.product(nextSeries, nextId));
    // These pointers must stay in scope until both lookups are done, since the pair is built from
    // the raw pointers they own.
    const auto p = world.placed(&prev);
    const auto n = world.placed(&next);
    const int byCalculator = minutesOf(calculator.getSwitchTime(Neighbours::pair(p.get(), n.get(), tables)));
    const int byComposite = minutesOf(composite.getProductSwitch(Neighbours::pair(p.get(), n.get(), tables)));
    EXPECT_EQ(byCalculator, byComposite) << "the composite's own product lookup answers alike";
    return byCalculator;
  }

  Neighbours world;
  aps::SwitchDur tables{false};
  algorithm::SwitchingTimeCalculatorForProductId calculator;
  algorithm::DefaultSwitchingTimeCalculator composite;
};

// The greatest priority wins, and on a tie the exact row beats the wildcard. P1 to P2 under S1 and
// S2 fits both at priority 5 and gives 5, whereas P5 to P6 has a wildcard of priority 6 over an
// exact 5 and gives 6. Among the three P3 to P4 rows, the first loaded at priority 3 wins, so the
// answer is 3 and not 33.
TEST_F(ProductSwitchLookup, PicksTheRowByExactKeyWildcardsAndPriority) {
  struct Case {
    boost::optional<std::string> prevSeries;
    const char* prevId;
    boost::optional<std::string> nextSeries;
    const char* nextId;
    int minutes;  // -1: no answer
  };
  // Joined keys can collide, so the parts have to be compared too. A+BC and AB+C both join to
  // "ABCXY", yet AB+C must get 11 although the other row has priority 9 against its 1. AB with an
  // empty id reaches "ABXZ", where the sole row belongs to A+B, and so gets no answer.
  const std::vector<Case> cases = {
      {std::string("S1"), "P1", std::string("S2"), "P2", 5},
      {std::string("T1"), "P1", std::string("T2"), "P2", 50},  // only the wildcard fits
      {std::string("S1"), "P3", std::string("S1"), "P4", 3},
      {std::string("S1"), "P5", std::string("S2"), "P6", 6},
      {std::string("S1"), "Q1", std::string("S2"), "Q2", 7},
      {std::string("S1"), "Q1", std::string("S1"), "Q2", -1},
      {std::string("S1"), "R1", std::string("S1"), "R2", 8},
      {std::string("S1"), "R1", std::string("S2"), "R2", -1},
      {std::string("系列"), "产品甲", std::string("系列"), "产品乙", 9},
      {std::string("AB"), "C", std::string("X"), "Y", 11},
      {std::string("A"), "BC", std::string("X"), "Y", 12},
      {std::string("AB"), "", std::string("X"), "Z", -1},       // key "ABXZ" belongs to A+B
      {boost::none, "N1", boost::none, "N2", 13},                // no series is ""
      {std::string("S0"), "P0", std::string("S0"), "P0", 4},
      {std::string("S9"), "P9", std::string("S9"), "P8", -1},
      {std::string("zz"), "zz", std::string("zz"), "zz", -1},    // beyond the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.prevSeries ? *c.prevSeries : "<none>") + "/" + c.prevId + " -> " +
                 (c.nextSeries ? *c.nextSeries : "<none>") + "/" + c.nextId);
    EXPECT_EQ(lookup(c.prevSeries, c.prevId, c.nextSeries, c.nextId), c.minutes);
  }
}

// Three rows share this key, and the two losers have 1 and 33 minutes. Finding 3 on the first side
// and 4 on the second shows that both durations were taken from the priority 3 row loaded first.
TEST_F(ProductSwitchLookup, BothSidesAndTheListsComeFromTheWinningRow) {
  auto& prev = world.operation(world.product(std::string("S1"), "P3"));
  auto& next = world.operation(world.product(std::string("S1"), "P4"));
  const auto p = world.placed(&prev);
  const auto n = world.placed(&next);
  const auto answer = calculator.getSwitchTime(Neighbours::pair(p.get(), n.get(), tables));
  // The check is fatal because the next lines dereference the answer.
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first.dur, boost::posix_time::minutes(3));
  EXPECT_EQ(answer->second.dur, boost::posix_time::minutes(4));
}

// The flag is consulted at lookup time, so it can be switched on loaded and sorted tables. The
// S0/P0 row stays in the table throughout: it is ignored while the flag is set and answers 4 again
// once it is cleared.
TEST_F(ProductSwitchLookup, SameProductGetsNoSwitchOnlyWhenTheTablesSaySo) {
  tables.noSwitchIfSameProduct = true;
  EXPECT_EQ(lookup(std::string("S0"), "P0", std::string("S0"), "P0"), -1);
  EXPECT_EQ(lookup(std::string("S1"), "P3", std::string("S1"), "P4"), 3) << "other pairs are unaffected";
  tables.noSwitchIfSameProduct = false;
  EXPECT_EQ(lookup(std::string("S0"), "P0", std::string("S0"), "P0"), 4);
}

// ---- specs ---------------------------------------------------------------------

class SpecSwitchLookup : public testing::Test {
 protected:
  // Each side of a row is a key, a name and a value, where "*" takes any value and "!" one that
  // differs from the other side. No sort follows the loading here, unlike for the product rows.
  SpecSwitchLookup() {
    tables.addSwitchDur(specRow({"", "colour", "*"}, {"", "colour", "!"}, 1, 10));   // colours differ
    tables.addSwitchDur(specRow({"", "width", 5}, {"", "width", 6}, 1, 20));
    tables.addSwitchDur(specRow({"A", "BC", "*"}, {"", "x", "*"}, 1, 30));
    // This row and the next share priority 2 and differ in minutes, which lets a case show which
    // pair of specs was met first.
    tables.addSwitchDur(specRow({"", "gauge", "*"}, {"", "gauge", "*"}, 2, 40));
    tables.addSwitchDur(specRow({"", "lot", "*"}, {"", "lot", "*"}, 2, 45));
  }

  // Both sides use the same series and product id, so the specs alone decide. They are set on the
  // operations, where this calculator reads them, and new operations on each call keep one case's
  // specs out of the next.
  int lookup(const std::vector<aps::Spec*>& prevSpecs, const std::vector<aps::Spec*>& nextSpecs) {
    auto& prev = world.operation(world.product(std::string("S"), "P"));
    auto& next = world.operation(world.product(std::string("S"), "P"));
    prev.setSpecs(prevSpecs);
    next.setSpecs(nextSpecs);
    const auto p = world.placed(&prev);
    const auto n = world.placed(&next);
    return minutesOf(calculator.getSwitchTime(Neighbours::pair(p.get(), n.get(), tables)));
  }

  Neighbours world;
  aps::SwitchDur tables{false};
  algorithm::SwitchingTimeCalculatorForSpec calculator;
};

TEST_F(SpecSwitchLookup, MatchesValuesAsJsonUnderTheJoinedKey) {
  aps::Spec* red = world.spec("", "colour", "red");
  aps::Spec* blue = world.spec("", "colour", "blue");
  aps::Spec* width5 = world.spec("", "width", 5);
  // Same digits as width5 but held as text. Values are compared as JSON, where the string "5" is
  // not the number 5, so the width row does not fit it.
  aps::Spec* width5text = world.spec("", "width", "5");
  aps::Spec* width6 = world.spec("", "width", 6);
  aps::Spec* abc = world.spec("AB", "C", 1);  // joins like key "A" name "BC"
  // Matches the next side of the A+BC row, so in the colliding case the miss can come from the
  // previous side alone.
  aps::Spec* x = world.spec("", "x", 1);
  aps::Spec* gauge = world.spec("", "gauge", 1);
  aps::Spec* lot = world.spec("", "lot", 1);
  struct Case {
    const char* name;
    std::vector<aps::Spec*> prev;
    std::vector<aps::Spec*> next;
    int minutes;
  };
  // Pairs are tried with the previous specs in the outer loop, and a later pair has to beat the
  // priority found so far. For {red, width5} to {width6, blue}, red to blue gives 10 first and
  // width5 to width6 merely ties, so 20 loses. For {gauge, lot} to {lot, gauge}, gauge to gauge
  // gives 40 before lot to lot could give 45; with the loops swapped the answer would be 45.
  const std::vector<Case> cases = {
      {"values differ", {red}, {blue}, 10},
      {"values equal", {red}, {red}, -1},
      {"numbers", {width5}, {width6}, 20},
      {"a number row misses text digits", {width5text}, {width6}, -1},
      {"a colliding joined key misses", {abc}, {x}, -1},
      {"no previous specs", {}, {blue}, -1},
      {"no next specs", {red}, {}, -1},
      {"every pair is tried", {red, width5}, {width6, blue}, 10},
      {"a later pair wins with a greater priority", {red, gauge}, {blue, gauge}, 40},
      {"an equal priority keeps the earlier pair", {gauge, lot}, {lot, gauge}, 40},
      {"null specs are skipped", {nullptr, red}, {blue, nullptr}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lookup(c.prev, c.next), c.minutes);
  }
}

// Two sources of specs are kept apart: getSpecSwitch of the composite reads the work orders, the
// spec calculator reads the operations. The test fills one source, then the other, and expects the
// answer to move with it.
TEST_F(SpecSwitchLookup, TheCompositePairsTheWorkOrdersSpecsNotTheOperations) {
  aps::Spec* red = world.spec("", "colour", "red");
  aps::Spec* blue = world.spec("", "colour", "blue");
  auto& prev = world.operation(world.product(std::string("S"), "P"));
  auto& next = world.operation(world.product(std::string("S"), "P"));
  prev.order->spec = {red};
  next.order->spec = {blue};
  const auto p = world.placed(&prev);
  const auto n = world.placed(&next);
  const auto pair = Neighbours::pair(p.get(), n.get(), tables);
  const algorithm::DefaultSwitchingTimeCalculator composite;
  EXPECT_EQ(minutesOf(composite.getSpecSwitch(pair)), 10);
  EXPECT_EQ(minutesOf(calculator.getSwitchTime(pair)), -1) << "the operations themselves have no specs";

  // The pair made earlier is used again on purpose. It refers to the placed pieces, so the specs
  // changed here are seen without building a new one.
  prev.setSpecs({red});
  next.setSpecs({blue});
  // Clearing one side is enough. The next order still has blue, but without a previous spec there
  // is no pair to match.
  prev.order->spec.clear();
  EXPECT_EQ(minutesOf(composite.getSpecSwitch(pair)), -1);
  EXPECT_EQ(minutesOf(calculator.getSwitchTime(pair)), 10);
}

// ---- tools ---------------------------------------------------------------------

TEST(ToolSwitchLookup, MatchesToolIdsAndGroupsWhereTheRowGivesThem) {
  Neighbours world;
  aps::SwitchDur tables(false);
  // The rows are assigned straight to the vector, so their order here is the order the lookup
  // scans, and that order settles ties.
  tables.toolSwitchDurs = {
      toolRow("", "T1", "", "!", 1, 5),       // no group on either side: any group
      toolRow("G1", "*", "=", "*", 2, 7),     // from group G1 into the same group
      toolRow("G1", "T5", "G1", "T6", 2, 9),  // ties with the row above, loaded later
  };
  const auto t1 = world.tool("T1", "G1");
  const auto t2 = world.tool("T2", "G2");
  const auto t3 = world.tool("T3", "G1");
  const auto t4 = world.tool("T4", "G9");
  const auto t5 = world.tool("T5", "G1");
  const auto t6 = world.tool("T6", "G1");
  // A candidate that exists but was given no resource, unlike the null candidates of the last
  // case. Both have to be passed over without ending the search through the other tools.
  const aps::OperationSchedule::Candidate unbound = boost::make_shared<aps::CandidateResource>();
  struct Case {
    const char* name;
    std::vector<aps::OperationSchedule::Candidate> prev;
    std::vector<aps::OperationSchedule::Candidate> next;
    int minutes;
  };
  // T1 to T3 fits the first row with priority 1 and the second with priority 2, so it takes 7. T1
  // to T1 fails the "!" of the first row but still fits the second, which asks for the same group
  // and any tool. T5 to T6 fits the second and third rows at equal priority, and the earlier one
  // gives 7 instead of 9.
  const std::vector<Case> cases = {
      {"other group, other tool", {t1}, {t2}, 5},
      {"same group, other tool", {t1}, {t3}, 7},
      {"same tool", {t1}, {t1}, 7},
      {"nothing fits", {t4}, {t1}, -1},
      {"equal priority keeps the first row", {t5}, {t6}, 7},
      {"every pair of tools is tried", {t4, t1}, {t2}, 5},
      {"no previous tools", {}, {t2}, -1},
      {"no next tools", {t1}, {}, -1},
      {"a tool without resource matches nothing", {unbound}, {t2}, -1},
      {"its neighbours still do", {unbound, t1}, {unbound, t2}, 5},
      {"null candidates are skipped", {nullptr, t1}, {t2}, 5},
  };
  const algorithm::SwitchingTimeCalculatorForTool calculator;
  const algorithm::DefaultSwitchingTimeCalculator composite;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& prev = world.operation(world.product(std::string("S"), "P"));
    auto& next = world.operation(world.product(std::string("S"), "P"));
    const auto p = world.placedWith(prev, c.prev);
    const auto n = world.placedWith(next, c.next);
    const auto pair = Neighbours::pair(p.get(), n.get(), tables);
    EXPECT_EQ(minutesOf(calculator.getSwitchTime(pair)), c.minutes);
    // The composite has its own tool lookup and must agree with the calculator on each case,
    // including those without an answer.
    EXPECT_EQ(minutesOf(composite.getToolSwitch(pair)), c.minutes);
  }
}

// ---- what is missing -------------------------------------------------------------

// Neighbours that lack an operation, a work order, a product or an operation
// schedule get no answer from the lookups that need it, and the composite
// still answers zero: the data loader does not guarantee them.
TEST(SwitchLookupGaps, MissingPiecesGiveNoAnswerNeverACrash) {
  Neighbours world;
  aps::SwitchDur tables(false);
  tables.addSwitchDur(productRow("*", "*", "*", "*", 1, 5));
  tables.addSwitchDur(specRow({"", "colour", "*"}, {"", "colour", "*"}, 1, 5));
  tables.toolSwitchDurs = {toolRow("", "*", "", "*", 1, 5)};
  aps::Spec* colour = world.spec("", "colour", "red");

  // The complete neighbour. It has a product, specs on both the operation and the work order, and
  // a tool, so in each pair the gap comes from the other side.
  auto& whole = world.operation(world.product(std::string("S"), "P"));
  whole.setSpecs({colour});
  whole.order->spec = {colour};
  // Has neither product nor work order but does have specs of its own, while the next operation
  // has an order with specs and none of its own. Together they separate the two spec lookups.
  auto& withoutOrder = world.operation(nullptr, false);
  withoutOrder.setSpecs({colour});
  auto& withoutProduct = world.operation(nullptr);
  withoutProduct.order->spec = {colour};

  const auto wholePlaced = world.placedWith(whole, {world.tool("T1", "G")});
  const auto noOrder = world.placed(&withoutOrder);
  const auto noProduct = world.placed(&withoutProduct);
  const auto noOperation = world.placed(nullptr);
  // A piece of `whole` that belongs to no operation schedule, so it has no tools.
  aps::ProcessSchedule loosePiece(boost::posix_time::hours(1));
  loosePiece.setOperation(&whole);

  const algorithm::SwitchingTimeCalculatorForProductId product;
  const algorithm::SwitchingTimeCalculatorForSpec spec;
  const algorithm::SwitchingTimeCalculatorForTool tool;
  const algorithm::DefaultSwitchingTimeCalculator composite;
  // The three flags say which data the neighbour can offer, and so which lookups should answer.
  // There is none for tools, because no neighbour in the list has any.
  struct Case {
    const char* name;
    const aps::Schedule* other;
    bool hasProduct;
    bool hasOrderSpecs;
    bool hasOwnSpecs;
  };
  const std::vector<Case> cases = {
      {"no work order", noOrder.get(), false, false, true},
      {"no product", noProduct.get(), false, true, false},
      {"no operation", noOperation.get(), false, false, false},
      {"no operation schedule", &loosePiece, true, true, true},
      {"no schedule", nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    // Each gap is tried on both sides, since the previous and the next neighbour are read
    // separately and a check on one does not cover the other.
    for (bool otherFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (otherFirst ? " before" : " after"));
      const auto pair = otherFirst ? Neighbours::pair(c.other, wholePlaced.get(), tables)
                                   : Neighbours::pair(wholePlaced.get(), c.other, tables);
      EXPECT_EQ(static_cast<bool>(product.getSwitchTime(pair)), c.hasProduct);
      EXPECT_EQ(static_cast<bool>(composite.getProductSwitch(pair)), c.hasProduct);
      EXPECT_EQ(static_cast<bool>(spec.getSwitchTime(pair)), c.hasOwnSpecs);
      EXPECT_EQ(static_cast<bool>(composite.getSpecSwitch(pair)), c.hasOrderSpecs);
      EXPECT_FALSE(tool.getSwitchTime(pair));
      EXPECT_FALSE(composite.getToolSwitch(pair));
      // Unlike the single lookups, the composite's getSwitchTime must return a value even when
      // nothing fits, and that value is zero.
      const auto all = composite.getSwitchTime(pair);
      ASSERT_TRUE(all);
      // The total follows the operations' own specs, not the work orders'. A neighbour without a
      // product still answers getSpecSwitch through its order, yet its total is 0. Where product
      // and specs both fit, as for the loose piece, the total is 5 and not 10, so the answers are
      // not added up.
      EXPECT_EQ(minutesOf(all), c.hasProduct || c.hasOwnSpecs ? 5 : 0);
    }
  }
  // This pair still carries the tables; the copy below is the one that loses them. Comparing the
  // two shows that the zero comes from the null table pointer, as the neighbours are the same
  // complete piece.
  const auto noTables = Neighbours::pair(wholePlaced.get(), wholePlaced.get(), tables);
  auto withoutTables = noTables;
  withoutTables.switchDur = nullptr;
  EXPECT_EQ(minutesOf(composite.getSwitchTime(noTables)), 5) << "the whole neighbour is answered";
  EXPECT_EQ(minutesOf(composite.getSwitchTime(withoutTables)), 0);
  // With no tables the single lookup gives no answer at all, where getSwitchTime above gives zero.
  EXPECT_FALSE(composite.getSpecSwitch(withoutTables));
}

}  // namespace
