// Operations on a linked line placed as one group, and the pre-processor
// that builds one group per choice of combinations along the line.
#include <gtest/gtest.h>

#include <limits>
#include <list>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "HandPlan.h"
#include "algorithm/obj/OperationGroupV2.h"
#include "algorithm/strategy/preProcess/PreProcessForSSEE.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/CandidateResources.h"

namespace algorithm_test {
namespace {

using algorithm::OperationGroupV2;
using boost::posix_time::minutes;
using boost::posix_time::time_duration;
using fakes::HandSplitOperation;

// Two routed operations A -> B of one plan unit, and resources M1, M2, M3.
class LinkedLine : public testing::Test {
 protected:
  LinkedLine() {
    unit = plan.unit(plan.order("W1"), "U1");
    a = routed("A");
    b = routed("B");
    a->setNext4Routing(b.get());
    b->setPrev4Routing(a.get());
    for (const char* id : {"M1", "M2", "M3"}) {
      resources.push_back(boost::make_shared<aps::Resource>(false));
      resources.back()->resourceId = id;
    }
  }

  boost::shared_ptr<HandSplitOperation> routed(const std::string& id) {
    const auto made = plan.operation(unit, id, 10);
    made->setPrev4Routings(boost::make_shared<std::vector<aps::Operation*>>());
    made->setNext4Routings(boost::make_shared<std::vector<aps::Operation*>>());
    return made;
  }

  // A main candidate on resource `index` whose record may name a line.
  boost::shared_ptr<aps::CandidateResource> on(std::size_t index, const char* connId = nullptr,
                                               aps::IOperation::ConnTypeEnum::Type type =
                                                   aps::IOperation::ConnTypeEnum::SSEE) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(aps::ResourceTypeEnum::mainResource);
    if (connId) {
      record->connId = boost::make_shared<std::string>(connId);
      record->connType = boost::make_shared<aps::IOperation::ConnTypeEnum::Type>(type);
    }
    return fakes::candidateOn(resources[index], record);
  }

  boost::shared_ptr<aps::CandidateResources> combination(const boost::shared_ptr<aps::CandidateResource>& main) {
    return boost::make_shared<aps::CandidateResources>(main, std::vector<boost::shared_ptr<aps::CandidateResource>>());
  }

  // A piece of `parent` with an (empty) predecessor list of its own.
  OperationGroupV2::OperationWithCandidateResources piece(const boost::shared_ptr<HandSplitOperation>& parent,
                                                          const std::string& id, std::size_t resource) {
    const auto child = parent->tentativeChild(id, 5);
    child->setPlanUnit(unit);
    child->setPrev4Routings(boost::make_shared<std::vector<aps::Operation*>>());
    return {child, combination(on(resource))};
  }

