// The scheduling context: operation lists with split parts, the backlog,
// list replacement, the horizon guard, and what a clone shares.
#include "kernel/kernel/ApsContext.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <list>
#include <string>
#include <vector>

#include "fakes/RecordingAssignStrategy.h"
#include "fakes/StubOperation.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/DataDumper.h"
#include "testsupport/Times.h"

namespace {

using aps::ApsContext;
using aps::Operation;
using testsupport::timeOf;

typedef boost::shared_ptr<Operation> OperationPtr;

// An operation whose split parts the test sets.
class SplitOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  // Hands out the public member itself, so a test can fill parts after construction and later
  // calls see them.
  const std::vector<OperationPtr>& getSplittedOperations() const override { return parts; }
  std::vector<OperationPtr> parts;
};

// A split part of some original operation.
struct SubPart : SplitOperation {
  using SplitOperation::SplitOperation;
  // Parts and originals in these tests differ by this type alone, since the class adds nothing
  // else.
  Type getType() const override { return SUB_OPERATION; }
};

boost::shared_ptr<SplitOperation> original(const std::string& id) { return boost::make_shared<SplitOperation>(id); }

// Keeps order and duplicates, so a comparison with a literal checks the sequence and repeated
// entries too.
std::vector<std::string> ids(const std::list<Operation*>& list) {
  std::vector<std::string> out;
  for (const Operation* op : list) out.push_back(op->getId());
  return out;
}

// Goes through a temporary list to share the overload above; the pointers are copied in the same
// order.
std::vector<std::string> ids(const std::vector<Operation*>& list) {
  return ids(std::list<Operation*>(list.begin(), list.end()));
}

