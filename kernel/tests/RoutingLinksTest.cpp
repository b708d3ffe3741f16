// Routing links between run-time operations: adding neighbours, linking a
// split piece to the pieces of its neighbours by their share of the routing
// quantity, giving a tentative piece its own lists, whether every
// predecessor is placed, and the connection type of the main candidates.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <set>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using aps::Operation;
using aps::OperationWrapper;
using fakes::HandSplitOperation;
using testsupport::at;
// The tests own operations through Op while neighbour lists hold plain pointers, so an Op has to
// stay alive as long as any list that names it is read.
typedef boost::shared_ptr<HandSplitOperation> Op;
// A shared pointer to a vector, so a list can be null, empty or shared between operations, and the
// tests below tell these cases apart.
typedef OperationWrapper::Neighbours Neighbours;

// A null list and an empty one both give no ids. Where the difference matters, the tests check the
// pointer itself.
std::vector<std::string> idsOf(const Neighbours& list) {
  std::vector<std::string> ids;
  if (list) {
    for (const Operation* op : *list) ids.push_back(op->getId());
  }
  return ids;
}

// Returns a new list on each call. One list handed to two pieces would be shared, and a link added
// to one would appear on both.
Neighbours emptyList() { return aps::TBQ_SharedNew<std::vector<Operation*>>(); }

