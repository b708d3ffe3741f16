// "reduceInventoryModule": which operations move back, the records and the
// guard that make the backward pass repeat their resources, the routing
// walks, the regrouping of taken-off work and the reordering of "GH" lines,
// and whole runs on a small plant checked by the plan checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "HandPlan.h"
#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/CoatingWalks.h"
#include "algorithm/module/LastScheduleRecords.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "algorithm/module/ResourcesLimitAssigned.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/obj/OperationGroupV2.h"
#include "fakes/HandSplitOperation.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::ReduceInventoryModule;
using fakes::HandSplitOperation;
using testsupport::at;

// Builds the module through the registry, the same route a configuration text takes, so the JSON
// binding is exercised along with the behaviour. The cast gives null when the registry returns
// another type; most tests use the result without checking it, and the first binding test asserts
// it once.
boost::shared_ptr<ReduceInventoryModule> reduceModule(const std::string& settings) {
  return boost::dynamic_pointer_cast<ReduceInventoryModule>(
      aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
          aps::RegistersKey::MODULE, R"({"reduceInventoryModule": )" + settings + "}"));
}

// Turns a list into one space-separated string, so that a single comparison checks members, order
// and duplicates together and a failure prints the whole list. An empty list gives "".
std::string ids(const std::vector<aps::Operation*>& operations) {
  std::string text;
  for (const aps::Operation* operation : operations) text += (text.empty() ? "" : " ") + operation->getId();
  return text;
}

std::string ids(const ReduceInventoryModule::OperationList& operations) {
  std::string text;
  for (const auto& operation : operations) text += (text.empty() ? "" : " ") + operation->getId();
  return text;
}

// A std::set iterates in ascending order, so the text does not depend on the order of insertion: B
// put in before A still reads "A,B".
std::string joined(const std::set<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

// An operation that may carry a coating spec ("膜系").
class CoatedOperation : public HandSplitOperation {
 public:
  using HandSplitOperation::HandSplitOperation;
  // Sets up an operation with a record of the same id. The spec list stays empty unless `coating`
  // is true; nothing else distinguishes a coating operation in these tests, so an id such as
  // "COAT" has no effect by itself.
  static boost::shared_ptr<CoatedOperation> make(const std::string& id, bool coating) {
    auto made = boost::make_shared<CoatedOperation>(id);
    made->setRecord(boost::make_shared<aps::OperationImpl>(id));
    if (coating) made->specs_.push_back(&film());
    return made;
  }
  const std::vector<aps::Spec*>& getSpecs() const override { return specs_; }

 private:
  // One spec object serves all coated operations. The function-local static lives until the
  // program ends, which keeps the raw pointers in `specs_` valid however long an operation is
  // held.
  static aps::Spec& film() {
    static aps::Spec spec = [] {
      aps::Spec made;
      made.name = "膜系";
      return made;
    }();
    return spec;
  }
  std::vector<aps::Spec*> specs_;
};

// Writes both ends of a routing edge, because the code under test walks forwards to successors and
// backwards to predecessors. Repeated calls add edges and do not replace them: in `Walks`, s is
// linked to a, y and b in turn and all three are expected back.
void link(aps::OperationWrapper& from, aps::OperationWrapper& to) {
  from.setNext4Routing(&to);
  to.setPrev4Routing(&from);
}

TEST(ReduceInventoryModuleBinding, TagsTheBuiltInSolversAndAConfiguredOne) {
  // An absent tag list and an empty one mean different things. Absent leaves the optional unset
  // and filters nothing; `[]` sets it to an empty list, which no operation can match. The
  // selection test below shows the effect: "P S" for the first, nothing for the second.
  const auto absent = reduceModule("{}");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->getOperationTags()) << "absent: no filter";
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(absent->getReverseAdjustSolver()));

  const auto none = reduceModule(R"({"operationTags": []})");
  ASSERT_TRUE(none->getOperationTags());
  EXPECT_TRUE(none->getOperationTags()->empty());

  // Here the backward solver comes from the settings. The cast to ReverseModule shows that the
  // configured solver replaces the built-in ApsSolver4Rule that the empty settings gave above.
  const auto configured = reduceModule(R"({"operationTags": ["中空", "夹层"], "reverseAdjustSolver": {"reverseModule": {}}})");
  EXPECT_EQ((std::vector<std::string>{"中空", "夹层"}), *configured->getOperationTags());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ReverseModule>(configured->getReverseAdjustSolver()));

  // Both built-in texts make their solver; the backward one's operation
  // order binds "rule" strictly, so a word it does not know fails.
  for (const char* text : {ReduceInventoryModule::kReverseAdjustSolver, ReduceInventoryModule::kReAssignSolver}) {
    EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(
        aps::RegistersManager::createObj<boost::shared_ptr<ReduceInventoryModule::Solver>>(aps::RegistersKey::MODULE,
                                                                                          text)));
  }
  std::string wrongRule = ReduceInventoryModule::kReverseAdjustSolver;
  // The search text includes its quotation marks, hence the length 6. If the built-in text stopped
  // containing "DESC" in quotes, find would give npos and replace would throw here, outside
  // EXPECT_THROW, so the test would fail instead of passing on an unchanged text.
  wrongRule.replace(wrongRule.find(R"("DESC")"), 6, R"("DOWN")");
  EXPECT_THROW(aps::RegistersManager::createObj<boost::shared_ptr<ReduceInventoryModule::Solver>>(
                   aps::RegistersKey::MODULE, wrongRule),
               std::exception);
}

