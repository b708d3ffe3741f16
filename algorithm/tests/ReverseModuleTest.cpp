// "reverseModule": the rule solver at unlimited capacity, resources finite
// again on every way out, and the summary of each whole operation's split
// parts.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/ReverseModule.h"
#include "fakes/HandSplitOperation.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/ObjectPool.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::ReverseModule;
using fakes::HandSplitOperation;
using testsupport::at;
using testsupport::onDay;

// The three results are told apart: no summary gives "none", a summary whose times were never set
// prints "not-a-date-time / not-a-date-time", and a filled one prints both times. The tests rely
// on the difference between the first two.
std::string summaryOf(const aps::Operation& operation) {
  const auto& summary = operation.getLastScheduledInfo();
  if (!summary) return "none";
  return boost::posix_time::to_simple_string(summary->processStart) + " / " +
         boost::posix_time::to_simple_string(summary->processEnd);
}

class ReverseRun : public SolverPlant {
 protected:
  static boost::shared_ptr<ReverseModule> reverse(const std::string& settings) {
    return module<ReverseModule>("reverseModule", settings);
  }

  static void run(ReverseModule& module, aps::ApsContext& context) {
    // What the module prints is captured and dropped to keep the test log short. googletest allows
    // one stdout capture at a time, so the capture has to end on the throwing path too, or the
    // next run() would abort.
    testing::internal::CaptureStdout();
    try {
      module.processSpec(&context);
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
  }

  // A part of `whole` whose process piece is placed on `on` over [begin, end).
  static boost::shared_ptr<HandSplitOperation> part(const boost::shared_ptr<HandSplitOperation>& whole,
                                                    const std::string& id, const boost::shared_ptr<aps::Resource>& on,
                                                    boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    const boost::shared_ptr<HandSplitOperation> piece = whole->addChild(id, 1);
    // The record names the resource by id while the candidate also takes the resource object, so
    // both come from the same `on` and cannot disagree.
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = on->resourceId;
    const auto candidate = boost::make_shared<aps::CandidateResource>(record, on);
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        *piece, candidate, std::vector<boost::shared_ptr<aps::CandidateResource>>());
    schedule->setOperation(piece.get());
    schedule->processSchedule(end - begin);
    // The process piece has to be created by processSchedule before it can be looked up and given
    // its block. Length and block both come from begin and end: 12:00 to 13:00 gives a piece of
    // one hour with a block of one hour.
    schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setTimeBlock(aps::Resource::Block(begin, end, 1));
    piece->setSchedule(schedule);
    return piece;
  }
};

TEST_F(ReverseRun, EachWholeOperationGetsTheEarliestBeginAndTheEarliestEndOfItsParts) {
  aps::ApsContext context;
  const auto m1 = makeResource("M1", {{at(0), at(23)}});
  context.resources.push_back(m1);

  const auto two = HandSplitOperation::make("TWO", 2);
  // The later part is added first. Taking the first part would give 12:00 / 13:00, and taking the
  // latest end would give 13:00; the expected summary is min(12:00, 8:00) = 8:00 and min(13:00,
  // 10:00) = 10:00.
  part(two, "TWO_0", m1, at(12), at(13));
  part(two, "TWO_1", m1, at(8), at(10));
  const auto one = HandSplitOperation::make("ONE", 1);
  const auto only = part(one, "ONE_0", m1, at(9), at(11, 30));
  const auto none = HandSplitOperation::make("NONE", 1);
  const auto gap = HandSplitOperation::make("GAP", 2);
  // This part never gets a schedule, so the summary of GAP has to come from GAP_1 alone.
  gap->addChild("GAP_0", 1);
  part(gap, "GAP_1", m1, at(14), at(15));
  for (const auto& operation : {two, one, none, gap}) context.operations.push_back(operation);
  // The part is listed beside the whole operations, so the module meets it directly and the test
  // can show that it is passed over.
  context.operations.push_back(only);
  // The combination operation is not in context.operations; it can be reached only through this
  // record. It has no parts, so its summary exists but holds no times.
  const auto record = boost::make_shared<kernel::CombinationInfo>();
  record->combinationOperation = boost::make_shared<kernel::CombinationOperation>();
  context.combinationInfos.push_back(record);

  run(*reverse("{\"schedulingParameter\": " + std::string(kSolverParameter) + "}"), context);
  EXPECT_EQ("2021-Mar-04 08:00:00 / 2021-Mar-04 10:00:00", summaryOf(*two));
  EXPECT_EQ("2021-Mar-04 09:00:00 / 2021-Mar-04 11:30:00", summaryOf(*one));
  EXPECT_EQ("not-a-date-time / not-a-date-time", summaryOf(*none));
  EXPECT_EQ("2021-Mar-04 14:00:00 / 2021-Mar-04 15:00:00", summaryOf(*gap)) << "a part without a schedule is left out";
  EXPECT_EQ("none", summaryOf(*only)) << "a part gets no summary";
  EXPECT_EQ("not-a-date-time / not-a-date-time", summaryOf(*record->combinationOperation));
  EXPECT_FALSE(m1->isInfinity());
}

TEST_F(ReverseRun, PlacesAtUnlimitedCapacityAndGivesTheCapacityBack) {
  // M1 is open for just two hours and each operation needs two. Within calendar and capacity, A
  // and B could not both fit on it; here both are expected at 00:00, overlapping and outside the
  // open hours.
  resource("M1", {{at(8), at(10)}});
  resource("M2", {{at(8), at(10)}});
  aps::ApsContext context;
  load(context, {op("A", on({"M1"}, "02:00:00")), op("B", on({"M1"}, "02:00:00"))}, {"A", "B"});
  // The scheduling parameter is spliced in as ready JSON text, so kSolverParameter must itself be
  // a complete JSON value.
  run(*reverse("{\"schedulingParameter\": " + std::string(kSolverParameter) + "}"), context);
  EXPECT_EQ("M1 2021-Mar-04 00:00:00-02:00:00", placement(*find(context, "A"))) << "the calendar does not bind";
  EXPECT_EQ("M1 2021-Mar-04 00:00:00-02:00:00", placement(*find(context, "B"))) << "nor does the capacity";
  EXPECT_EQ("2021-Mar-04 00:00:00 / 2021-Mar-04 02:00:00", summaryOf(*find(context, "A")));
  for (const auto& resource : context.resources) EXPECT_FALSE(resource->isInfinity()) << resource->resourceId;
}

TEST_F(ReverseRun, AFailingInnerRunStillLeavesEveryResourceFinite) {
  resource("M1", {{at(8), at(10)}});
  resource("M2", {{at(8), at(10)}});
  aps::ApsContext context;
  load(context, {op("A", on({"M1"}))}, {"A"});
  // Empty settings lack the schedulingParameter that the other tests pass, and the run ends in an
  // exception. run() closes its capture and rethrows, so thrownBy still sees the type.
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { run(*reverse("{}"), context); });
  EXPECT_EQ("std::runtime_error", thrown.type);
  // Without this check an empty resource list would let the loop below pass without testing
  // anything.
  ASSERT_EQ(2u, context.resources.size());
  for (const auto& resource : context.resources) EXPECT_FALSE(resource->isInfinity()) << resource->resourceId;
}

}  // namespace
}  // namespace algorithm_test