TEST(RoutingNeighbours, ANeighbourIsListedOncePerKey) {
  const Op a = HandSplitOperation::make("A");
  const Op b = HandSplitOperation::make("B");
  // A different object with the same id, which shows that duplicates are recognised by id and not
  // by address.
  const Op sameIdAsB = HandSplitOperation::make("B");
  const Op c = HandSplitOperation::make("C");
  a->setPrev4Routing(b.get());
  a->setPrev4Routing(sameIdAsB.get());
  a->setPrev4Routing(c.get());
  a->setPrev4Routing(b.get());
  EXPECT_EQ(idsOf(a->getPrev4Routing()), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(a->getPrev4Routing()->front(), b.get()) << "the first one stays";
  EXPECT_FALSE(a->getNext4Routing()) << "the other list is not created";

  // C is already a predecessor of A and may still become a successor: duplicates are looked for
  // within one list only.
  a->setNext4Routing(c.get());
  a->setNext4Routing(c.get());
  EXPECT_EQ(idsOf(a->getNext4Routing()), std::vector<std::string>{"C"});
  EXPECT_TRUE(b->getNext4Routing() == nullptr) << "no reverse link";
}

TEST(RoutingNeighbours, ListsHandedOverAreSharedNotCopied) {
  const Op a = HandSplitOperation::make("A");
  const Op b = HandSplitOperation::make("B");
  const Op c = HandSplitOperation::make("C");
  a->setPrev4Routing(c.get());
  // B now holds the very list of A, so what A adds afterwards shows up in B as well.
  b->setPrev4Routings(a->getPrev4Routing());
  // The check against linking an operation to itself looks at A, the one called, so B passes it
  // and ends up in the list it shares.
  a->setPrev4Routing(b.get());
  EXPECT_EQ(idsOf(b->getPrev4Routing()), (std::vector<std::string>{"C", "B"}));
  // Handing over a list replaces the previous one, and an empty list is kept as empty, not turned
  // into null.
  b->setNext4Routings(emptyList());
  EXPECT_TRUE(b->getNext4Routing() && b->getNext4Routing()->empty());
}

// Each EXPECT_DEATH statement runs in a child process, so the operation in this process is left as
// it was. The pattern must be found in the failed condition's printed text.
TEST(RoutingNeighboursDeathTest, AnOperationIsNeverItsOwnOrANullNeighbour) {
  const Op a = HandSplitOperation::make("A");
  EXPECT_DEATH(a->setPrev4Routing(nullptr), "nullptr != operation");
  EXPECT_DEATH(a->setNext4Routing(a.get()), "operation != this");
}

// A parent P of quantity 100 with one successor N and one predecessor R, both
// of quantity 200 and split into pieces of 50, 100 and 50. A piece of P is
// linked to the pieces of N and R whose share overlaps its own.
class ShareTest : public testing::Test {
 protected:
  // The pieces of N and R cover 0..50, 50..150 and 150..200 of 200. On P's scale of 100 that is
  // 0..25, 25..75 and 75..100.
  ShareTest() {
    p->setNext4Routing(n.get());
    p->setPrev4Routing(r.get());
    for (const Op& neighbour : {n, r}) {
      const std::string id = neighbour->getId();
      // The order of these calls fixes the indices the tests use: 0 to 2 for N, 3 to 5 for R.
      pieces.push_back(neighbour->addChild(id + "_0", 50));
      pieces.push_back(neighbour->addChild(id + "_1", 100));
      pieces.push_back(neighbour->addChild(id + "_2", 50));
    }
    for (const Op& piece : pieces) {
      // A reverse link is only written into a list that exists, so every neighbour piece gets its
      // own empty ones.
      piece->setPrev4Routings(emptyList());
      piece->setNext4Routings(emptyList());
    }
  }

  // A piece of P of quantity q with fresh empty lists.
  Op piece(double q) {
    // A tentative piece is not deducted from its parent, so a test can make several P_x, even of
    // the full quantity, without using P up.
    const Op made = p->tentativeChild("P_x", q);
    made->setPrev4Routings(emptyList());
    made->setNext4Routings(emptyList());
    return made;
  }

  // These members are initialised before the constructor body runs, although they are declared
  // below it, so the body can already link them.
  const Op p = HandSplitOperation::make("P", 100);
  const Op n = HandSplitOperation::make("N", 200);
  const Op r = HandSplitOperation::make("R", 200);
  std::vector<Op> pieces;  // N_0, N_1, N_2, R_0, R_1, R_2
};

TEST_F(ShareTest, APieceIsLinkedToTheNeighbourPiecesItsShareOverlaps) {
  struct Case {
    // Where the piece starts, measured in P's own quantity and not in the neighbour's.
    double offset;
    double quantity;
    std::vector<std::string> next;
    std::vector<std::string> prev;
    const char* what;
  };
  // Both ends are scaled by 200 / 100. Offset 20 with quantity 40 is 20..60 of P and so 40..120 of
  // N, which touches 0..50 and 50..150. Offset 25 with quantity 25 becomes 50..100 and only meets
  // the middle piece, since touching at 50 is no overlap.
  const std::vector<Case> cases = {
      {20, 40, {"N_0", "N_1"}, {"R_0", "R_1"}, "40..120 of 200 covers the first two pieces"},
      {0, 100, {"N_0", "N_1", "N_2"}, {"R_0", "R_1", "R_2"}, "the whole quantity, in piece order"},
      {0, 25, {"N_0"}, {"R_0"}, "ends exactly on a piece boundary: the next piece is not linked"},
      {25, 25, {"N_1"}, {"R_1"}, "starts exactly on a boundary: the piece ending there is not linked"},
      {90, 10, {"N_2"}, {"R_2"}, "the last share"},
  };
  for (const Case& c : cases) {
    // A new piece per case, because binding adds to the lists and links from an earlier row would
    // remain.
    const Op target = piece(c.quantity);
    // The last two flags ask for the reverse link and for neighbours of the same plan unit only;
    // both are off here.
    p->bindNextRelation(target.get(), p->getNext4Routing(), c.offset, false, false);
    p->bindPrevRelation(target.get(), p->getPrev4Routing(), c.offset, false, false);
    EXPECT_EQ(idsOf(target->getNext4Routing()), c.next) << c.what;
    EXPECT_EQ(idsOf(target->getPrev4Routing()), c.prev) << c.what;
  }
  for (const Op& neighbourPiece : pieces) {
    EXPECT_TRUE(neighbourPiece->getPrev4Routing()->empty() && neighbourPiece->getNext4Routing()->empty())
        << neighbourPiece->getId() << ": no reverse link without linkBack";
  }
}

TEST_F(ShareTest, LinkingBackGivesTheNeighbourPiecesTheReverseLink) {
  const Op target = piece(40);
  // The same 40..120 as in the first case above, so the first two pieces of each neighbour learn
  // of P_x and the third does not.
  p->bindNextRelation(target.get(), p->getNext4Routing(), 20, true, false);
  p->bindPrevRelation(target.get(), p->getPrev4Routing(), 20, true, false);
  EXPECT_EQ(idsOf(pieces[0]->getPrev4Routing()), std::vector<std::string>{"P_x"});
  EXPECT_EQ(idsOf(pieces[1]->getPrev4Routing()), std::vector<std::string>{"P_x"});
  EXPECT_TRUE(pieces[2]->getPrev4Routing()->empty());
  EXPECT_EQ(idsOf(pieces[3]->getNext4Routing()), std::vector<std::string>{"P_x"});
  EXPECT_EQ(idsOf(pieces[4]->getNext4Routing()), std::vector<std::string>{"P_x"});
  EXPECT_TRUE(pieces[5]->getNext4Routing()->empty());
}

TEST_F(ShareTest, APieceWithoutAReverseListIsStillLinkedOneWayAndReported) {
  // The braces give a null list, not an empty one; only a null list lacks room for the reverse
  // link.
  pieces[0]->setPrev4Routings({});  // N_0
  pieces[3]->setNext4Routings({});  // R_0
  const Op target = piece(40);
  testsupport::LogCapture log;
  p->bindNextRelation(target.get(), p->getNext4Routing(), 20, true, false);
  p->bindPrevRelation(target.get(), p->getPrev4Routing(), 20, true, false);
  // The forward links are complete all the same: the missing reverse list is logged and does not
  // stop the binding.
  EXPECT_EQ(idsOf(target->getNext4Routing()), (std::vector<std::string>{"N_0", "N_1"}));
  EXPECT_EQ(idsOf(target->getPrev4Routing()), (std::vector<std::string>{"R_0", "R_1"}));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "ERROR operation:R_0 does not have next operation:P_x"));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "ERROR operation:N_0 does not have prev operation:P_x"));
}