// The plan is set up with work that would qualify for moving: a complete predecessor linked to a
// split piece of a backlog operation. Without it an unchanged result would prove nothing, as a run
// with no candidates changes nothing either.
TEST(ReduceInventoryModuleRun, AContextWithoutASchedulingParameterIsRefusedBeforeAnythingChanges) {
  HandPlan plan;
  const auto operation = plan.operation(plan.unit(plan.order("W1"), "U1"), "T", 1);
  const auto moved = operation->addChild("T_0", 1);
  const auto predecessor = HandSplitOperation::make("P", 1);
  predecessor->setStatus(aps::Operation::StatusEnum::complete);
  link(*predecessor, *moved);
  operation->setPrev4Routing(predecessor.get());
  plan.context.schedulingParameter.reset();
  // The latest end is the value to watch, since a full run overwrites it: after the successful run
  // in `ReduceRun` the moved piece reads 9999-12-31 23:59:59. It must be read before the run for
  // the comparison to mean anything.
  const boost::posix_time::ptime latest = predecessor->getLatestEnd();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { reduceModule("{}")->processSpec(&plan.context); });
  EXPECT_EQ("reduceInventoryModule: the context has no scheduling parameter: run \"confLoader\" first", thrown.what);
  EXPECT_EQ(latest, predecessor->getLatestEnd());
}

// Backlog T1 (tagged "中空") and T2, each with one split piece; the pieces'
// predecessors: t1 <- P, Q (not complete), F (coating); t2 <- P, S. T3 has a
// predecessor but no pieces.
class ReduceSelection : public testing::Test {
 protected:
  // Builds one case for each reason to select or skip a predecessor. The links of pieces and of
  // parents are set separately, and the parents carry fewer: T1 itself knows only P, while its
  // piece knows P, Q and F.
  ReduceSelection() {
    unit = plan.unit(plan.order("W1"), "U1");
    for (const char* id : {"P", "Q", "F", "S"}) {
      predecessors.push_back(CoatedOperation::make(id, std::string(id) == "F"));
      predecessors.back()->setStatus(aps::Operation::StatusEnum::complete);
    }
    // Index 1 is Q. It is the one predecessor left in a status other than complete, so it must
    // drop out for its status alone, as F does for its coating spec alone.
    predecessors[1]->setStatus(aps::Operation::StatusEnum::planned);
    // T2 is created before T1 on purpose of the order: the backlog set is expected to read "T1 T2
    // T3", which insertion order would not give.
    t2 = plan.operation(unit, "T2", 1);
    t1 = plan.operation(unit, "T1", 1);
    t3 = plan.operation(unit, "T3", 1);
    t1->addTag("中空");
    const auto piece1 = t1->addChild("T1_0", 1);
    const auto piece2 = t2->addChild("T2_0", 1);
    // The indices follow the id list above: 0 is P, 1 is Q, 2 is F and 3 is S. P precedes both
    // pieces, which makes it the duplicate that must be selected once.
    for (int p : {0, 1, 2}) piece1->setPrev4Routing(predecessors[p].get());
    for (int p : {0, 3}) piece2->setPrev4Routing(predecessors[p].get());
    t1->setPrev4Routing(predecessors[0].get());
    t2->setPrev4Routing(predecessors[0].get());
    t3->setPrev4Routing(predecessors[3].get());
  }

  HandPlan plan;
  boost::shared_ptr<aps::PlanUnit> unit;
  std::vector<boost::shared_ptr<CoatedOperation>> predecessors;
  boost::shared_ptr<HandSplitOperation> t1, t2, t3;
};

// With no filter, T1's piece yields P, because Q is not complete and F has a coating spec. T2's
// piece yields P again, which is dropped, and S. That leaves "P S" and a logged size of 2.
TEST_F(ReduceSelection, CompleteNonCoatingPredecessorsOfPiecesOncePerOperation) {
  struct Row {
    const char* settings;
    const char* selected;
  };
  // One matching tag is enough: T1 has "中空" but not "X" and still passes, giving P. T2 has no
  // tags, so S disappears as soon as a filter is present. A list of unmatched tags and an empty
  // list both select nothing.
  const Row rows[] = {
      {"{}", "P S"},
      {R"({"operationTags": ["X", "中空"]})", "P"},
      {R"({"operationTags": ["X"]})", ""},
      {R"({"operationTags": []})", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    const auto module = reduceModule(row.settings);
    const ReduceInventoryModule::OperationSet backlog = module->getBacklogOperationsSet(&plan.context);
    // The capture starts after the backlog set is built, so the exact comparison covers just what
    // getReduceOperations logs. The size line is expected for an empty selection too.
    testsupport::LogCapture log;
    const ReduceInventoryModule::OperationList selected = module->getReduceOperations(&plan.context, backlog);
    EXPECT_EQ(row.selected, ids(selected));
    EXPECT_EQ("reduce_backlog_operations size:" + std::to_string(selected.size()) + "\n", log.text());
  }
}

// The set compares operations by id, not by address. Two different objects named T1 therefore
// count as one entry, and a split piece that stands in the backlog itself is left out, since its
// parent already represents it.
TEST_F(ReduceSelection, BacklogSetKeepsTheFirstOfEqualIdsAndNoPieces) {
  const auto twin = HandSplitOperation::make("T1", 1);
  plan.context.backlogOperations.push_back(twin);
  plan.context.backlogOperations.push_back(t1->getSplittedOperations().front());
  const ReduceInventoryModule::OperationSet backlog = reduceModule("{}")->getBacklogOperationsSet(&plan.context);
  EXPECT_EQ("T1 T2 T3", ids(std::vector<aps::Operation*>(backlog.begin(), backlog.end())));
  EXPECT_EQ(1u, backlog.count(t1.get()));
  // The lookup key is `twin`, yet the element found is `t1`. Code that looks up an operation in
  // this set must work with the element returned, because it may be another object with the same
  // id.
  EXPECT_EQ(t1.get(), *backlog.find(twin.get())) << "the first of equal ids stays";
}

// Routings as lists of successors, built by name.
class Walks : public testing::Test {
 protected:
  // Returns the operation of that name, creating it at first use, so routings can be written as
  // pairs of names. `coating` counts only at creation: asking again for an existing name with
  // another value changes nothing. The raw pointers stay valid while `ops` grows, as the vector
  // holds shared pointers.
  CoatedOperation* op(const std::string& id, bool coating = false) {
    for (const auto& held : ops) {
      if (held->getId() == id) return held.get();
    }
    ops.push_back(CoatedOperation::make(id, coating));
    return ops.back().get();
  }
  // Starts from an empty output list, so the result holds what this one walk appended. The start
  // operation itself is not part of it.
  std::string after(const std::string& id) {
    std::vector<aps::Operation*> out;
    algorithm::appendSuccessors(op(id), out);
    return ids(out);
  }
  std::vector<boost::shared_ptr<CoatedOperation>> ops;
};

TEST_F(Walks, SuccessorsInBlocksEachOnceAtItsFirstPlace) {
  // s -> a, y, b; a -> x, b; b -> c; y -> z. The recursion lists s's block,
  // then a's (b again), then reaches c through b before y's z.
  for (const char* pair : {"sa", "sy", "sb", "ax", "ab", "bc", "yz"}) link(*op({pair[0]}), *op({pair[1]}));
  EXPECT_EQ("a y b x c z", after("s"));
  // An operation without successors appends nothing, which is also how a walk comes to its end.
  EXPECT_EQ("", after("z"));
}

TEST_F(Walks, DeepDiamondAndLoopEnd) {
  // 40 levels of two operations each, every one leading to both of the next
  // level: 2^40 paths, 80 operations.
  std::vector<std::string> level = {"r"};
  // In each round every operation of the current level is linked to both of the next one. The
  // first level is r alone, so the rounds add 2 operations each, 40 × 2 = 80. A walk that followed
  // each path anew would not finish in practical time; one that skips operations already listed
  // does.
  for (int depth = 0; depth < 40; ++depth) {
    const std::vector<std::string> next = {"l" + std::to_string(depth), "m" + std::to_string(depth)};
    for (const std::string& from : level) {
      for (const std::string& to : next) link(*op(from), *op(to));
    }
    level = next;
  }
  std::vector<aps::Operation*> out;
  algorithm::appendSuccessors(op("r"), out);
  EXPECT_EQ(80u, out.size());

  link(*op("u"), *op("v"));
  link(*op("v"), *op("u"));
  EXPECT_EQ("v", after("u")) << "a loop ends, the start is not listed";
}

// The placed operation's own coating spec does not count: `lone` has one but leads nowhere, so the
// answer is false. The search goes beyond direct successors, since cut reaches coat only through
// wash.
TEST_F(Walks, CoatingIsAskedOfTheSuccessorsOnly) {
  HandPlan plan;
  CoatedOperation* lone = op("lone", true);
  const auto loneSchedule = plan.placement(lone, at(8), at(9), false);
  const auto module = reduceModule("{}");
  EXPECT_FALSE(module->isDumo(loneSchedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)));
  link(*op("cut"), *op("wash"));
  link(*op("wash"), *op("coat", true));
  const auto cutSchedule = plan.placement(op("cut"), at(8), at(9), false);
  EXPECT_TRUE(module->isDumo(cutSchedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)));
  // The same question is put with the whole operation schedule instead of its process part. Both
  // kinds lead to the same operation and must give the same answer.
  EXPECT_TRUE(module->isDumo(cutSchedule.get()));
}