  HandPlan plan;
  boost::shared_ptr<aps::PlanUnit> unit;
  boost::shared_ptr<HandSplitOperation> a, b;
  std::vector<boost::shared_ptr<aps::Resource>> resources;
};

TEST_F(LinkedLine, GroupChainsItsMembersByRoutingWhateverTheInputOrder) {
  const auto pa = piece(a, "a", 0), pb = piece(b, "b", 1);
  const OperationGroupV2 group({pb, pa});
  EXPECT_EQ("Group+a+b", group.getId());
  ASSERT_EQ(2u, group.getGroupCount());
  EXPECT_EQ(pa.operation, group.getMembers().front().operation);
  EXPECT_EQ(2u, group.getGroupMembers().size()) << "the kernel sees the members without a cast";
  EXPECT_EQ(pb.candidateResources, group.getCandidateResources(b.get()));
  EXPECT_EQ(aps::Operation::StatusEnum::complete, group.getStatus());
  EXPECT_EQ(1u, group.getMainCandidateResources().size());
  EXPECT_EQ(1u, group.getToolCandidateResources().size()) << "a later member's main candidate is a tool of the group";

  // Unrelated members: the last one alone.
  const auto c = routed("C");
  const OperationGroupV2 unrelated({piece(a, "a2", 0), piece(c, "c", 2)});
  EXPECT_EQ("Group+c", unrelated.getId());
  EXPECT_FALSE(group.getCandidateResources(c.get())) << "no piece of C in the first group";
}

TEST_F(LinkedLine, SharedResourceCountsOneMoreBatchOnTheGroupsOwnRecord) {
  const auto pa = piece(a, "a", 0), pb = piece(b, "b", 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const OperationGroupV2 group({pa, pb});
    ASSERT_EQ(1u, group.getAllCandidateResources().size());
    EXPECT_EQ(2, group.getAllCandidateResources().front()->getImpl()->processDuration.unitBatchSize);
  }
  EXPECT_EQ(1, pa.candidateResources->mainResource->getImpl()->processDuration.unitBatchSize)
      << "members' durations unchanged by repeated groupings";
  EXPECT_EQ(1, pb.candidateResources->mainResource->getImpl()->processDuration.unitBatchSize);
}

// Part of B placed before: the group stands for the larger member, and
// each parent's record tells its own member's quantity.
TEST_F(LinkedLine, EachParentsRecordTellsItsOwnMembersQuantity) {
  const auto pa = piece(a, "a", 0);
  const OperationGroupV2::OperationWithCandidateResources pb{b->tentativeChild("b", 3), combination(on(1))};
  pb.operation->setPlanUnit(unit);
  pb.operation->setPrev4Routings(boost::make_shared<std::vector<aps::Operation*>>());
  const OperationGroupV2 group({pa, pb});
  EXPECT_EQ(5.0, group.getQuantity());
  EXPECT_EQ(5.0, group.dump(false, a.get())[0]["quantity"].asDouble());
  EXPECT_EQ(3.0, group.dump(false, b.get())[0]["quantity"].asDouble());
}

// Part of A ran apart, on the plan's machine, 10:00-12:00; the line
// takes another part of A with all that is left of B. B runs end to end
// with A, so the line may not end before the part of A that ran apart.
// Backwards the mirror: a part of B placed apart, 08:00-09:00, keeps A's
// share on the line from ending after B's part begins (B follows A end to
// start off the line).
TEST_F(LinkedLine, EachMemberWaitsForTheWorkOfItsOwnRoutingPlacedApart) {
  const boost::posix_time::ptime day(boost::gregorian::date(2026, 1, 5));
  using boost::posix_time::hours;
  plan.placedPiece(a, "a0", 5, day + hours(10), day + hours(12))->setPlanUnit(unit);
  const OperationGroupV2::OperationWithCandidateResources pb{b->tentativeChild("b", 10), combination(on(1, "L"))};
  pb.operation->setPlanUnit(unit);
  const auto group = boost::make_shared<OperationGroupV2>(
      std::list<OperationGroupV2::OperationWithCandidateResources>{piece(a, "a1", 0), pb});
  auto placement = aps::TBQ_SharedNew<aps::OperationSchedule>(group.get(), group->getGroupCandidateResources());
  aps::ProcessSchedule* process = placement->processSchedule(hours(1));
  group->setSchedule(placement);
  placement->updateForwardProperties();
  EXPECT_EQ(day + hours(10), process->getEarlistBeginTime());
  EXPECT_EQ(day + hours(12), process->getEarlistEndTime());

  plan.placedPiece(b, "b0", 5, day + hours(8), day + hours(9))->setPlanUnit(unit);
  const OperationGroupV2::OperationWithCandidateResources pa{a->tentativeChild("a2", 10), combination(on(0, "L"))};
  pa.operation->setPlanUnit(unit);
  const auto backwards = boost::make_shared<OperationGroupV2>(
      std::list<OperationGroupV2::OperationWithCandidateResources>{pa, piece(b, "b1", 1)});
  auto reverse = aps::TBQ_SharedNew<aps::OperationSchedule>(backwards.get(), backwards->getGroupCandidateResources());
  aps::ProcessSchedule* reversed = reverse->processSchedule(hours(1));
  backwards->setSchedule(reverse);  // the placement being tried, handed to the members
  reverse->updateBackwardProperties();
  EXPECT_EQ(day + hours(8), reversed->getLatestEndTime());
}

TEST_F(LinkedLine, GapFoldKeepsInfinityAndNotADateTime) {
  const time_duration inf(boost::posix_time::pos_infin), nadt(boost::posix_time::not_a_date_time);
  const time_duration negInf(boost::posix_time::neg_infin);
  time_duration r = OperationGroupV2::foldGap(time_duration(0, 0, 0), inf);
  r = OperationGroupV2::foldGap(r, minutes(5));
  EXPECT_TRUE(r.is_pos_infinity()) << "+inf then finite stays +inf";
  EXPECT_TRUE(OperationGroupV2::foldGap(r, nadt).is_not_a_date_time());
  EXPECT_EQ(minutes(7), OperationGroupV2::foldGap(minutes(7), minutes(5)));
  EXPECT_EQ(minutes(5), OperationGroupV2::foldGap(nadt, minutes(5)));
  EXPECT_EQ(minutes(7), OperationGroupV2::foldGap(minutes(7), negInf));
  EXPECT_TRUE(OperationGroupV2::foldGap(nadt, negInf).is_neg_infinity());
}

TEST_F(LinkedLine, NoHeadIsAnInternalError) {
  // Both pieces have a predecessor inside the group.
  a->setPrev4Routing(b.get());
  b->setNext4Routing(a.get());
  EXPECT_DEATH(OperationGroupV2({piece(a, "a", 0), piece(b, "b", 1)}), "head != nullptr");
}

// forcingSSEE, forwards, asked about A on M1.
class SseeGrouping : public LinkedLine {
 protected:
  // Material moves between any two of the resources in an hour.
  SseeGrouping() {
    for (const auto& from : resources) {
      for (const auto& to : resources) {
        routes.emplace_back();
        routes.back().prevResourceId = from->resourceId;
        routes.back().nextResourceId = to->resourceId;
        routes.back().dur = boost::posix_time::hours(1);
      }
    }
    std::vector<aps::TransportationDuration*> rows;
    for (auto& route : routes) rows.push_back(&route);
    aps::TransportationDurMgr::instance().updateTransportations(rows);
  }
  ~SseeGrouping() override { aps::TransportationDurMgr::instance().updateTransportations({}); }