TEST_F(ShareTest, UnsplitNeighboursAndOtherPlanUnitsAddNothing) {
  // P now has two successors, N and U. U has no pieces, and it is not linked as a whole in their
  // place.
  const Op unsplit = HandSplitOperation::make("U", 200);
  p->setNext4Routing(unsplit.get());
  const Op target = piece(100);
  p->bindNextRelation(target.get(), p->getNext4Routing(), 0, false, false);
  EXPECT_EQ(idsOf(target->getNext4Routing()), (std::vector<std::string>{"N_0", "N_1", "N_2"}));

  // Each call makes a separate object, so `mine` and `same` share nothing but the id PU1.
  auto unit = [](const std::string& id) {
    auto made = boost::make_shared<aps::PlanUnit>();
    made->id = id;
    return made;
  };
  const auto mine = unit("PU1");
  const auto same = unit("PU1");
  const auto other = unit("PU2");
  const Op restricted = piece(100);
  restricted->setPlanUnit(mine);
  // The unit is set on N itself and not on its pieces, and that is enough to shut them out.
  n->setPlanUnit(other);
  unsplit->setPlanUnit(same);
  // With the restriction on, N drops out because PU2 is not PU1, and U, though in the right unit,
  // has no pieces to offer.
  p->bindNextRelation(restricted.get(), p->getNext4Routing(), 0, false, true);
  EXPECT_TRUE(restricted->getNext4Routing()->empty());
  // The target list is still empty from the call before, so the three links below come from this
  // one alone.
  n->setPlanUnit(same);
  p->bindNextRelation(restricted.get(), p->getNext4Routing(), 0, false, true);
  EXPECT_EQ(idsOf(restricted->getNext4Routing()), (std::vector<std::string>{"N_0", "N_1", "N_2"}))
      << "plan units are compared by id";

  const Op untouched = piece(100);
  // An empty list and a null one are both accepted and leave the piece without links.
  p->bindNextRelation(untouched.get(), emptyList(), 0, true, false);
  p->bindNextRelation(untouched.get(), Neighbours(), 0, true, false);
  EXPECT_TRUE(untouched->getNext4Routing()->empty());
}

