// Installing split parts computed on copies into the scheduling context: the
// copies take the place of the parts with the same ids in their parents'
// lists, in their neighbours' links and with their plans.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace {

using aps::Operation;
using fakes::HandSplitOperation;
typedef boost::shared_ptr<Operation> UpdateOp;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;

// Root A with parts A_0 and A_1 on M1; root B whose part B_0 follows A_1.
class UpdateOperationsTest : public testing::Test {
 protected:
  // Both parts of A take candidates on the same current plan of M1, while B_0 gets no candidate
  // and is tied to the rest by its routing link alone. The context is filled last with the two
  // roots, so the parts are reachable through their parents.
  void SetUp() override {
    m1->resourceId = "M1";
    m1->init(true);
    a0 = a->addChild("A_0", 5);
    a1 = a->addChild("A_1", 5);
    a0->setCandidateResource({candidateOn(m1->getCurentSolution())});
    a1->setCandidateResource({candidateOn(m1->getCurentSolution())});
    b0 = b->addChild("B_0", 10);
    // The link is a raw pointer to the part object, not an id, so installing a copy of A_1 has to
    // rewrite it. The fixture's own a1 keeps the old part alive, which makes comparing against its
    // address valid in either test.
    b0->setPrev4Routing(a1.get());
    context.operations = {a, b};
  }

  // Each call builds a new candidate and a new record, so parts share the plan pointer but not the
  // candidate. Changing the plan of one candidate therefore leaves the others alone.
  Candidate candidateOn(const boost::shared_ptr<aps::Solution>& plan) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = "M1";
    auto candidate = boost::make_shared<aps::CandidateResource>(record);
    candidate->setSolution(plan);
    return candidate;
  }

  aps::ApsContext context;
  boost::shared_ptr<aps::Resource> m1 = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<HandSplitOperation> a = HandSplitOperation::make("A", 10);
  boost::shared_ptr<HandSplitOperation> b = HandSplitOperation::make("B", 10);
  boost::shared_ptr<HandSplitOperation> a0, a1, b0;
};

TEST_F(UpdateOperationsTest, ACopyReplacesThePartInItsParentItsNeighboursAndItsPlan) {
  // The clone is a separate object, so the pointer comparisons below can tell the installed plan
  // from the one M1 started with.
  const boost::shared_ptr<aps::Solution> whatIf = m1->getCurentSolution()->clone();
  // The copy carries the id A_1, which is what pairs it with the part it replaces. It must end up
  // second in the list, in the old part's place, rather than appended.
  const auto copy = a->tentativeChild("A_1", 5);
  copy->setCandidateResource({candidateOn(whatIf)});
  const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(nullptr);
  copy->setSchedule(schedule);

  context.updateOperations({copy});
  EXPECT_EQ(a->getSplittedOperations(), (std::vector<UpdateOp>{a0, copy}));
  EXPECT_EQ(schedule->getOperation(), copy.get());
  EXPECT_EQ(*b0->getPrev4Routing(), std::vector<Operation*>{copy.get()});
  EXPECT_EQ(m1->getCurentSolution(), whatIf);
  // A_0 was not among the operations passed in, and its candidate still pointed at the old plan.
  // It has to be moved over as well, or the two parts would be planned on different calendars of
  // one machine.
  EXPECT_EQ(a0->getAllCandidateResources()[0]->getSolution(), whatIf) << "every part on M1 uses the installed plan";
}

TEST_F(UpdateOperationsTest, NothingToInstallChangesNothing) {
  const boost::shared_ptr<aps::Solution> plan = m1->getCurentSolution();
  // An empty list must leave every pointer as it was: same parts, same link, same plan object.
  context.updateOperations({});
  EXPECT_EQ(a->getSplittedOperations(), (std::vector<UpdateOp>{a0, a1}));
  EXPECT_EQ(*b0->getPrev4Routing(), std::vector<Operation*>{a1.get()});
  EXPECT_EQ(m1->getCurentSolution(), plan);
}

}  // namespace
