// Split children of a run-time operation: what a root has left, the ids and
// indices children take as they are cut off, made effective, retrieved and
// cut again, how their routing follows, and clearing a family.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "objweave/EnumHelper.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Operation;
using fakes::HandSplitOperation;
using testsupport::at;
typedef boost::shared_ptr<Operation> SplitOp;
typedef Operation::StatusEnum Status;

// Keeps the list's order, so comparing the result also checks the position of each child.
std::vector<std::string> splitIdsOf(const std::vector<SplitOp>& ops) {
  std::vector<std::string> ids;
  for (const SplitOp& op : ops) ids.push_back(op->getId());
  return ids;
}

// A null list and an empty one both give no ids. Tests that need the list to exist ask it for
// empty() directly.
std::vector<std::string> splitIdsOf(const boost::shared_ptr<std::vector<Operation*>>& ops) {
  std::vector<std::string> ids;
  if (ops)
    for (const Operation* op : *ops) ids.push_back(op->getId());
  return ids;
}

// Cuts a child and lists it with its root in one go. Call it only while the root has something
// left: split returns null otherwise, and EXPECT_TRUE does not stop the function before the child
// is used. The quantity is capped at the rest, so 100 means "whatever remains".
SplitOp effective(const boost::shared_ptr<HandSplitOperation>& root, double quantity) {
  SplitOp child = root->split(quantity);
  EXPECT_TRUE(child);
  child->makeTheSplitEffective(true);
  return child;
}

TEST(SplitQuantities, LeftQuantityIsWhatTheListedChildrenLeaveNeverBelowZero) {
  // The result writes two decimals: a rest below half a hundredth (the
  // pieces' shares summed with rounding, or a real sliver) is nothing left.
  struct Case {
    // The children's quantities. {5, 7} sums to 12 of 10 and must give 0, not -2. 9.996 leaves
    // 0.004, which is under the half hundredth and counts as nothing, while 9.99 leaves about 0.01
    // and stays. That rest is written as 10 - 9.99 because the floating-point difference is not
    // exactly 0.01.
    std::vector<double> children;
    double left;
  } cases[] = {{{}, 10},  {{4}, 6}, {{4, 6}, 0}, {{5, 7}, 0}, {{7, 2, 0.7, 0.2, 0.1}, 0}, {{9.996}, 0},
               {{9.99}, 10 - 9.99}};
  for (const Case& c : cases) {
    const auto root = HandSplitOperation::make("A", 10);
    // The children share one id on purpose of no consequence here: the rest is computed from their
    // quantities.
    for (double q : c.children) root->addChild("A_x", q);
    EXPECT_DOUBLE_EQ(root->getLeftQuantity(), c.left) << c.children.size() << " children";
    if (c.left == 0) {
      EXPECT_FALSE(root->split(3)) << "nothing left to cut";
      // A refused cut must leave the list as it was.
      EXPECT_EQ(root->getSplittedOperations().size(), c.children.size());
    }
  }
  const auto root = HandSplitOperation::make("A", 10);
  const auto child = root->addChild("A_0", 4);
  EXPECT_DOUBLE_EQ(child->getSplittedQuantity(), 0.0);
  // A child answers with what its root has left, 10 - 4 = 6, and not with a rest of its own
  // quantity.
  EXPECT_DOUBLE_EQ(child->getLeftQuantity(), 6.0);
}