// Placements on resources A, B and C of a test of their own.
class RecordsAndGuard : public testing::Test {
 protected:
  // Fills `resources` and `candidates` in step, so one index means the same resource in both: 0 is
  // A, 1 is B and 2 is C. `place` relies on this.
  RecordsAndGuard() {
    for (const char* id : {"A", "B", "C"}) {
      resources.push_back(boost::make_shared<aps::Resource>(false));
      resources.back()->resourceId = id;
      candidates.push_back(fakes::candidateOn(resources.back()));
    }
  }
  // Puts a placement on an operation by hand, without a solver. The candidate has a main resource
  // and no tools, so a record made from it names exactly one resource. The process part needs its
  // time block and its resource as well as the outer schedule, and the operation gets the finished
  // schedule last.
  boost::shared_ptr<aps::OperationSchedule> place(aps::Operation* op, std::size_t resource,
                                                  boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        op, aps::TBQ_SharedNew<aps::CandidateResources>(candidates[resource],
                                                          std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    process->assign2Resource(resources[resource].get());
    op->setSchedule(schedule);
    return schedule;
  }
  // Writes a record as start, end and resources. The end shows just its time of day, because the
  // placements here stay within one day. An operation without a record reads "none", which differs
  // from one with an empty record.
  static std::string record(const aps::Operation& op) {
    const auto& last = op.getLastScheduledInfo();
    if (!last) return "none";
    return boost::posix_time::to_simple_string(last->processStart) + "/" +
           boost::posix_time::to_simple_string(last->processEnd.time_of_day()) + " {" + joined(last->resourceIds) + "}";
  }

  std::vector<boost::shared_ptr<aps::Resource>> resources;
  std::vector<boost::shared_ptr<aps::CandidateResource>> candidates;
};

// Resources add up from piece to piece: X_0 ran on A and records {A}, X_1 ran on B and records
// {A,B}. X then points to X_1's record and so sees both. X is passed twice to show that a repeated
// refresh leaves the same result.
TEST_F(RecordsAndGuard, PiecesRecordTheirResourcesSoFarAndTheParentSharesTheLast) {
  const auto x = HandSplitOperation::make("X", 2);
  const auto x1 = x->addChild("X_0", 1), x2 = x->addChild("X_1", 1);
  place(x1.get(), 0, at(8), at(9));
  place(x2.get(), 1, at(10), at(11));
  const auto w = HandSplitOperation::make("W", 1);
  const auto w1 = w->addChild("W_0", 1);
  const auto alone = HandSplitOperation::make("ALONE", 1);
  const auto kept = HandSplitOperation::make("KEPT", 1);
  // A record set beforehand, on an operation without pieces. The later check compares pointers, so
  // replacing it with an equal copy would fail too.
  const auto own = boost::make_shared<aps::IOperation::LastScheduleInfo>();
  kept->setLastScheduledInfo(own);

  algorithm::refreshLashScheduleInfo({x, w, alone, kept, x});
  EXPECT_EQ("2021-Mar-04 08:00:00/09:00:00 {A}", record(*x1));
  EXPECT_EQ("2021-Mar-04 10:00:00/11:00:00 {A,B}", record(*x2));
  EXPECT_EQ(x2->getLastScheduledInfo(), x->getLastScheduledInfo()) << "the parent shares its last piece's record";
  // A piece without a placement still gets a record, with unset times and no resources, and its
  // parent shares it. Readers of these records must therefore expect not-a-date-time as well as a
  // missing record.
  EXPECT_EQ("not-a-date-time/not-a-date-time {}", record(*w1));
  EXPECT_EQ(w1->getLastScheduledInfo(), w->getLastScheduledInfo());
  // An operation with no pieces, no placement and no earlier record is given a fixed start and end
  // in 1999. Unlike the unplaced piece above it gets real dates, so comparisons by time work on
  // it.
  EXPECT_EQ("1999-Jan-01 01:01:01/01:01:01 {}", record(*alone));
  EXPECT_EQ(own, kept->getLastScheduledInfo());
}

// The guard narrows in its constructor and restores in its destructor, so its effect is tied to
// the inner scope. Work without a placement has no resource to be held to and keeps its list
// throughout.
TEST_F(RecordsAndGuard, GuardHoldsPlacedWorkToItsResourcesAndGivesTheFullListsBack) {
  const auto placed = HandSplitOperation::make("PLACED", 1);
  const auto unplaced = HandSplitOperation::make("UNPLACED", 1);
  placed->setCandidateResource(candidates);
  unplaced->setCandidateResource({candidates[0], candidates[2]});
  const auto schedule = place(placed.get(), 1, at(8), at(9));
  // Joins the resource ids in list order without a separator, so "ABC" checks the order of the
  // candidates as well as their number.
  const auto resourcesOf = [](const aps::Operation& op) {
    std::string text;
    for (const auto& candidate : op.getAllCandidateResources()) text += candidate->resource()->resourceId;
    return text;
  };
  {
    // PLACED stands on B, so its list shrinks from ABC to B. Its second mention is the risky one:
    // saving the list again at that point would save the narrowed "B", and the destructor would
    // then restore that instead of ABC.
    const algorithm::ResourcesLimitAssigned_ guard({placed, unplaced, placed});
    EXPECT_EQ("B", resourcesOf(*placed)) << "listed twice: narrowed once, the full list saved";
    EXPECT_EQ("AC", resourcesOf(*unplaced));
    ASSERT_TRUE(placed->getOrignalSchedule());
    EXPECT_NE(schedule, placed->getOrignalSchedule()) << "a copy";
    EXPECT_EQ(at(8), placed->getOrignalSchedule()->beginTime());
    // Changes the list while the guard is active. The destructor must put back the list it saved,
    // whatever the operation holds by then, so ABC is expected below and not C.
    placed->setCandidateResource({candidates[2]});
  }
  EXPECT_EQ("ABC", resourcesOf(*placed));
  EXPECT_EQ("AC", resourcesOf(*unplaced));
}

// The key is the part of the id before "#", and an id without "#" is its own key, which is why "A"
// and "A#2" come together in the second row.
TEST(ReduceInventoryRegrouping, RunsOfOneOrderBecomeAdjacentWhereTheyFirstOccur) {
  struct Row {
    std::vector<std::string> in;
    const char* out;
  };
  // The first row shows that other keys may lose their order. From A#1 B#1 A#2 B#2 A#3, A#2 swaps
  // with B#1, then A#3 at the end swaps with B#1 again, leaving A#1 A#2 A#3 B#2 B#1. Swapping, not
  // shifting, is the expected behaviour, so a stable grouping would fail here.
  const Row rows[] = {
      {{"A#1", "B#1", "A#2", "B#2", "A#3"}, "A#1 A#2 A#3 B#2 B#1"},
      {{"A", "B#1", "A#2"}, "A A#2 B#1"},
      {{"C#1", "C#2", "D"}, "C#1 C#2 D"},
      {{}, ""},
  };
  for (const Row& row : rows) {
    // `held` owns the operations while the list under test works on raw pointers, so it must
    // outlive the comparison.
    std::vector<boost::shared_ptr<aps::Operation>> held;
    std::vector<aps::Operation*> operations;
    for (const std::string& id : row.in) {
      held.push_back(HandSplitOperation::make(id));
      operations.push_back(held.back().get());
    }
    ReduceInventoryModule::groupByKey(operations);
    EXPECT_EQ(row.out, ids(operations));
  }
}

// The literal walk: at each position, search onwards for the same key and
// swap it into the next place.
void groupByKeyReference(std::vector<aps::Operation*>& operations) {
  // Written as i + 1 < size because size() is unsigned: size() - 1 on an empty list would wrap
  // round to a huge number and the loop would read past the end.
  for (std::size_t i = 0; i + 1 < operations.size(); ++i) {
    const std::string key = ReduceInventoryModule::groupKey(*operations[i]);
    for (std::size_t j = i + 1; j < operations.size(); ++j) {
      if (ReduceInventoryModule::groupKey(*operations[j]) != key) continue;
      // When the nearest match is already next, nothing moves. Either way the search stops at the
      // first match; the following round looks for the next one from the new position, so a run
      // grows by one operation at a time.
      if (j != i + 1) std::swap(operations[i + 1], operations[j]);
      break;
    }
  }
}

// The seed is fixed and the output of mt19937 is set by the standard, so a failing round can be
// repeated. Sizes run from 0 to 29 and keys from A to at most F, which covers empty lists, single
// operations and lists of one key.
TEST(ReduceInventoryRegrouping, AgreesWithTheLiteralWalkOnSeededLists) {
  std::mt19937 random(87);
  for (int round = 0; round < 300; ++round) {
    std::vector<boost::shared_ptr<aps::Operation>> held;
    std::vector<aps::Operation*> operations;
    const int size = static_cast<int>(random() % 30);
    const int keys = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < size; ++k) {
      // The running number k makes each id unique, for example "C#7". Without it two operations of
      // one key would print alike and a wrong order among them would go unnoticed.
      held.push_back(HandSplitOperation::make(std::string(1, static_cast<char>('A' + random() % keys)) + "#" +
                                              std::to_string(k)));
      operations.push_back(held.back().get());
    }
    // Copied before the call, because groupByKey reorders its argument in place and the reference
    // needs the original order.
    std::vector<aps::Operation*> expected = operations;
    groupByKeyReference(expected);
    ReduceInventoryModule::groupByKey(operations);
    ASSERT_EQ(ids(expected), ids(operations)) << "round " << round;
  }
}

