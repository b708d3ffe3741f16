// The plug-in's ordering rules under a solver that re-sorts after every
// placement: what they declare (ReKeyScopes) must let the incremental
// re-sort give the whole re-sort's order, on seeded lists in either
// direction; and the spec order, which ranks only operations whose work
// order carries the spec as a number, must send the others to the whole
// re-sort.
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "TorVenPlant.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/OperationReSorter.h"
#include "testsupport/Random.h"

namespace torven_test {
namespace {

// Runs two copies of one operation list through the same rules, one sorted whole after each pop
// and one kept in order by OperationReSorter, and demands equal pops and equal lists at every
// step. The seeded test varies rules, directions and operations and checks that the incremental
// path was really used when every operation has a width. The second test uses small fixed lists to
// show when the re-sorter must fall back to sorting whole. A run reports its first difference as
// text, so that the caller can add the seed and rules.
typedef aps::DefaultOperationSelectStrategy::Comparator Rule;

// `whole` counts how often the re-sorter gave up the incremental way. Equal order alone would not
// prove the fast path, since a re-sorter that always sorted whole would match too.
struct ReSortRun {
  std::size_t whole = 0;
  std::string difference;  // empty when every step matched
};

// Pops every operation of `list`, the rules re-sorting it incrementally and
// whole side by side.
ReSortRun popAll(aps::DefaultOperationSelectStrategy& selection, std::list<aps::Operation*> list) {
  // Named rather than passed as a temporary, so that it lives as long as the sort parameters made
  // from it.
  const std::list<aps::PlanUnit*> units;
  std::list<aps::Operation*> kept = list;
  aps::OperationSortParameter wholeSorted(list, units);
  aps::OperationSortParameter reKeyed(kept, units);
  // Both copies start from the same whole sort, so a later difference can only come from the
  // re-sorting.
  selection.sort(wholeSorted);
  selection.sort(reKeyed);
  aps::OperationReSorter reSorter(selection, reKeyed);
  ReSortRun run;
  for (std::size_t step = 0;; ++step) {
    aps::Operation* const next = selection.popOperation(list);
    // The second list is popped in the condition itself, so both lists lose one operation at every
    // step, and one list running out before the other is reported as a difference.
    if (next != selection.popOperation(kept)) run.difference = "the pops differ at step " + std::to_string(step);
    // The normal end is a null pop from both lists. After a difference the lists no longer match,
    // and further steps would say nothing.
    if (!next || !run.difference.empty()) break;
    selection.sort(wholeSorted);
    reSorter.reSort(next);
    if (list != kept) {
      run.difference = "the lists differ at step " + std::to_string(step);
      break;
    }
  }
  run.whole = reSorter.wholeReSorts();
  return run;
}

TEST(TorVenReSort, IncrementalReSortGivesTheWholeReSortsOrder) {
  std::size_t fastRuns = 0;
  // Even seeds give every operation a width and odd seeds leave some out, so 20 of the 40 runs
  // must take the fast path alone; the count at the end guards that number.
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    testsupport::Random random(seed);
    const bool everyWidth = seed % 2 == 0;
    std::ostringstream text;
    text << "seed " << seed << ", rules:";
    aps::DefaultOperationSelectStrategy selection;
    selection.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
    const char* const kRules[] = {R"({"compareByTags": {"tags": ["rush", "hot"]}})",
                                  R"({"sizeForSpec": {"spec": {"name": "width"}}})",
                                  R"({"compareByDemandType": {"typesOrder": ["B", "A"]}})"};
    for (const char* json : kRules) {
      selection.strategies.push_back(created<Rule>(aps::RegistersKey::OPERATION_COMPARE, json));
      // Only the tag and spec rules are turned to descending at random; the demand type rule keeps
      // its own order.
      if (random.chance(40) && std::string(json).find("DemandType") == std::string::npos) {
        selection.strategies.back()->order = aps::CompareOrderEnum::DESC;
        text << " DESC";
      }
      text << " " << json;
    }
    std::vector<boost::shared_ptr<OrderedOperation>> operations;
    std::list<aps::Operation*> list;
    for (int o = random.between(2, 25); o > 0; --o) {
      operations.push_back(boost::make_shared<OrderedOperation>("o" + std::to_string(operations.size())));
      OrderedOperation& op = *operations.back();
      if (random.chance(30)) op.addTag(random.chance(50) ? "rush" : "hot");
      // Only four widths for up to 25 operations make ties common, so the later rules get to
      // decide. Some widths are stored as reals, and 2.0 has to rank like 2.
      if (everyWidth || random.chance(70)) op.spec("width", random.chance(30) ? Json::Value(random.between(1, 4) + 0.0)
                                                                              : Json::Value(random.between(1, 4)));
      // Type C is missing from the rule's typesOrder, so unlisted types are covered as well.
      op.workOrder->type = std::string(1, static_cast<char>('A' + random.below(3)));
      list.push_back(&op);
    }
    const ReSortRun run = popAll(selection, list);
    EXPECT_EQ("", run.difference) << text.str();
    // With an odd seed a fallback is allowed but not required, so there only the order is checked.
    if (everyWidth) {
      EXPECT_EQ(0u, run.whole) << "every operation ranked: the fast path only; " << text.str();
      ++fastRuns;
    }
  }
  EXPECT_EQ(20u, fastRuns);
}

TEST(TorVenReSort, AnOperationWithoutTheSpecIsReSortedWhole) {
  aps::DefaultOperationSelectStrategy selection;
  selection.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  selection.strategies.push_back(
      created<Rule>(aps::RegistersKey::OPERATION_COMPARE, R"({"sizeForSpec": {"spec": {"name": "width"}}})"));
  OrderedOperation a("a"), b("b"), c("c"), none("none");
  a.spec("width", 3);
  b.spec("width", 1);
  c.spec("width", 2);
  // popAll empties its own copy of the list, so the same operations can serve the next runs. This
  // run is the control: with widths 3, 1 and 2 there is no whole re-sort, so the fallback below is
  // due to `none`.
  const ReSortRun ranked = popAll(selection, {&a, &b, &c});
  EXPECT_EQ("", ranked.difference);
  EXPECT_EQ(0u, ranked.whole);
  const ReSortRun unranked = popAll(selection, {&a, &none, &b, &c});
  EXPECT_EQ("", unranked.difference);
  EXPECT_LT(0u, unranked.whole) << "an operation the rule cannot rank";

  aps::DefaultOperationSelectStrategy noSpec;
  noSpec.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  // All three operations still have a width, so the fallback here comes from the rule's missing
  // setting and not from the operations.
  noSpec.strategies.push_back(created<Rule>(aps::RegistersKey::OPERATION_COMPARE, R"({"sizeForSpec": {}})"));
  EXPECT_LT(0u, popAll(noSpec, {&a, &b, &c}).whole) << "without a spec the rule ranks none";
}

}  // namespace
}  // namespace torven_test