TEST(SplitFamily, ATentativeChildTakesTheRestButCountsOnlyOnceEffective) {
  const auto root = HandSplitOperation::make("A", 10);
  // Set before the first cut, because a child takes over the status its root has at that moment.
  root->setStatus(Status::timeToPlan);
  effective(root, 3);

  // 3 of 10 are gone, so the request for 100 is cut down to 7. One child is listed, which makes
  // the next index 1.
  const SplitOp child = root->split(100);
  ASSERT_TRUE(child);
  EXPECT_DOUBLE_EQ(child->getQuantity(), 7);
  EXPECT_EQ(child->getIndex(), 1u);
  EXPECT_EQ(child->getId(), "A_1");
  EXPECT_EQ(child->getType(), Operation::SUB_OPERATION);
  EXPECT_FALSE(child->isOriginalOperation());
  EXPECT_EQ(child->getStatus(), Status::timeToPlan);
  EXPECT_EQ(*child->getParentOperation(), "A");
  EXPECT_EQ(child->getParentOperationPtr(), root);
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 7) << "tentative children are not counted";

  // Possible only because the first tentative child has not reduced the rest. Several trial pieces
  // can exist side by side, each measured against the same 7.
  const SplitOp twin = root->split(2);
  EXPECT_EQ(twin->getId(), "A_1") << "two tentative children share the next index";
  EXPECT_NE(twin, child);

  // Only now do the 7 count: 10 - 3 - 7 leaves 0, and the next cut is refused.
  child->makeTheSplitEffective(true);
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 0);
  EXPECT_EQ(splitIdsOf(root->getSplittedOperations()), (std::vector<std::string>{"A_0", "A_1"}));
  EXPECT_FALSE(root->split(1));
}

TEST(SplitFamily, ASubOperationIsRecutInPlaceWhileItsRootHasSomethingLeft) {
  const auto root = HandSplitOperation::make("A", 10);
  const SplitOp child = effective(root, 4);
  // Cutting a child again returns the same object with a new quantity. Its id stays A_0 and no
  // further child appears.
  EXPECT_EQ(child->split(2), child);
  EXPECT_DOUBLE_EQ(child->getQuantity(), 2);
  EXPECT_EQ(child->getId(), "A_0");
  // Takes the remaining 8, since the child now holds 2 and not 4. With nothing left at the root,
  // the child can no longer be recut either.
  effective(root, 100);
  EXPECT_FALSE(child->split(1)) << "the root has nothing left";
}

TEST(SplitFamily, RetrievedIndicesAreReusedByTheNextEffectiveChild) {
  const auto root = HandSplitOperation::make("A", 10);
  const SplitOp a0 = effective(root, 1);
  const SplitOp a1 = effective(root, 1);
  const SplitOp a2 = effective(root, 1);
  ASSERT_EQ(splitIdsOf(root->getSplittedOperations()), (std::vector<std::string>{"A_0", "A_1", "A_2"}));

  a1->retrieve(true);
  EXPECT_EQ(splitIdsOf(root->getSplittedOperations()), (std::vector<std::string>{"A_0", "A_2"}));
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 8);

  // The provisional index is 2, the number of children listed, so the tentative id equals that of
  // a2, which is still there. A tentative id is therefore not unique and must not be used as a
  // key.
  const SplitOp again = root->split(1);
  EXPECT_EQ(again->getId(), "A_2");
  EXPECT_EQ(again->getIndex(), 2u);
  // The final index is chosen here: 0 and 2 are taken, so 1 is reused and the id changes with it.
  // Code that noted the id before this call holds an outdated one.
  again->makeTheSplitEffective(true);
  EXPECT_EQ(again->getId(), "A_1");
  EXPECT_EQ(again->getIndex(), 1u);
  // The reused index does not bring back the old place: the new child goes to the end of the list.
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{a0, a2, again})) << "not kept in index order";

  a0->retrieve(false);
  // Indices 1 and 2 are in use, so 0, freed just above, is the smallest one available.
  const SplitOp first = effective(root, 1);
  EXPECT_EQ(first->getId(), "A_0") << "the smallest free index wins";
}

TEST(SplitFamily, UpdateSplitReplacesOnlyAChildWithTheSameId) {
  const auto root = HandSplitOperation::make("A", 10);
  const auto a0 = root->addChild("A_0", 5);
  const auto a1 = root->addChild("A_1", 5);
  // Another object under the id of a1. The lists below are compared by pointer, so they show that
  // the object was exchanged and that its position was kept.
  const auto copy = HandSplitOperation::make("A_1", 5);
  const auto stranger = HandSplitOperation::make("A_7", 5);

  EXPECT_FALSE(root->updateSplit(stranger));
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{a0, a1}));
  EXPECT_TRUE(root->updateSplit(copy));
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{a0, copy}));
}

