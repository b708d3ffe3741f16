// The Quexal operation selection: how its sort keeps one entry per
// operation and gathers the operations of each consolidated-scheduling rule
// behind the rule's first one, and which
// operation a pop takes (the best trial placement, ties to the earlier one,
// the customer's predecessor test).
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RoutingFake.h"
#include "algorithm/rule/ConsolidatedScheduling.h"
#include "algorithm/strategy/OperationSelectionStrategyForQuexal.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "fakes/ScriptedScheduleComparator.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"

namespace {

using algorithm::OperationSelectionStrategyForQuexal;

// An operation of a work order whose one spec "colour" the test names, with
// the placement state and status its successors' test reads.
class QuexalPickOperation : public testfakes::RoutedOperation {
 public:
  using RoutedOperation::RoutedOperation;
  boost::shared_ptr<aps::WorkOrder> order;
  // With the defaults, unplaced and unplanned, an operation does not hold back its successors; a
  // test has to set the status to complete for that.
  bool allAssigned = false;
  StatusEnum::Type status = StatusEnum::unplanned;
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return order; }
  bool isAllAssigned() const override { return allAssigned; }
  StatusEnum::Type getStatus() const override { return status; }
};

// Operations by id; the colour of each is the first letter of its id ("r1"
// is red, "b1" blue), and each runs on one machine unless told otherwise.
class QuexalPickPlant {
 public:
  // Makes and registers one operation. Using an id a second time replaces the map entry and drops
  // the plant's hold on the earlier operation, so references and lists obtained before would
  // dangle; each id should be made once.
  QuexalPickOperation& op(const std::string& id, int machines = 1) {
    auto made = boost::make_shared<QuexalPickOperation>(id);
    // Each operation has a work order of its own, since the colour is a spec of the work order and
    // a shared one would give all its operations the same colour.
    made->order = boost::make_shared<aps::WorkOrder>();
    auto spec = boost::make_shared<aps::Spec>();
    spec->name = "colour";
    spec->value = id.substr(0, 1);
    // The work order lists its specs as raw pointers, so the plant has to keep them alive.
    specs_.push_back(spec);
    made->order->spec.push_back(spec.get());
    // Zero machines leave the main candidates empty, which is how a test gets an operation that
    // cannot produce a trial placement.
    for (int i = 0; i < machines; ++i) {
      auto machine = boost::make_shared<aps::Resource>(false);
      machine->resourceId = "M" + id + std::to_string(i);
      resources_.push_back(machine);
      made->mains.push_back(boost::make_shared<aps::CandidateResource>(machine));
    }
    ops_[id] = made;
    return *made;
  }

  // Takes operations already made as they are and makes the others with one machine. An id named
  // twice yields the same pointer twice, which is how the tests build lists with repeats. An
  // operation needing another machine count must be made with op beforehand.
  std::list<aps::Operation*> listOf(const std::vector<std::string>& ids) {
    std::list<aps::Operation*> list;
    for (const std::string& id : ids) list.push_back(ops_.count(id) ? ops_[id].get() : &op(id));
    return list;
  }

  // Joins the ids with single spaces, giving an empty text for an empty list, so that a whole
  // order can be compared as one string.
  static std::string idsOf(const std::list<aps::Operation*>& list) {
    std::string text;
    for (const aps::Operation* operation : list) text += (text.empty() ? "" : " ") + operation->getId();
    return text;
  }

 private:
  // Owns the operations; the lists handed out hold raw pointers and must not outlive the plant.
  std::map<std::string, boost::shared_ptr<QuexalPickOperation>> ops_;
  std::vector<boost::shared_ptr<aps::Spec>> specs_;
  std::vector<boost::shared_ptr<aps::Resource>> resources_;
};