// Group pieces on one machine: N are not coating-bound, D lead on to a
// coating operation.
class GroupedLine : public testing::Test {
 protected:
  GroupedLine() {
    coat = CoatedOperation::make("COAT", true);
  }
  // Makes one piece beginning at 08:00, ending at 09:00 or open. `coatingBound` links it to the
  // shared COAT operation, and that successor is what marks it, not its name. The operation and
  // its placement are kept in the fixture, since the returned pointer owns neither.
  aps::Schedule* piece(const std::string& id, bool coatingBound, bool realEnd = true) {
    auto op = CoatedOperation::make(id, false);
    ops.push_back(op);
    if (coatingBound) link(*op, *coat);
    // Without a real end: open towards positive infinity.
    const boost::posix_time::ptime end = realEnd ? at(9) : boost::posix_time::ptime(boost::posix_time::pos_infin);
    schedules.push_back(plan.placement(op.get(), at(8), end, false));
    return schedules.back()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  }
  // Reads names of two characters separated by one blank, hence the step of 3. The first letter
  // sets the kind: D is coating-bound, X has no real end, and others such as N are ordinary. "N1
  // X1 D1" is read at positions 0, 3 and 6.
  std::vector<aps::Schedule*> line(const std::string& names) {
    std::vector<aps::Schedule*> made;
    for (std::size_t pos = 0; pos + 1 < names.size(); pos += 3) {
      made.push_back(piece(names.substr(pos, 2), names[pos] == 'D', names[pos] != 'X'));
    }
    return made;
  }
  static std::string names(const std::vector<aps::Schedule*>& pieces) {
    std::string text;
    for (const aps::Schedule* piece : pieces) text += (text.empty() ? "" : " ") + piece->getOperation()->getId();
    return text;
  }