TEST_F(ShareTest, ATentativePieceFollowsTheEffectivePiecesOfItsParent) {
  // P_0 takes the first 60 of P, so the next tentative piece starts at 60 without being given an
  // offset.
  p->addChild("P_0", 60);
  const Op tentative = p->tentativeChild("P_1", 20);  // 60..80 of 100: 120..160 of N
  // No lists are handed to the piece beforehand: setNeighbors creates them. 120..160 meets N_1,
  // which ends at 150, and N_2, which starts there.
  tentative->setNeighbors();
  EXPECT_EQ(idsOf(tentative->getNext4Routing()), (std::vector<std::string>{"N_1", "N_2"}));
  EXPECT_EQ(idsOf(tentative->getPrev4Routing()), (std::vector<std::string>{"R_1", "R_2"}));
  EXPECT_TRUE(pieces[1]->getPrev4Routing()->empty()) << "the neighbours' pieces do not learn of it";

  // Q's whole 10 stands for all 200 of N, since only the share counts and not the absolute
  // quantity; hence all three pieces.
  const Op nextOnly = HandSplitOperation::make("Q", 10);
  nextOnly->setNext4Routing(n.get());
  const Op child = nextOnly->tentativeChild("Q_0", 10);
  child->setNeighbors();
  EXPECT_EQ(idsOf(child->getNext4Routing()), (std::vector<std::string>{"N_0", "N_1", "N_2"}));
  EXPECT_FALSE(child->getPrev4Routing()) << "the parent has no predecessor list";

  testsupport::LogCapture log;
  // P is a parent and not a piece, so the call logs an error and leaves its list naming N itself,
  // not N's pieces.
  p->setNeighbors();
  EXPECT_EQ(idsOf(p->getNext4Routing()), std::vector<std::string>{"N"});
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "工序:P设置前后工序关系错误，需要子工序，但是当前为父工序!"));
}

// Readiness of B after A, with A split into pieces placed by hand.
class ReadinessTest : public testing::Test {
 protected:
  ReadinessTest() {
    resource->resourceId = "M1";
    b->setPrev4Routing(a.get());
    a->setNext4Routing(b.get());
  }

  // Every piece gets the same hour, 8 to 9, on the same resource. The tests ask only whether a
  // piece is placed, not whether placements fit beside each other.
  void place(const Op& piece) {
    auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(piece.get());
    aps::ProcessSchedule* process = schedule->processSchedule(boost::posix_time::hours(1));
    process->setTimeBlock(aps::Schedule::Block(at(8), at(9), 1));
    process->assign2Resource(resource.get());
    piece->setSchedule(schedule);
  }

  boost::shared_ptr<aps::Resource> resource = boost::make_shared<aps::Resource>(false);
  const Op a = HandSplitOperation::make("A", 10);
  const Op b = HandSplitOperation::make("B", 10);
};

TEST_F(ReadinessTest, AnOperationWaitsUntilEveryPieceOfItsPredecessorIsPlaced) {
  // Without a predecessor list there is nothing to wait for.
  EXPECT_TRUE(a->isPrevAssigned({})) << "no predecessor list";
  EXPECT_TRUE(a->needSchedule());
  EXPECT_FALSE(b->isPrevAssigned({}));
  EXPECT_FALSE(b->needSchedule());
  // The argument names operations to be taken as placed, so B is ready although A has neither
  // pieces nor a schedule.
  EXPECT_TRUE(b->isPrevAssigned({a.get()})) << "counted as placed by the caller";

  // 6 of A's 10 are split off and placed. The remaining 4 belong to no piece yet, and that alone
  // keeps B waiting.
  const Op first = a->addChild("A_0", 6);
  place(first);
  EXPECT_FALSE(b->isPrevAssigned({})) << "4 of A left to place";
  // Now A is fully split, 6 + 4 = 10, but one piece has no schedule. Both conditions must hold:
  // nothing left over and every piece placed.
  const Op second = a->addChild("A_1", 4);
  EXPECT_FALSE(b->isPrevAssigned({})) << "A_1 not placed";
  place(second);
  EXPECT_TRUE(b->isPrevAssigned({}));
  EXPECT_TRUE(b->needSchedule());

  const Op c = HandSplitOperation::make("C", 10);
  // A stays fully placed, so the change in the next check is due to C alone.
  b->setPrev4Routing(c.get());
  EXPECT_FALSE(b->needSchedule()) << "every predecessor counts";
  // The feedback status settles C without any piece or placement.
  c->setStatus(aps::Operation::StatusEnum::feedback);
  EXPECT_TRUE(b->needSchedule());

  // This uses up all 10 of B, so there is nothing left to schedule even though both predecessors
  // are settled.
  b->addChild("B_0", 10);
  EXPECT_FALSE(b->needSchedule()) << "fully split: nothing left, whatever the predecessors";
}