TEST(SplitFamily, SettingTheChildrenRenumbersThemAndAdoptsThem) {
  const auto root = HandSplitOperation::make("A", 10);
  const auto x = HandSplitOperation::make("A_5", 4);
  const auto y = HandSplitOperation::make("A_9", 6);
  // The indices follow the order given, 0 and 1, whatever number the ids end in. Afterwards index
  // and id suffix need not agree: y has index 1 and id A_9.
  root->setSplittedOperations({x, y}, true);
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{x, y}));
  EXPECT_EQ(x->getIndex(), 0u);
  EXPECT_EQ(y->getIndex(), 1u);
  EXPECT_EQ(y->getId(), "A_9") << "ids stay";
  EXPECT_DOUBLE_EQ(root->getLeftQuantity(), 0);
}

// The placement search cuts a piece per alternate, so pieces take their
// source's candidate lists without copying them; a change on either side
// afterwards must stay on that side.
TEST(SplitFamily, PiecesListTheCandidatesTheyWereCutWithWhateverChangesLater) {
  // Builds a candidate with its record and resource under the same id. Only a tool gets an
  // explicit type; one left without a type is listed among the main candidates.
  auto candidateOn = [](const std::string& id, bool tool) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = id;
    if (tool) record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(aps::ResourceTypeEnum::toolResource);
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = id;
    return boost::make_shared<aps::CandidateResource>(record, resource);
  };
  auto mainIds = [](const Operation& op) {
    std::vector<std::string> ids;
    for (const auto& candidate : op.getMainCandidateResources()) ids.push_back(candidate->getImpl()->resourceId);
    return ids;
  };
  const auto root = HandSplitOperation::make("A", 10);
  const auto m1 = candidateOn("M1", false);
  // The tool stands between the two main candidates, so the lists by kind differ from the full
  // list and have to be derived from it.
  root->setCandidateResource({m1, candidateOn("T1", true), candidateOn("M2", false)});
  // One tentative and one effective piece, because both ways of cutting have to carry the
  // candidates over.
  const SplitOp piece = root->split(3);
  const SplitOp effectivePiece = effective(root, 3);
  for (const SplitOp& cut : {piece, effectivePiece}) {
    EXPECT_EQ(mainIds(*cut), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(cut->getToolCandidateResources().size(), 1u);
  }

  // The root's M1 is replaced by a disabled stand-in for the same record.
  const auto disabled = boost::make_shared<aps::CandidateResource>(
      boost::make_shared<aps::CandidateResourceImpl>(*m1->getImpl()), m1->resource());
  disabled->getImpl()->disable = true;
  root->updateCandidateResources({disabled});
  EXPECT_EQ(mainIds(*root), (std::vector<std::string>{"M2"}));
  EXPECT_EQ(mainIds(*piece), (std::vector<std::string>{"M1", "M2"}));
  // The very same object as before, which shows that the piece shares its candidates with the
  // source while keeping its own view of the list.
  EXPECT_EQ(piece->getAllCandidateResources().front(), m1);

  // A piece's own change reaches neither its source nor its sibling.
  effectivePiece->getCandidateResource().pop_back();
  effectivePiece->refresh();
  EXPECT_EQ(mainIds(*effectivePiece), (std::vector<std::string>{"M1"}));
  EXPECT_EQ(mainIds(*piece), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_EQ(root->getAllCandidateResources().size(), 3u);
}

TEST(SplitFamily, CuttingASubOperationInsertsThePieceBehindIt) {
  const auto resource = boost::make_shared<aps::Resource>(false);
  resource->resourceId = "M1";
  const auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->resourceId = "M1";
  const auto root = HandSplitOperation::make("A", 10);
  root->setCandidateResource({boost::make_shared<aps::CandidateResource>(record, resource)});
  const SplitOp t = effective(root, 6);
  const SplitOp u = effective(root, 4);

  // Moves 2 of the 6 from A_0 into a new piece, so the family still adds up to 4 + 2 + 4 = 10. The
  // piece names A_0 as its parent but is listed with the root, whose list keeps it alive behind
  // the plain pointer returned.
  Operation* piece = t->splitSubOperation(2);
  EXPECT_EQ(piece->getId(), "A_0_1");
  EXPECT_EQ(*piece->getParentOperation(), "A_0");
  EXPECT_DOUBLE_EQ(t->getQuantity(), 4);
  EXPECT_DOUBLE_EQ(piece->getQuantity(), 2);
  ASSERT_EQ(root->getSplittedOperations().size(), 3u);
  EXPECT_EQ(root->getSplittedOperations()[1].get(), piece);
  // u was at index 1 and makes room for the piece inserted behind t.
  EXPECT_EQ(u->getIndex(), 2u);
  ASSERT_EQ(piece->getAllCandidateResources().size(), 1u);
  const auto& copied = piece->getAllCandidateResources()[0];
  EXPECT_NE(copied, t->getAllCandidateResources()[0]) << "a candidate of its own";
  EXPECT_NE(copied->getImpl(), record) << "with its own duration record";
  EXPECT_EQ(copied->getSolution(), resource->getCurentSolution()) << "on the same plan";
}

TEST(SplitRetrieval, RetrievingWithoutUnlinkTakesOnlyThatChild) {
  const auto root = HandSplitOperation::make("A", 10);
  const SplitOp a0 = effective(root, 2);
  const SplitOp a1 = effective(root, 2);
  const SplitOp a2 = effective(root, 2);
  // Two ways to the same effect: here the child takes itself out, below the root is told which
  // child to remove. The siblings stay in each case.
  a1->retrieve(false);
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{a0, a2}));
  root->retrieveOperation(a2.get(), false);
  EXPECT_EQ(root->getSplittedOperations(), (std::vector<SplitOp>{a0}));
}