  HandPlan plan;
  boost::shared_ptr<CoatedOperation> coat;
  std::vector<boost::shared_ptr<CoatedOperation>> ops;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> schedules;
};

// A coating-bound piece does not pass a piece whose placement's routing
// follower begins before that piece would end: N1 (08-09) is followed by F
// at 09:00, N2 by F2 at 11:00.
TEST_F(GroupedLine, CoatingBoundPiecesStopAtAPieceWhoseFollowersBeginTooSoon) {
  // Gives a piece a routing follower that begins at `begin`. The placement is put on a child of
  // the follower, not on the follower itself, so the code under test has to look through the
  // follower's pieces to find when it begins.
  const auto follow = [this](aps::Schedule* piece, const std::string& id, boost::posix_time::ptime begin) {
    const auto follower = CoatedOperation::make(id, false);
    ops.push_back(follower);
    link(dynamic_cast<aps::OperationWrapper&>(*piece->getOperation()), *follower);
    const auto placed = follower->addChild(id + "_0", 1);
    schedules.push_back(plan.placement(placed.get(), begin, begin + boost::posix_time::hours(1), false));
    placed->setSchedule(schedules.back());
  };
  struct Row {
    const char* in;
    int firstFollowerAt;  // the hour N1's follower begins
    const char* out;
  };
  // With N1's follower at 09:00, D1 stays behind; at 10:00 it goes ahead, so a follower beginning
  // at exactly the limit does not block. In the third row N2's follower at 11:00 lets both D1 and
  // D2 pass, but N1 still stops them, and the two keep their order.
  const Row rows[] = {
      {"N1 D1", 9, "N1 D1"},
      {"N1 D1", 10, "D1 N1"},
      {"N1 N2 D1 D2", 9, "N1 D1 D2 N2"},
  };
  const auto module = reduceModule("{}");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.in) + " " + std::to_string(row.firstFollowerAt));
    std::vector<aps::Schedule*> pieces = line(row.in);
    follow(pieces[0], "F", at(row.firstFollowerAt));
    if (pieces[1]->getOperation()->getId() == "N2") follow(pieces[1], "F2", at(11));
    module->adjustSchedules(pieces);
    EXPECT_EQ(row.out, names(pieces));
  }
}

TEST_F(GroupedLine, CoatingBoundPiecesGoFirstUntilAPieceWithoutARealEnd) {
  struct Row {
    const char* in;
    const char* out;
  };
  // None of these pieces has a placed follower, so just the missing end can stop a move. Order is
  // kept within both kinds: N1 N2 D1 N3 D2 becomes D1 D2 N1 N2 N3. In the third row X1 acts as a
  // wall: D1 and D2 pass N2 but not X1, and N1 stays in front.
  const Row rows[] = {
      {"N1 N2 D1 N3 D2", "D1 D2 N1 N2 N3"},
      {"D1 N1 D2", "D1 D2 N1"},
      {"N1 X1 D1 N2 D2", "N1 X1 D1 D2 N2"},  // X: not coating-bound, no real end
      {"N1", "N1"},
  };
  const auto module = reduceModule("{}");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    std::vector<aps::Schedule*> pieces = line(row.in);
    module->adjustSchedules(pieces);
    EXPECT_EQ(row.out, names(pieces));
  }
}