  aps::PreProcessForSchedule::Result ask(const boost::shared_ptr<aps::CandidateResource>& main) {
    algorithm::PreProcessForSSEE ssee;
    ssee.init(&plan.context);
    aps::PreProcessForSchedule::Parameter parameter;
    parameter.operation = a.get();
    parameter.candidateResources = combination(main);
    return ssee.process(parameter);
  }

  std::vector<aps::TransportationDuration> routes;
};

TEST_F(SseeGrouping, AnswersByTheLineTheCombinationIsOn) {
  EXPECT_EQ(1u, ask(on(0)).entries.size()) << "no connection id: the operation alone";

  // B can run on the line on M2 or M3.
  a->setCandidateResource({on(0, "L")});
  b->setStatus(aps::Operation::StatusEnum::complete);
  b->setCandidateResource({on(1, "L"), on(2, "L")});
  const auto groups = ask(on(0, "L")).entries;
  ASSERT_EQ(2u, groups.size()) << "one group per passing combination of B";
  for (const auto& entry : groups) {
    EXPECT_EQ(0u, entry.operation->getId().find("Group+A+")) << entry.operation->getId();
    EXPECT_EQ(2u, entry.candidateResources->getAllResources().size());
  }

  const auto none = [&] { return ask(on(0, "L")).entries.size(); };
  b->split(std::numeric_limits<double>::max())->makeTheSplitEffective(true);
  ASSERT_EQ(0.0, b->getLeftQuantity());
  EXPECT_EQ(0u, none()) << "no quantity left on B: no group";
}

TEST_F(SseeGrouping, APredecessorOnTheSameLineTakesTheOperationIntoItsGroup) {
  const auto z = routed("Z");
  z->setCandidateResource({on(2, "L")});
  a->setPrev4Routing(z.get());
  z->setNext4Routing(a.get());
  EXPECT_TRUE(ask(on(0, "L")).entries.empty());
}

}  // namespace
}  // namespace algorithm_test