TEST(SplitRetrieval, RetrievingOnTheWrongKindOfOperationThrows) {
  const auto root = HandSplitOperation::make("A", 10);
  const SplitOp child = effective(root, 2);
  // retrieve belongs to a child and retrieveOperation to a root. Each is called on the other kind
  // and has to throw instead of changing the family.
  const auto onRoot = testsupport::thrownBy([&] { root->retrieve(true); });
  EXPECT_EQ(onRoot.type, "std::runtime_error");
  EXPECT_EQ(onRoot.what, "工序：A回收错误，当前工序需要子工序，但是实际为父工序");
  EXPECT_EQ(testsupport::thrownBy([&] { child->retrieveOperation(child.get(), true); }).what,
            "工序A_0回收错误，当前工序为子工序，实际是要父工序");
  // With a null operation the message simply leaves out the id, so the id must not be read before
  // the pointer is checked.
  EXPECT_EQ(testsupport::thrownBy([&] { child->retrieveOperation(nullptr, true); }).what,
            "工序回收错误，当前工序为子工序，实际是要父工序");
}

// A sub-operation as the data loader reads it: it keeps the input flag.
class InputChild : public HandSplitOperation {
 public:
  // Sets the fields directly instead of going through split, which would mark the operation as not
  // original.
  InputChild(const std::string& id, double quantity) : HandSplitOperation(id) {
    quantity_ = quantity;
    type_ = SUB_OPERATION;
  }
};

TEST(SplitRetrieval, OnlyChildrenFromInputAreRememberedAsCancelledAndOnce) {
  const auto root = HandSplitOperation::make("A", 10);
  const auto readIn = boost::make_shared<InputChild>("A_0", 2);
  const auto made = boost::make_shared<InputChild>("A_1", 2);
  root->setSplittedOperations({readIn, made}, false);
  const SplitOp cut = effective(root, 2);
  ASSERT_TRUE(readIn->isOriginalOperation());
  ASSERT_FALSE(cut->isOriginalOperation());

  // A piece made by cutting disappears without a trace, whereas one from the input is remembered
  // as cancelled.
  cut->retrieve(true);
  readIn->retrieve(true);
  // The second call finds the child no longer listed. It must neither throw nor enter it among the
  // cancelled ones again.
  readIn->retrieve(true);
  EXPECT_EQ(root->getCancelledOperations(), std::vector<SplitOp>{readIn});
  EXPECT_EQ(root->getSplittedOperations(), std::vector<SplitOp>{made});
}