TEST_F(ReadinessTest, APieceReadsItsPredecessorPiecesLinkedByShare) {
  const Op a0 = a->addChild("A_0", 5);
  const Op a1 = a->addChild("A_1", 5);
  for (const Op& piece : {a0, a1}) {
    piece->setPrev4Routings(emptyList());
    piece->setNext4Routings(emptyList());
  }
  // B_0 is 0..5 of 10, which maps to 0..5 of A. A_1 starts exactly at 5 and is not linked.
  const Op b0 = b->tentativeChild("B_0", 5);
  b0->setNeighbors();
  EXPECT_EQ(idsOf(b0->getPrev4Routing()), std::vector<std::string>{"A_0"});
  EXPECT_TRUE(b0->needSchedule()) << "B has 10 left";

  // A piece counts as placed until it and its root are complete.
  EXPECT_TRUE(b0->isPrevAssigned({}));
  a0->setStatus(aps::Operation::StatusEnum::complete);
  a->setStatus(aps::Operation::StatusEnum::complete);
  EXPECT_FALSE(b0->isPrevAssigned({}));
  // Placing A_0 is enough. A_1 is still unplaced, but B_0 is not linked to it and so does not wait
  // for it.
  place(a0);
  EXPECT_TRUE(b0->isPrevAssigned({}));
}

TEST(RoutingConnection, AnSseeMainCandidateDecidesTheConnection) {
  const Op op = HandSplitOperation::make("OP1");
  // A null type means the candidate has no connection type of its own. The record and the resource
  // get the same id, so they belong together.
  auto candidate = [](const char* id, const boost::shared_ptr<aps::IOperation::ConnTypeEnum::Type>& type) {
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    impl->resourceId = id;
    impl->connType = type;
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = id;
    return boost::make_shared<aps::CandidateResource>(impl, resource);
  };
  typedef aps::IOperation::ConnTypeEnum Conn;
  auto conn = [](Conn::Type t) { return boost::make_shared<Conn::Type>(t); };

  // No candidates have been set yet, so the operation's own type, ES, is returned.
  EXPECT_EQ(OperationWrapper::getMainCandidateResConn(op.get()), Conn::ES) << "the record's";
  // SS on M1 does not replace ES, and M2, which has no type, is passed over.
  op->setCandidateResource({candidate("M1", conn(Conn::SS)), candidate("M2", nullptr)});
  EXPECT_EQ(OperationWrapper::getMainCandidateResConn(op.get()), Conn::ES) << "only SSEE on a candidate counts";
  const auto sseeTool = candidate("T1", conn(Conn::SSEE));
  // The type is changed on the candidate after it is made; a new resource starts as a main
  // resource, and the SSEE would otherwise count.
  sseeTool->setResourceType(aps::ResourceTypeEnum::toolResource);
  op->setCandidateResource({candidate("M1", conn(Conn::SS)), sseeTool});
  EXPECT_EQ(OperationWrapper::getMainCandidateResConn(op.get()), Conn::ES) << "tools play no part";
  // The SSEE candidate stands second, behind one without a type, so the search does not stop at
  // the first main candidate.
  op->setCandidateResource({candidate("M1", nullptr), candidate("M2", conn(Conn::SSEE))});
  EXPECT_EQ(OperationWrapper::getMainCandidateResConn(op.get()), Conn::SSEE);
}

}  // namespace