TEST(ApsContext, ANewContextHoldsAParameterAndARuleManagerAndNothingElse) {
  const ApsContext context;
  ASSERT_TRUE(context.schedulingParameter);
  ASSERT_TRUE(context.ruleManager);
  EXPECT_EQ(context.beginTime(), timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(context.endTime(), timeOf("9999-01-01 00:00:00"));
  EXPECT_TRUE(context.operations.empty());
  EXPECT_TRUE(context.resources.empty());
  EXPECT_FALSE(context.dumpDebugDetail);
  EXPECT_FALSE(context.noSwitchIfSameProduct);
  EXPECT_FALSE(context.dataDumper);
  EXPECT_FALSE(context.assignHelper);
  EXPECT_EQ(context.inputFolder, "");
}

TEST(ApsContext, OriginalOperationsWithoutPartsListOnlyThemselves) {
  ApsContext context;
  std::list<OperationPtr> list{original("A"), original("B")};
  context.setOperations(list);
  EXPECT_EQ(ids(context.getAllOperations()), ids(context.getOperations()));
  EXPECT_TRUE(context.getSubOperations().empty());
  EXPECT_TRUE(context.getOriginalSubOperations().empty());
}


TEST(ApsContext, SplitPartsAreListedAfterTheirParentAndDroppedFromTheList) {
  ApsContext context;
  auto a = original("A");
  auto a1 = boost::make_shared<SubPart>("A1");
  auto a2 = boost::make_shared<SubPart>("A2");
  a->parts = {a1, a2};
  auto b = original("B");
  // A split part left in the operation list besides its parent.
  std::list<OperationPtr> list{a, a1, b};
  context.setOperations(list);

  // The stray A1 shows up twice: A expands to A, A1, A2, then the list's own entry A1 adds itself,
  // and B closes the sequence.
  EXPECT_EQ(ids(context.getAllOperations()), (std::vector<std::string>{"A", "A1", "A2", "A1", "B"}));
  // Parts are gathered from their parents, so the stray list entry does not add a third element.
  EXPECT_EQ(ids(context.getSubOperations()), (std::vector<std::string>{"A1", "A2"}));
  const auto shared = context.getOriginalSubOperations();
  // Comparing shared pointers checks that the very objects set on A come back, in their order.
  EXPECT_EQ(std::vector<OperationPtr>(shared.begin(), shared.end()), (std::vector<OperationPtr>{a1, a2}));

  // A1 enters the backlog before the clearing, to show that clearing drops parts from the
  // operation list and leaves the backlog alone.
  context.addBacklogOperation(a1);
  context.clearSubOperations();
  EXPECT_EQ(ids(context.getOperations()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ids(context.getBacklogOperations()), (std::vector<std::string>{"A1"}));
}

TEST(ApsContext, RemovingFromTheBacklogTakesTheFirstEntryOfThatObject) {
  ApsContext context;
  auto a = original("A");
  auto twin = original("A");  // same id, another object
  context.addBacklogOperation(a);
  context.addBacklogOperation(twin);
  context.addBacklogOperation(a);
  // The backlog a, twin, a becomes twin, a. Both objects carry the id A, so the checks below
  // compare addresses, not ids.
  EXPECT_TRUE(context.removeBacklogOperation(a));
  auto left = context.getBacklogOperations();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left.front(), twin.get());
  EXPECT_EQ(left.back(), a.get());
  // An object that was not queued gives false, and the size stays at 2.
  EXPECT_FALSE(context.removeBacklogOperation(original("C")));
  EXPECT_EQ(context.getBacklogOperations().size(), 2u);
}

TEST(ApsContext, ReplacingAListWithItselfChangesNothing) {
  ApsContext context;
  std::list<OperationPtr> list{original("A"), original("B")};
  context.setOperations(list);
  // The argument is the very member being replaced, so emptying the member before reading the
  // argument would lose both entries.
  context.setOperations(context.operations);
  EXPECT_EQ(ids(context.getOperations()), (std::vector<std::string>{"A", "B"}));

  context.setWorkOrders({boost::make_shared<aps::WorkOrder>()});
  context.setWorkOrders(context.workOrders);
  EXPECT_EQ(context.workOrders.size(), 1u);

  std::list<boost::shared_ptr<aps::Product>> products{boost::make_shared<aps::Product>()};
  // std::move is just a cast; whether elements leave the caller's list depends on the setter, and
  // the size of 1 afterwards pins that they stay.
  context.setProducts(std::move(products));
  EXPECT_EQ(products.size(), 1u);  // the argument keeps its elements
  // The same self-replacement through an rvalue, where moving out of the argument could empty the
  // context's own list.
  context.setProducts(std::move(context.products));
  EXPECT_EQ(context.products.size(), 1u);

  std::list<OperationPtr> dummies{original("D")};
  context.setDummyOperations(dummies);
  context.setDummyOperations(context.dummyOperations);
  EXPECT_EQ(context.dummyOperations.size(), 1u);
}

TEST(ApsContext, CombinationRecordsAndBacklogSchedulesAreAppendedInOrder) {
  ApsContext context;
  auto first = boost::make_shared<kernel::CombinationInfo>();
  auto second = boost::make_shared<kernel::CombinationInfo>();
  context.addCombinationOperations({first});
  // A record that is already present is appended again, giving first, second, first: duplicates
  // are kept.
  context.addCombinationOperations({second, first});
  EXPECT_EQ(std::vector<boost::shared_ptr<kernel::CombinationInfo>>(context.combinationInfos.begin(),
                                                                    context.combinationInfos.end()),
            (std::vector<boost::shared_ptr<kernel::CombinationInfo>>{first, second, first}));
  // A null schedule is accepted and counts as an entry.
  context.addBacklogSchedule(nullptr);
  EXPECT_EQ(context.backlogSchedules.size(), 1u);
}

TEST(ApsContext, TheGuardRestoresTheHorizonOnlyWhenItsScopeEnds) {
  ApsContext context;
  context.schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  {
    // The guard has to exist before the horizon changes, since what it puts back is the horizon
    // found at its construction.
    ApsContext::BackContextTimeRange guard(&context);
    context.schedulingParameter->beginTime = timeOf("2021-03-04 00:00:00");
    context.schedulingParameter->endTime = timeOf("2021-03-05 00:00:00");
    context.schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  }
  EXPECT_EQ(context.beginTime(), timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(context.endTime(), timeOf("9999-01-01 00:00:00"));
  // Direction is outside what the guard restores, so the Reverse set inside the scope survives it.
  EXPECT_EQ(*context.schedulingParameter->scheduleDirection, aps::DirectionEnum::Reverse);
}

TEST(ApsContext, ACloneSharesEverythingButTheParameter) {
  ApsContext source;
  auto a = original("A");
  std::list<OperationPtr> list{a};
  source.setOperations(list);
  source.addBacklogOperation(a);
  source.setWorkOrders({boost::make_shared<aps::WorkOrder>()});
  source.dataDumper = boost::make_shared<aps::DataDumper>("out/");
  source.inputFolder = "./input";
  source.setDumpDebugDetail(true);
  auto strategy = boost::make_shared<fakes::RecordingAssignStrategy>();
  // Set before cloning, so both parameters end up pointing at this one recorder.
  source.schedulingParameter->assignStrategyForOperation = strategy;
  source.schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  source.dumpDir = "dump/";

  const boost::shared_ptr<ApsContext> clone = source.clone();
  // The parameter must be a new object, while the pointer comparisons below show that list
  // elements and helpers are shared.
  EXPECT_NE(clone->schedulingParameter, source.schedulingParameter);
  EXPECT_EQ(clone->operations.front(), a);
  EXPECT_EQ(clone->backlogOperations.front(), a);
  EXPECT_EQ(clone->workOrders.front(), source.workOrders.front());
  EXPECT_EQ(clone->dataDumper, source.dataDumper);
  EXPECT_EQ(clone->ruleManager, source.ruleManager);
  EXPECT_EQ(clone->inputFolder, "./input");
  EXPECT_TRUE(clone->dumpDebugDetail);
  EXPECT_EQ(clone->dumpDir, "dump/");

  // The horizon is the clone's own.
  clone->schedulingParameter->beginTime = timeOf("2021-03-04 00:00:00");
  clone->schedulingParameter->endTime = timeOf("2021-03-05 00:00:00");
  EXPECT_EQ(source.beginTime(), timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(source.endTime(), timeOf("9999-01-01 00:00:00"));

  // The strategies are shared: a direction set on the clone re-initialises
  // the strategy the source uses too, while the source's direction stays.
  clone->schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  EXPECT_EQ(source.schedulingParameter->assignStrategyForOperation, strategy);
  // The recorder's last entry comes from the clone's call, although the strategy was installed
  // through the source.
  EXPECT_EQ(strategy->directions.back(), clone->schedulingParameter->scheduleDirection);
  EXPECT_EQ(*source.schedulingParameter->scheduleDirection, aps::DirectionEnum::Positive);

  // Lists are copies holding the same elements.
  clone->addBacklogOperation(original("B"));
  // The clone's backlog now has one entry more; the source's still has the 1 it had when cloned.
  EXPECT_EQ(source.backlogOperations.size(), 1u);
}

TEST(ApsContext, ACopySharesTheParameterItself) {
  ApsContext source;
  ApsContext copy(source);
  // Unlike clone(), copy construction keeps the same parameter pointer, so a horizon or direction
  // set through one context shows in the other.
  EXPECT_EQ(copy.schedulingParameter, source.schedulingParameter);
}

}  // namespace