// A routing A -> B, where B is split into B_0 and B_1 of 5 each.
class SplitRoutingTest : public testing::Test {
 protected:
  void SetUp() override {
    a->setNext4Routing(b.get());
    b->setPrev4Routing(a.get());
    // Each piece gets a vector of its own. Tests read the lists without a null check, and a shared
    // vector would show the predecessors of one piece at the other.
    for (const auto& piece : {b0, b1}) piece->setPrev4Routings(aps::TBQ_SharedNew<std::vector<Operation*>>());
  }
  boost::shared_ptr<HandSplitOperation> a = HandSplitOperation::make("A", 10);
  boost::shared_ptr<HandSplitOperation> b = HandSplitOperation::make("B", 10);
  // The pieces are cut from b, so b has to be declared before them: members are initialised in the
  // order of declaration.
  boost::shared_ptr<HandSplitOperation> b0 = b->addChild("B_0", 5);
  boost::shared_ptr<HandSplitOperation> b1 = b->addChild("B_1", 5);
};

TEST_F(SplitRoutingTest, EffectiveChildrenAreLinkedBothWaysToTheOverlappingPieces) {
  // Pieces are matched by the stretch of quantity they cover. This one covers 0 to 5 of A, the
  // same stretch as B_0. B_0 learns of it only when the piece becomes effective.
  const SplitOp tentative = a->split(5);
  EXPECT_EQ(splitIdsOf(tentative->getNext4Routing()), std::vector<std::string>{"B_0"});
  EXPECT_TRUE(b0->getPrev4Routing()->empty()) << "a tentative child links one way only";

  tentative->makeTheSplitEffective(true);
  // Covers 5 to 10, behind the piece already listed, and so meets B_1 only.
  const SplitOp second = effective(a, 5);
  EXPECT_EQ(splitIdsOf(second->getNext4Routing()), std::vector<std::string>{"B_1"});
  EXPECT_EQ(splitIdsOf(b0->getPrev4Routing()), std::vector<std::string>{"A_0"});
  EXPECT_EQ(splitIdsOf(b1->getPrev4Routing()), std::vector<std::string>{"A_1"});

  // Unlinking clears the edge at both ends, A_0 to B_0, and must leave the edge between A_1 and
  // B_1 alone.
  tentative->retrieve(true);
  EXPECT_TRUE(b0->getPrev4Routing()->empty());
  EXPECT_TRUE(tentative->getNext4Routing()->empty());
  EXPECT_EQ(splitIdsOf(b1->getPrev4Routing()), std::vector<std::string>{"A_1"});
}

TEST_F(SplitRoutingTest, UnlinkingATentativeChildLeavesTheListAndReportsStrangers) {
  const SplitOp listed = effective(a, 5);
  const SplitOp tentative = a->split(5);
  // Has to exist before the call below, since it records only what is logged while it lives.
  testsupport::LogCapture log;
  // The piece points to B_1, but B_1 never heard of it. Its own list is emptied all the same, the
  // missing back link is reported with both ids, and the listed A_0 is not touched.
  tentative->retrieve(true);
  EXPECT_EQ(a->getSplittedOperations(), std::vector<SplitOp>{listed});
  EXPECT_TRUE(tentative->getNext4Routing()->empty());
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "工序:A_1不在当前路径里，请检查!B_1"));
}