// A "GH" line of the solver plant whose plan holds a group of two routed
// pieces, then, in the second half, a plain operation after it.
class GHLine : public SolverPlant {
 protected:
  // The group's two members take different resources: A's child runs on the line and B's on OTHER.
  // OTHER is listed in the context before the line but holds no placement, so the tests can tell
  // whether it is wrongly picked.
  void SetUp() override {
    SolverPlant::SetUp();
    line = makeResource("GH1", {{at(0), at(23)}});
    line->resourceCode = "LINE-GH-1";
    const auto other = makeResource("OTHER", {{at(0), at(23)}});
    context.resources.push_back(other);
    context.resources.push_back(line);
    unit = hand.unit(hand.order("W1"), "U1");
    a = hand.operation(unit, "A", 2);
    b = hand.operation(unit, "B", 2);
    link(*a, *b);
    std::list<algorithm::OperationGroupV2::OperationWithCandidateResources> members;
    for (const auto& parent : {a, b}) {
      const auto child = parent->tentativeChild(parent->getId() + "_0", 1);
      child->setPlanUnit(unit);
      // Gives the child an empty predecessor list of its own, so no routing link of another
      // operation comes into play for it.
      child->setPrev4Routings(boost::make_shared<std::vector<aps::Operation*>>());
      members.push_back({child, boost::make_shared<aps::CandidateResources>(
                                    fakes::candidateOn(parent == a ? line : other),
                                    std::vector<boost::shared_ptr<aps::CandidateResource>>())});
    }
    group = boost::make_shared<algorithm::OperationGroupV2>(members);
    enter(line, group.get(), at(8), at(9));
  }
  // Enters a placement into a resource's current plan. The plan receives a raw pointer, so
  // `schedules` keeps the placement alive for the whole test. A failed ASSERT leaves just this
  // function and marks the test as failed; the caller goes on.
  void enter(const boost::shared_ptr<aps::Resource>& resource, aps::Operation* operation,
             boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    schedules.push_back(hand.placement(operation, begin, end, false));
    ASSERT_TRUE(resource->getCurentSolution()->addSchedule(schedules.back().get(), true));
  }
  // A plain operation of the unit with those tags.
  aps::Operation* tagged(const std::string& id, const std::vector<std::string>& tags) {
    const auto made = hand.operation(unit, id, 1);
    for (const std::string& tag : tags) made->addTag(tag);
    return made.get();
  }

  aps::ApsContext context;
  HandPlan hand;
  boost::shared_ptr<aps::Resource> line;
  boost::shared_ptr<aps::PlanUnit> unit;
  boost::shared_ptr<HandSplitOperation> a, b;
  boost::shared_ptr<algorithm::OperationGroupV2> group;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> schedules;
};

// The steps build on each other. First the plan ends with the group and offers one placement to
// reorder; then the tag on the group withdraws it; finally a plain operation at 10:00 becomes the
// last entry, and the line itself is no longer returned.
TEST_F(GHLine, OnlyLinesEndingWithAGroupAreAdjustedAndPairedPiecesStay) {
  const auto module = reduceModule("{}");
  const std::vector<aps::Resource*> lines = module->getAdjustResources(&context);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(line.get(), lines.front());
  EXPECT_EQ(1u, module->getAdjustSchedules(line.get()).size());

  group->addTag("已配对");
  EXPECT_TRUE(module->getAdjustSchedules(line.get()).empty()) << "paired pieces stay";

  enter(line, tagged("PLAIN", {}), at(10), at(11));
  EXPECT_TRUE(module->getAdjustResources(&context).empty()) << "the plan ends with a plain operation";
}

// The groups come in a fixed order: both "中空" and "镀膜", then "夹层", then "中空" alone. L1 carries
// "夹层" and "中空" and lands in the second group, so the earlier rule wins.
TEST_F(GHLine, ContinueGroupsGoByTheFirstPlacementsTagsInTheirOrder) {
  const std::vector<Interval> open = {{at(0), at(23)}};
  const auto insulating = makeResource("INS", open), both = makeResource("BOTH", open);
  const auto laminating = makeResource("LAM", open), plain = makeResource("PLAIN", open);
  context.resources = {insulating, both, laminating, plain, makeResource("EMPTY", open), line};
  enter(insulating, tagged("I1", {"中空"}), at(8), at(9));
  // I2 would add "镀膜" to this resource, but it is placed second. INS is judged by I1 alone and so
  // falls into the "中空" group, not beside BOTH.
  enter(insulating, tagged("I2", {"镀膜"}), at(10), at(11));
  enter(both, tagged("B1", {"中空", "镀膜"}), at(8), at(9));
  enter(laminating, tagged("L1", {"夹层", "中空"}), at(8), at(9));
  // A resource whose first placement has none of the three tags appears in no group. The same goes
  // for EMPTY, which has no placement to ask, and for the line, whose group is untagged here.
  enter(plain, tagged("P1", {"已配对"}), at(8), at(9));
  std::string text;
  for (const auto& group : reduceModule("{}")->getContinueResources(&context)) {
    text += "|";
    for (const auto& resource : group) text += resource->resourceId + " ";
  }
  EXPECT_EQ("|BOTH |LAM |INS ", text);
}

// A glass line on the solver plant: P (R1 or R4) and Q (R3, five hours)
// feed T ("中空", on R2). Planned forwards, P works 08-09 and waits for Q.
class ReduceRun : public SolverPlant {
 protected:
  // Q's five hours from 08:00 end at 13:00, so T cannot begin sooner, while P is done at 09:00.
  // Those four idle hours are what the module is to remove. P may run on R1 or R4, which lets the
  // tests see whether it keeps the resource it had.
  void SetUp() override {
    SolverPlant::SetUp();
    for (const char* id : {"R1", "R2", "R3", "R4"}) resource(id, {{at(8), at(18)}});
    load(context,
         {op("P", on({"R1", "R4"}) + R"(, "nextOperationId": "T")"),
          op("Q", on({"R3"}, "05:00:00") + R"(, "nextOperationId": "T")"),
          op("T", on({"R2"}) + R"(, "prevOperationId": "P", "tags": ["中空"])")},
         {"P", "Q", "T"});
    module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}")->processImp(&context);
    // The starting plan is asserted here so that a change in the forward solver shows up in the
    // setup, not as a puzzling failure in a test on the moves.
    ASSERT_EQ("R1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "P")));
    ASSERT_EQ("R2 2021-Mar-04 13:00:00-14:00:00", placement(*find(context, "T")));
  }
  aps::ApsContext context;
};

