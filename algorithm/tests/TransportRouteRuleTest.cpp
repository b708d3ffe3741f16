// How far, in transport time, a candidate may lie from the resources of the
// operation's routing neighbours, and what the rule reports when it is too far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RoutingFake.h"
#include "algorithm/rule/UsabilityRule4TransportRoute.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Resource.h"

namespace {

using boost::posix_time::hours;
using testfakes::listOf;
using testfakes::RoutedOperation;

// The operation under test is always judged for a candidate on M2; a test varies its neighbours,
// their candidates or placements, and the transport times between resources.
class TransportRouteRuleTest : public testing::Test {
 protected:
  TransportRouteRuleTest() {
    // Index and id differ by one: candidates[0] is on M1 and candidates[3] on M4.
    for (const char* id : {"M1", "M2", "M3", "M4"}) {
      auto r = boost::make_shared<aps::Resource>(false);
      r->resourceId = id;
      resources.push_back(r);
      candidates.push_back(boost::make_shared<aps::CandidateResource>(r));
    }
    parameter.operation = &op;
    parameter.candidateResource = candidates[1];  // on M2
    parameter.failedReasons = &reasons;
  }
  // The duration manager is a single instance that outlives the fixture, while the rows belong to
  // the fixture. Handing it an empty list keeps one test's durations out of the next.
  ~TransportRouteRuleTest() override { aps::TransportationDurMgr::instance().updateTransportations({}); }

  // This only collects a row; the rule can see it once install has run.
  void transport(const char* from, const char* to, const boost::posix_time::time_duration& dur) {
    rows.push_back(aps::TransportationDuration());
    rows.back().prevResourceId = from;
    rows.back().nextResourceId = to;
    rows.back().dur = dur;
  }
  void install() {
    // The pointers are taken after the rows are complete, because a push_back may move the
    // vector's elements and leave earlier pointers dangling. Call transport for every row before
    // install.
    std::vector<aps::TransportationDuration*> pointers;
    for (auto& row : rows) pointers.push_back(&row);
    aps::TransportationDurMgr::instance().updateTransportations(pointers);
  }
  // Gives the neighbour a schedule on the candidate with this index, which turns it from unplaced
  // to placed for the rule.
  void place(RoutedOperation& on, int candidate) {
    on.schedule = boost::make_shared<aps::OperationSchedule>(
        &on, boost::make_shared<aps::CandidateResources>(candidates[candidate], std::vector<boost::shared_ptr<aps::CandidateResource>>()));
  }