// Builds the rule through its JSON form: "r" becomes {"specs": [{"name": "colour", "value":
// "r"}]}, which matches the spec that op gives to "r1". The colour is pasted in without escaping.
boost::shared_ptr<algorithm::ConsolidatedScheduling> quexalColourRule(const std::string& colour) {
  auto rule = boost::make_shared<algorithm::ConsolidatedScheduling>();
  testsupport::decodeInto(testsupport::parseJson(R"({"specs": [{"name": "colour", "value": ")" + colour + R"("}]})"),
                          *rule);
  return rule;
}

// An ordering rule that sorts by id and remembers the plan-unit table it
// was shown.
class QuexalIdOrder : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override {
    // Overwritten at each comparison, so it shows the table of the last one, and stays null if the
    // sort never compared anything.
    seen = parameter.planUnits;
    return parameter.first->getId() < parameter.second->getId();
  }
  // Mutable because natureLess is const, yet has to leave a trace for the test to read.
  mutable const aps::PlanUnitTable* seen = nullptr;
};

// No ordering rule is set in these cases, so the listed order itself is the starting point for the
// gathering, and a change in the result comes from dropping repeats or from a colour rule.
TEST(QuexalSelectionSort, GathersEachRulesOperationsBehindItsFirstOne) {
  struct Case {
    const char* name;
    std::vector<std::string> colours;  // one rule per colour, in order
    std::vector<std::string> listed;
    std::string sorted;
  };
  // The marker is the entry right behind a rule's first match, and later matches go in before it.
  // In r1 r2 x1 r3 the marker is r2, so r3 lands between r1 and r2; in r1 x1 r2 x2 r3 it is x1,
  // and r2 and r3 line up before it. With two rules, b1 r1 x1 b2 r2 first becomes b1 r1 r2 x1 b2
  // under "r", and then b1 b2 r1 r2 x1 under "b".
  const Case cases[] = {
      {"no rule: the list as sorted", {}, {"r1", "x1", "r2"}, "r1 x1 r2"},
      {"a rule's operations already together stay", {"r"}, {"x1", "r1", "r2", "x2"}, "x1 r1 r2 x2"},
      {"A1 X A2 gives A1 A2 X", {"r"}, {"r1", "x1", "r2"}, "r1 r2 x1"},
      {"A1 A2 X A3 gives A1 A3 A2 X: A2 is the marker", {"r"}, {"r1", "r2", "x1", "r3"}, "r1 r3 r2 x1"},
      {"later matches keep their order", {"r"}, {"r1", "x1", "r2", "x2", "r3"}, "r1 r2 r3 x1 x2"},
      {"first match last in the list", {"r"}, {"x1", "x2", "r1"}, "x1 x2 r1"},
      {"no match leaves the list", {"g"}, {"r1", "x1"}, "r1 x1"},
      {"rules in the order appended", {"r", "b"}, {"b1", "r1", "x1", "b2", "r2"}, "b1 b2 r1 r2 x1"},
      {"a repeated operation stays once, where it first stands", {}, {"x1", "r1", "x1", "x1", "r1"}, "x1 r1"},
      {"repeats of a rule's operations are gathered once", {"r"}, {"r1", "x1", "r1", "r2", "r2", "r1"}, "r1 r2 x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuexalPickPlant plant;
    // The constructor takes a comparator for trial placements; none is scripted here because the
    // expectations concern the sort alone.
    OperationSelectionStrategyForQuexal selection(boost::make_shared<fakes::ScriptedScheduleComparator>());
    for (const std::string& colour : c.colours) selection.appendConsolidatedScheduling(quexalColourRule(colour));
    std::list<aps::Operation*> list = plant.listOf(c.listed);
    const std::list<aps::PlanUnit*> units;
    aps::OperationSortParameter parameter(list, units);
    selection.sort(parameter);
    EXPECT_EQ(c.sorted, QuexalPickPlant::idsOf(list));
  }
}

TEST(QuexalSelectionSort, RunsTheKernelSortFirstWithTheSortsPlanUnitTable) {
  QuexalPickPlant plant;
  OperationSelectionStrategyForQuexal selection(boost::make_shared<fakes::ScriptedScheduleComparator>());
  const auto byId = boost::make_shared<QuexalIdOrder>();
  selection.strategies.push_back(byId);
  selection.appendConsolidatedScheduling(quexalColourRule("r"));
  // Sorting by id turns this into b1 r1 r2 x2. The red operations then already stand together, so
  // the rule leaves that order as it is.
  std::list<aps::Operation*> list = plant.listOf({"x2", "r2", "b1", "r1"});
  const std::list<aps::PlanUnit*> units;
  aps::OperationSortParameter parameter(list, units);
  selection.sort(parameter);
  EXPECT_EQ("b1 r1 r2 x2", QuexalPickPlant::idsOf(list));
  // Compares addresses: the ordering rule must see the very table held by the sort's parameter,
  // not a copy with equal contents.
  EXPECT_EQ(&parameter.planUnitTable, byId->seen);
}

// The trial of operation `id` wins every comparison it takes part in as the
// first placement; everything else is equal.
fakes::ScriptedScheduleComparator::Answer quexalPrefer(const std::string& id) {
  // The id is captured by value, so the answer stays usable after the argument is gone. Only the
  // first placement is looked at, because the pop passes the new trial first and the best so far
  // second.
  return [id](const aps::OperationSchedule* trial, const aps::OperationSchedule*) {
    return trial->getOperation()->getId() == id ? 0 : 1;
  };
}

TEST(QuexalSelectionPop, TakesTheBestTrialPlacementTiesToTheEarlierOperation) {
  struct Case {
    const char* name;
    std::string preferred;  // "" compares everything as equal
    std::vector<std::string> listed;
    // Runs parallel to listed and must have the same length, since both are read with one index.
    std::vector<int> machines;  // per listed operation
    std::string popped;
    std::string left;
  };
  // An operation without machines makes no trial and is only a fallback: n1 is popped when nobody
  // has a trial, but loses to a1 even when it stands before it. In the last row a1 has three
  // trials that compare equal to each other and to a2's, so the earlier operation keeps its place.
  const Case cases[] = {
      {"equal trials: the first operation", "", {"a1", "a2", "a3"}, {1, 1, 1}, "a1", "a2 a3"},
      {"a better trial later in the list", "a3", {"a1", "a2", "a3"}, {1, 1, 1}, "a3", "a1 a2"},
      {"no main candidate: taken when nothing produced a trial", "", {"n1", "n2"}, {0, 0}, "n1", "n2"},
      {"no main candidate yields to an earlier trial", "", {"a1", "n1"}, {1, 0}, "a1", "n1"},
      {"no main candidate yields to a later trial", "", {"n1", "a1"}, {0, 1}, "a1", "n1"},
      {"one trial per main candidate", "", {"a1", "a2"}, {3, 1}, "a1", "a2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuexalPickPlant plant;
    // Made before listOf is called, which would otherwise create each operation with one machine
    // and ignore the counts.
    for (std::size_t i = 0; i < c.listed.size(); ++i) plant.op(c.listed[i], c.machines[i]);
    auto comparator = boost::make_shared<fakes::ScriptedScheduleComparator>();
    if (!c.preferred.empty()) comparator->answer = quexalPrefer(c.preferred);
    std::vector<std::string> firsts;
    // Copied before the answer is replaced below. The wrapper calls this copy; reading
    // comparator->answer from inside it would make it call itself without end.
    const auto inner = comparator->answer;
    comparator->answer = [&firsts, inner](const aps::OperationSchedule* first, const aps::OperationSchedule* second) {
      EXPECT_TRUE(first->isPlaceholder()) << "a trial is marked as a probe";
      EXPECT_TRUE(second->isPlaceholder());
      EXPECT_EQ(first, first->getOperationSchedule().get()) << "a trial is its own operation schedule";
      firsts.push_back(first->getOperation()->getId());
      // Without a scripted preference each comparison gets 2, and the rows with an empty preferred
      // expect the earlier operation to win then.
      return inner ? inner(first, second) : 2;
    };
    OperationSelectionStrategyForQuexal selection(comparator);
    std::list<aps::Operation*> list = plant.listOf(c.listed);
    const aps::Operation* popped = selection.popOperation(list);
    ASSERT_TRUE(popped);
    EXPECT_EQ(c.popped, popped->getId());
    EXPECT_EQ(c.left, QuexalPickPlant::idsOf(list));
    int trials = 0;
    for (int machines : c.machines) trials += machines;
    // Counts comparisons: three machines and one machine make four trials and so three
    // comparisons, the first trial having nothing to be compared with. The case of no trials is
    // set to 0 apart, because -1 cast to an unsigned type would become a huge number.
    EXPECT_EQ(static_cast<std::size_t>(trials > 0 ? trials - 1 : 0), firsts.size())
        << "every trial but the first is compared with the best";
  }
  // An empty list gives null, the same result as a list with nothing to take.
  OperationSelectionStrategyForQuexal selection(boost::make_shared<fakes::ScriptedScheduleComparator>());
  std::list<aps::Operation*> empty;
  EXPECT_EQ(nullptr, selection.popOperation(empty));
}

// The customer line's test, kept as it stands: a predecessor holds an
// operation back only while it is unplaced and at the same time "complete";
// an unplaced predecessor in any other status does not.
TEST(QuexalSelectionPop, APredecessorHoldsBackOnlyWhenUnplacedAndComplete) {
  typedef aps::Operation::StatusEnum Status;
  struct Case {
    const char* name;
    bool prevAssigned;
    Status::Type prevStatus;
    bool blocked;
  };
  // Both conditions are needed. The second and third rows change only the status and the last only
  // the placement, and each change alone lifts the block.
  const Case cases[] = {
      {"unplaced and complete", false, Status::complete, true},
      {"unplaced and unplanned", false, Status::unplanned, false},
      {"unplaced and planned", false, Status::planned, false},
      {"placed and complete", true, Status::complete, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuexalPickPlant plant;
    QuexalPickOperation& prev = plant.op("p1");
    prev.allAssigned = c.prevAssigned;
    prev.status = c.prevStatus;
    QuexalPickOperation& next = plant.op("s1");
    next.prevs = testfakes::listOf({&prev});
    // The static test is asked directly first; the pop below then shows that the selection acts on
    // it.
    EXPECT_EQ(c.blocked, OperationSelectionStrategyForQuexal::isBlockedByPredecessor(&next));

    OperationSelectionStrategyForQuexal selection(boost::make_shared<fakes::ScriptedScheduleComparator>());
    // The predecessor is not in the list, so only its state matters. x1 has no predecessor and is
    // there to be taken when s1 is blocked; otherwise the trials are equal and s1 wins by standing
    // first.
    std::list<aps::Operation*> list = plant.listOf({"s1", "x1"});
    const aps::Operation* popped = selection.popOperation(list);
    ASSERT_TRUE(popped);
    EXPECT_EQ(c.blocked ? "x1" : "s1", popped->getId());
  }
}

TEST(QuexalSelectionPop, AllBlockedGivesNothingAndLeavesTheList) {
  QuexalPickPlant plant;
  QuexalPickOperation& prev = plant.op("p1");
  // Placement is left at its default, unplaced, so this status alone makes p1 hold back both
  // successors.
  prev.status = aps::Operation::StatusEnum::complete;
  for (const char* id : {"s1", "s2"}) plant.op(id).prevs = testfakes::listOf({&prev});
  const auto comparator = boost::make_shared<fakes::ScriptedScheduleComparator>();
  OperationSelectionStrategyForQuexal selection(comparator);
  std::list<aps::Operation*> list = plant.listOf({"s1", "s2"});
  // Blocked operations are not even a fallback, unlike operations without machines, so nothing is
  // returned or removed.
  EXPECT_EQ(nullptr, selection.popOperation(list));
  EXPECT_EQ("s1 s2", QuexalPickPlant::idsOf(list));
  // A blocked operation must be passed over before any trial is compared.
  EXPECT_EQ(0, comparator->asked);
}

// A comparator made only of earliest-begin comparators never prefers a
// trial, so the pop stops at the first operation that can make one. On
// seeded lists (operations with zero to two machines, some held back by a
// complete unplaced predecessor, repeats), every pop must equal the pop of
// the whole walk, which a scripted comparator giving the same answers forces.
TEST(QuexalSelectionPop, EarliestBeginChainPopsAsTheWholeWalk) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The C++ standard fixes the output of this generator for a given seed, and the values are cut
    // down with plain remainders, so a failing seed gives the same plant on another platform.
    std::mt19937 random(seed);
    QuexalPickPlant plant;
    QuexalPickOperation& held = plant.op("h0");
    held.status = aps::Operation::StatusEnum::complete;
    std::vector<std::string> ids;
    // One to twelve operations, each with zero, one or two machines; about a third of them depend
    // on the held one.
    const int size = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < size; ++i) {
      const std::string id = "o" + std::to_string(i);
      QuexalPickOperation& made = plant.op(id, static_cast<int>(random() % 3));
      if (random() % 3 == 0) made.prevs = testfakes::listOf({&held});
      ids.push_back(id);
      // Repeats an id already listed, possibly the one just added, so the same operation can stand
      // in the list twice, next to itself or apart.
      if (random() % 5 == 0) ids.push_back(ids[random() % ids.size()]);
    }

    auto chain = boost::make_shared<aps::ScheduleComparator>();
    chain->strategys.push_back(boost::make_shared<algorithm::ScheduleComparatorForEarlistBeginTime>());
    // A comparator inside a comparator: the early stop has to give the right pops for a nested
    // chain as well as for a flat one.
    auto nested = boost::make_shared<aps::ScheduleComparator>();
    nested->strategys.push_back(boost::make_shared<algorithm::ScheduleComparatorForEarlistBeginTime>());
    chain->strategys.push_back(nested);
    auto scripted = boost::make_shared<fakes::ScriptedScheduleComparator>();
    // Forwards to the very same chain, so the answers are identical, but the selection sees only a
    // scripted comparator and cannot tell that a trial is never preferred. It therefore has to
    // walk the whole list.
    scripted->answer = [chain](const aps::OperationSchedule* first, const aps::OperationSchedule* second) {
      aps::ScheduleComparatorParameter pair;
      pair.first = first;
      pair.second = second;
      return chain->compare(pair);
    };
    const OperationSelectionStrategyForQuexal fast(chain);
    const OperationSelectionStrategyForQuexal whole(scripted);
    // Both lists come from one plant and hold the same pointers, which lets the popped operations
    // be compared by address.
    std::list<aps::Operation*> fastList = plant.listOf(ids);
    std::list<aps::Operation*> wholeList = plant.listOf(ids);
    for (;;) {
      // The loop runs until a pop returns null, not until the list is empty, because operations
      // held back by h0 are never popped and stay to the end.
      const aps::Operation* expected = whole.popOperation(wholeList);
      const aps::Operation* got = fast.popOperation(fastList);
      ASSERT_EQ(expected, got) << "list " << QuexalPickPlant::idsOf(wholeList);
      // The remaining lists are compared too: with repeats in them, two pops could return the same
      // operation and yet remove different entries.
      ASSERT_EQ(QuexalPickPlant::idsOf(wholeList), QuexalPickPlant::idsOf(fastList));
      if (!got) break;
    }
  }
}

}  // namespace