// A run placed for several operations at once, listed among the children of
// each member's operation: its own quantity is no member's.
class GroupChild : public HandSplitOperation {
 public:
  // Gets an empty successor list of its own, so that relinking the pieces of B has somewhere to
  // enter them.
  GroupChild(const std::string& id, double quantity, SplitOp member) : HandSplitOperation(id), member_(member) {
    quantity_ = quantity;
    type_ = SUB_OPERATION;
    setNext4Routings(aps::TBQ_SharedNew<std::vector<Operation*>>());
  }
  std::vector<SplitOp> getGroupMembers() const override { return {member_}; }

 private:
  SplitOp member_;
};

// All of A runs in a group whose own quantity is 2: both halves of B follow
// A's whole share there, the second as much as the first.
TEST_F(SplitRoutingTest, PiecesFollowAGroupByTheShareItsMemberHoldsOfTheirPredecessor) {
  const auto group = boost::make_shared<GroupChild>("Group+A_0", 2, a->tentativeChild("A_0", 10));
  a->addSplitOperation(group, false);
  // The member's 10 are counted. Going by the group's own quantity of 2 would leave 8.
  ASSERT_EQ(0.0, a->getLeftQuantity());
  b->relinkSplitOperation(b0.get());
  b->relinkSplitOperation(b1.get());
  EXPECT_EQ(splitIdsOf(b0->getPrev4Routing()), std::vector<std::string>{"Group+A_0"});
  // B_1 covers 5 to 10. Measured by the group's 2, A's share would end before that stretch and B_1
  // would have no predecessor; measured by the member's 10, it reaches both halves.
  EXPECT_EQ(splitIdsOf(b1->getPrev4Routing()), std::vector<std::string>{"Group+A_0"});
  EXPECT_EQ(splitIdsOf(group->getNext4Routing()), (std::vector<std::string>{"B_0", "B_1"}));
}

TEST(SplitClearing, ClearingKeepsChildrenDueToPlanAndTakesBackThePlacedOthers) {
  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;
  const auto m1 = boost::make_shared<aps::Resource>(false);
  m1->resourceId = "M1";
  m1->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
  m1->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
  m1->init(true);
  const auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->resourceId = "M1";

  const auto root = HandSplitOperation::make("A", 10);
  struct Child {
    Status::Type status;
    bool placed;
    // Filled in the loop below. The locked child is the one without a placement, so clearing also
    // meets a child that has nothing to take back.
    SplitOp op;
  } children[] = {{Status::planned, true, {}},
                  {Status::timeToPlan, true, {}},
                  {Status::unplanned, true, {}},
                  {Status::locked, false, {}}};
  // Gives the placed children successive hours, 8 to 9, 9 to 10 and 10 to 11, so they do not
  // overlap on the resource.
  int hour = 8;
  for (Child& c : children) {
    c.op = effective(root, 1);
    // Set after the cut, because a new child starts with the status of its root.
    c.op->setStatus(c.status);
    if (!c.placed) continue;
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(
                     boost::make_shared<aps::CandidateResource>(record, m1),
                     std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    schedule->processSchedule(hours(1))->setTimeBlock(aps::Schedule::Block(at(hour), at(hour + 1), 1));
    ++hour;
    // The local pointer ends with this round of the loop, so the checks below depend on the
    // operation keeping its schedule alive.
    c.op->assign(schedule.get());
  }
  // Confirms the starting point. Without it, the single schedule counted at the end could also
  // mean that the others were never placed.
  ASSERT_EQ(m1->getCurentSolution()->getAllSchedules().size(), 3u);

  root->clearSplittedOperations();
  // Only the child due to plan stays. Planned, unplanned and locked ones leave the list, whether
  // they were placed or not.
  EXPECT_EQ(root->getSplittedOperations(), std::vector<SplitOp>{children[1].op});
  EXPECT_FALSE(children[0].op->getSchedule());
  EXPECT_FALSE(children[2].op->getSchedule());
  EXPECT_TRUE(children[1].op->getSchedule());
  // The schedules are gone from the resource's plan too, not just from the operations. What
  // remains is the kept child's hour from 9 to 10.
  EXPECT_EQ(m1->getCurentSolution()->getAllSchedules().size(), 1u);
}

}  // namespace