  std::vector<boost::shared_ptr<aps::Resource>> resources;
  std::vector<boost::shared_ptr<aps::CandidateResource>> candidates;
  std::vector<aps::TransportationDuration> rows;
  RoutedOperation op{"O"};
  RoutedOperation prev{"P"};
  RoutedOperation next{"N"};
  Json::Value reasons{Json::arrayValue};
  aps::UsabilityRuleParameter parameter;
  algorithm::UsabilityRule4TransportRoute rule;
};

TEST_F(TransportRouteRuleTest, NoNeighboursOrNoRecordPasses) {
  EXPECT_TRUE(rule.validate(parameter, nullptr));
  op.prevs = listOf({&prev});
  prev.mains = {candidates[0]};
  // No row was added, so this installs an empty table and M1 to M2 has no duration.
  install();
  EXPECT_TRUE(rule.validate(parameter, nullptr)) << "no transport record: zero";
  EXPECT_EQ(0u, reasons.size());
}

TEST_F(TransportRouteRuleTest, PlacedPredecessorAtTheLimitFailsWithOneRecord) {
  op.prevs = listOf({&prev});
  place(prev, 0);
  // For a placed predecessor the test sets the gap on the fake itself and installs no transport
  // row. The limit is exclusive: exactly 99:00:00 is refused, and 98:59:59 passes below.
  prev.gap = hours(99);
  EXPECT_FALSE(rule.validate(parameter, nullptr));
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("TRANSPORT_ROUTE_NOT_MEET", reasons[0]["type"].asString());
  EXPECT_EQ("M2", reasons[0]["resources"][0].asString()) << "the candidate's resource id";
  EXPECT_EQ("prevResource[M1]nextResource[M2]gapDur[99:00:00] more than maxDur[99:00:00]",
            reasons[0]["detail"].asString());
  prev.gap = hours(99) - boost::posix_time::seconds(1);
  EXPECT_TRUE(rule.validate(parameter, nullptr));
  prev.gap = hours(100);
  // The verdict must not depend on the sink, so the run is still refused and the count stays at
  // the one record from the first run.
  parameter.failedReasons = nullptr;
  EXPECT_FALSE(rule.validate(parameter, nullptr));
  EXPECT_EQ(1u, reasons.size()) << "nothing written without a sink";
}

TEST_F(TransportRouteRuleTest, UnplacedPredecessorNeedsOneCloseCandidate) {
  op.prevs = listOf({&prev});
  // M1 and M3 are both over the limit, while M4 gets no row and therefore counts as zero hours
  // away.
  transport("M1", "M2", hours(100));
  transport("M3", "M2", hours(120));
  install();
  prev.mains = {candidates[0], candidates[2], candidates[3]};
  EXPECT_TRUE(rule.validate(parameter, nullptr)) << "the third is close enough";
  EXPECT_EQ(0u, reasons.size()) << "the failed ones leave no record";

  // Without M4 no candidate is close enough, and now each failed one is reported, in the order of
  // mains.
  prev.mains = {candidates[0], candidates[2]};
  EXPECT_FALSE(rule.validate(parameter, nullptr));
  ASSERT_EQ(2u, reasons.size());
  EXPECT_EQ("prevResource[M1]nextResource[M2]gapDur[100:00:00] more than maxDur[99:00:00]",
            reasons[0]["detail"].asString());
  EXPECT_EQ("prevResource[M3]nextResource[M2]gapDur[120:00:00] more than maxDur[99:00:00]",
            reasons[1]["detail"].asString());

  // Starting from an empty array makes the zero below speak for the next run alone.
  reasons = Json::Value(Json::arrayValue);
  prev.mains.clear();
  EXPECT_FALSE(rule.validate(parameter, nullptr)) << "a predecessor with nowhere to go";
  EXPECT_EQ(0u, reasons.size());
}

TEST_F(TransportRouteRuleTest, SuccessorsPlacedOrNot) {
  op.nexts = listOf({&next});
  transport("M2", "M3", hours(100));
  install();
  // This differs from a predecessor, where an empty candidate list is refused.
  EXPECT_TRUE(rule.validate(parameter, nullptr)) << "an unplaced successor without candidates";
  next.mains = {candidates[2]};
  EXPECT_FALSE(rule.validate(parameter, nullptr));
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("prevResource[M2]nextResource[M3]gapDur[100:00:00] more than maxDur[99:00:00]",
            reasons[0]["detail"].asString());
  // M4 has no row from M2, so it is zero hours away, and one close candidate is enough for a
  // successor too.
  next.mains = {candidates[2], candidates[3]};
  EXPECT_TRUE(rule.validate(parameter, nullptr));

  // From here the placement on M3 counts, although mains still holds the close M4. The single
  // record checked below is the one left by the unplaced refusal above.
  place(next, 2);
  EXPECT_FALSE(rule.validate(parameter, nullptr)) << "placed too far away";
  EXPECT_EQ(1u, reasons.size()) << "leaves no record";
}

// An empty predecessor list sends the rule to the parent's list, where the 150 hour gap is
// refused. A null list does not, so the same parent no longer matters in the second run.
TEST_F(TransportRouteRuleTest, SplitPieceWithAnEmptyListUsesItsRoots) {
  auto root = boost::make_shared<RoutedOperation>("ROOT");
  root->prevs = listOf({&prev});
  op.parent = root;
  op.prevs = listOf({});
  place(prev, 0);
  prev.gap = hours(150);
  EXPECT_FALSE(rule.validate(parameter, nullptr));
  op.prevs.reset();
  EXPECT_TRUE(rule.validate(parameter, nullptr)) << "no list at all: nothing to judge";
}

}  // namespace