// The pieces of P and Q move (the pieces of T link to them); P's piece
// ends where T begins, on R1, the resource it had.
TEST_F(ReduceRun, PredecessorMovesBackToItsFollowerOnItsOwnResource) {
  testsupport::LogCapture log;
  reduceModule("{}")->processSpec(&context);
  // Q counts among the two selected operations although it cannot move: it already ends at 13:00,
  // where T begins, and so comes out of the backward pass at the same time.
  EXPECT_TRUE(log.contains("reduce_backlog_operations size:2"));
  EXPECT_EQ("R1 2021-Mar-04 12:00:00-13:00:00", placement(*find(context, "P")));
  EXPECT_EQ("R3 2021-Mar-04 08:00:00-13:00:00", placement(*find(context, "Q")));
  EXPECT_EQ("R2 2021-Mar-04 13:00:00-14:00:00", placement(*find(context, "T")));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  const aps::Operation& moved = *find(context, "P")->getSplittedOperations().front();
  EXPECT_EQ(aps::Operation::StatusEnum::complete, moved.getStatus());
  // After the run the piece's latest end is in the far future, not at T's begin of 13:00. The
  // limit that drew P towards T does not stay on the piece.
  EXPECT_EQ(boost::posix_time::time_from_string("9999-12-31 23:59:59"), moved.getLatestEnd());
  EXPECT_EQ(2u, moved.getAllCandidateResources().size()) << "the full candidate list is back";
  // The run works on a selection of operations, yet the context's own backlog must still hold P, Q
  // and T afterwards for whatever is run next.
  EXPECT_EQ(3u, context.backlogOperations.size()) << "the context's backlog is left as it was";
  // The insulating line was taken off and placed again in its order.
  const auto& line = find(context, "T")->getSplittedOperations().front()->getLastScheduledInfo();
  ASSERT_TRUE(line);
  EXPECT_EQ("1990-Jan-01 00:00:00 {R2}",
            boost::posix_time::to_simple_string(line->processStart) + " {" + joined(line->resourceIds) + "}");
}

// The backward pass finds no room for P or Q (it places nothing): each
// stays where it stood instead of leaving T's line unplaced behind it.
TEST_F(ReduceRun, AnOperationTheBackwardPassCannotPlaceStaysWhereItStood) {
  // A solver that returns normally without placing anything stands for a backward pass that finds
  // no room. The run must then restore the earlier placements itself, unlike the throwing solver
  // in the last test, where P stays off.
  struct PlacesNothing : ReduceInventoryModule::Solver {
    void processSpec(aps::ApsContext*) override {}
  };
  const auto module = reduceModule("{}");
  module->setReverseAdjustSolver(boost::make_shared<PlacesNothing>());
  module->processSpec(&context);
  EXPECT_EQ("R3 2021-Mar-04 08:00:00-13:00:00", placement(*find(context, "Q")));
  EXPECT_EQ("R1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "P")));
  EXPECT_EQ("R2 2021-Mar-04 13:00:00-14:00:00", placement(*find(context, "T")));
  // Being put back counts as placed, so no reason for failing to schedule may remain on the
  // pieces. A leftover reason would contradict the placement checked just above.
  for (const char* id : {"P", "Q", "T"}) {
    EXPECT_EQ(std::vector<std::string>(), reasons(*find(context, id)->getSplittedOperations().front())) << id;
  }
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// The run's strategies, seen through the assign strategy they share with
// every clone: which directions the placements were searched in, and the
// direction the strategy holds now.
class DirectionProbe : public aps::OperationAssignStrategy {
 public:
  DirectionProbe(boost::shared_ptr<aps::OperationAssignStrategy> inner, bool fails)
      : inner_(std::move(inner)), fails_(fails) {}
  // Keeps the shared pointer and not a copy of the value, so the probe sees later changes of the
  // direction and the test can compare identity. The inner strategy must be initialised too, as it
  // does the real searching.
  void init(boost::shared_ptr<aps::DirectionEnum::Type> direction) override {
    direction_ = direction;
    inner_->init(direction);
  }
  bool assign(aps::OperationAssignParameter& parameter) const override {
    // The direction is noted before the possible throw, so the failing run leaves a trace as well.
    // The pointer is dereferenced here, which means init must have been called before the first
    // placement.
    searched.insert(*direction_);
    if (fails_) throw std::runtime_error("placement broke");
    return inner_->assign(parameter);
  }
  const boost::shared_ptr<aps::DirectionEnum::Type>& direction() const { return direction_; }
  mutable std::set<aps::DirectionEnum::Type> searched;

 private:
  boost::shared_ptr<aps::OperationAssignStrategy> inner_;
  boost::shared_ptr<aps::DirectionEnum::Type> direction_;
  bool fails_;
};

// A run planning backwards: the line is placed again forwards, behind the
// work that feeds it, and the run's strategies plan backwards again
// afterwards, also when the placement throws.
TEST_F(ReduceRun, InABackwardRunTheLineIsPlacedForwardsAndTheDirectionIsGivenBack) {
  aps::SchedulingParameter& parameter = *context.schedulingParameter;
  // The working run comes first, on the plan from SetUp, and its result is checked in full. The
  // throwing run follows, and for it just the exception and the directions are checked.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the placement throws" : "the placement works");
    // A new probe for each round starts with an empty `searched`, so the directions of the first
    // run cannot hide those of the second. In the second round it wraps the first probe, but it
    // throws before passing the call on.
    const auto probe = boost::make_shared<DirectionProbe>(parameter.assignStrategyForOperation, fails);
    parameter.assignStrategyForOperation = probe;
    parameter.setDirection(aps::DirectionEnum::Reverse);
    if (fails) {
      EXPECT_EQ("placement broke", testsupport::thrownBy([&] { reduceModule("{}")->processSpec(&context); }).what);
    } else {
      reduceModule("{}")->processSpec(&context);
      EXPECT_EQ("R2 2021-Mar-04 13:00:00-14:00:00", placement(*find(context, "T")));
      EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
    }
    // Comparing the whole set proves that no search through this strategy went backwards, though
    // the context plans in Reverse. Checking merely that Positive occurs would miss a mixture of
    // both.
    EXPECT_EQ(std::set<aps::DirectionEnum::Type>{aps::DirectionEnum::Positive}, probe->searched);
    ASSERT_TRUE(probe->direction());
    // Compares the pointers, not just the values. A private copy holding Reverse would pass the
    // next line, but later changes to the context's direction would no longer reach the strategy.
    EXPECT_EQ(parameter.scheduleDirection, probe->direction()) << "the context's own direction";
    EXPECT_EQ(aps::DirectionEnum::Reverse, *probe->direction());
  }
}

TEST_F(ReduceRun, PairedWorkOnTheLineIsNotTakenOff) {
  aps::Operation& insulate = *find(context, "T")->getSplittedOperations().front();
  insulate.addTag("已配对");
  // Remembers which schedule object the piece has. The planned times alone would not do, because a
  // line taken off and placed again can return to the same times, as T does in the first test of
  // this fixture.
  const aps::OperationSchedule* before = insulate.getSchedule().get();
  reduceModule("{}")->processSpec(&context);
  EXPECT_EQ(before, insulate.getSchedule().get());
  // Taking work off the line leaves a record of its last placement; the untagged T gets one with
  // R2. No record here means the paired piece was never touched.
  EXPECT_FALSE(insulate.getLastScheduledInfo());
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// A and B (R1) feed C (R2), which feeds D (R3).
class SharedTail : public SolverPlant {
 protected:
  // Both chains share their end: A and B each name C as their next operation, and C leads to D. A
  // and B also share R1, so the order in which they are placed again decides who gets the earlier
  // time.
  void SetUp() override {
    SolverPlant::SetUp();
    for (const char* id : {"R1", "R2", "R3"}) resource(id, {{at(8), at(18)}});
    load(context,
         {op("A", on({"R1"}) + R"(, "nextOperationId": "C")"), op("B", on({"R1"}) + R"(, "nextOperationId": "C")"),
          op("C", on({"R2"}) + R"(, "prevOperationId": "A", "nextOperationId": "D")"),
          op("D", on({"R3"}) + R"(, "prevOperationId": "C")")},
         {"A", "B", "C", "D"});
    module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}")->processImp(&context);
  }
  aps::Operation* piece(const std::string& id) { return find(context, id)->getSplittedOperations().front().get(); }
  std::string plan() {
    std::string text;
    for (const char* id : {"A", "B", "C", "D"}) text += placement(*find(context, id)) + "; ";
    return text;
  }
  aps::ApsContext context;
};

TEST_F(SharedTail, ChainsMeetingAtAnOperationTakeItOffOnceAndPlaceAllAgainInOrder) {
  const std::string planned = plan();
  const auto module = reduceModule("{}");
  // A is passed twice and both chains lead to C and D. The first A takes off A, C and D; B then
  // adds just itself, and the second A finds nothing left. The result is A, C, D, B, each once.
  const std::vector<aps::Operation*> off = module->unAssignOperations(context, {piece("A"), piece("B"), piece("A")});
  EXPECT_EQ(ids({piece("A"), piece("C"), piece("D"), piece("B")}), ids(off));
  for (aps::Operation* operation : off) {
    EXPECT_FALSE(operation->getSchedule());
    // Each operation taken off loses its placement but keeps the old one as its original schedule,
    // plus a record with its resource. These are what allow the work to be put back or placed on
    // the same resource again.
    ASSERT_TRUE(operation->getOrignalSchedule());
    EXPECT_EQ(1u, operation->getLastScheduledInfo()->resourceIds.size());
  }
  module->reAssignOperations(&context, off);
  EXPECT_EQ(planned, plan());
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// D cannot be placed again (no resource may take it any more): the whole
// line goes back where it stood, and no reason stays.
TEST_F(SharedTail, ALineThatCannotBePlacedAgainWholeStaysAsItStood) {
  const std::string planned = plan();
  const auto module = reduceModule("{}");
  const std::vector<aps::Operation*> off = module->unAssignOperations(context, {piece("A"), piece("B")});
  ASSERT_EQ(4u, off.size());
  const std::vector<boost::shared_ptr<aps::CandidateResource>> candidates = piece("D")->getAllCandidateResources();
  // Emptied after the line is taken off, so D was placed normally at first and fails just on its
  // way back. A, B and C could still be placed, which makes this a test of all or nothing.
  piece("D")->setCandidateResource({});
  module->reAssignOperations(&context, off);
  // The candidates are given back before the plan is checked, so that the check judges D by its
  // real list and not by the empty one.
  piece("D")->setCandidateResource(candidates);
  EXPECT_EQ(planned, plan());
  for (const char* id : {"A", "B", "C", "D"}) {
    EXPECT_EQ(std::vector<std::string>(), reasons(*piece(id))) << id;
    // The mark for an unscheduled neighbour must be cleared as well. D's failed attempt may not
    // leave its predecessors looking blocked once the line stands again.
    EXPECT_FALSE(piece(id)->getPreOrNextUnScheduled()) << id;
  }
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

TEST_F(ReduceRun, AFailingBackwardSolverLeavesTheFullCandidateListsBehind) {
  struct Failing : ReduceInventoryModule::Solver {
    void processSpec(aps::ApsContext*) override { throw std::runtime_error("solver broke"); }
  };
  const auto reduce = reduceModule("{}");
  reduce->setReverseAdjustSolver(boost::make_shared<Failing>());
  EXPECT_EQ("solver broke", testsupport::thrownBy([&] { reduce->processSpec(&context); }).what);
  const aps::Operation& moved = *find(context, "P")->getSplittedOperations().front();
  // P has both R1 and R4 again although the solver threw. Restoring in a destructor makes this
  // work, since it runs while the exception leaves the scope; a plain call after the solver would
  // be skipped.
  EXPECT_EQ(2u, moved.getAllCandidateResources().size());
  EXPECT_EQ("-", placement(*find(context, "P"))) << "taken off, not placed again";
  ASSERT_TRUE(moved.getOrignalSchedule());
  // The placement itself is not put back after an exception, but the old one, beginning at 08:00,
  // remains readable as the original schedule.
  EXPECT_EQ(at(8), moved.getOrignalSchedule()->beginTime());
}

}  // namespace
}  // namespace algorithm_test
