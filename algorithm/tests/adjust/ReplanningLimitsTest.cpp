// The resource limits of re-planning and the erasure of operations from
// their resources, on a planned plant.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "adjust/AdjustPlant.h"
#include "algorithm/localOptimizer/MainResourcesLimit.h"
#include "algorithm/localOptimizer/ResourcesLimit.h"
#include "algorithm/module/PlanErasure.h"
#include "kernel/obj/OperationSchedule.h"
#include "testsupport/LogCapture.h"

namespace algorithm_test {
namespace {

// "resource ids" of the candidates of an operation, in list order.
std::string limitCandidateText(aps::Operation& operation) {
  // An operation whose candidate list is empty gives an empty text, which the tests use to
  // recognise a list narrowed down to nothing.
  std::string text;
  for (const auto& candidate : operation.getCandidateResource()) {
    text += (text.empty() ? "" : " ") + candidate->resource()->resourceId;
  }
  return text;
}

// A-C on M1 (may also run on M2 and M3), X on M2 (M2 only); M3 stays empty.
class ReplanningLimits : public AdjustPlant {
 protected:
  void SetUp() override {
    AdjustPlant::SetUp();
    for (const char* id : {"M1", "M2", "M3"}) resource(id, twoDays());
    // The context is a member because the tests keep raw pointers to its operations. One-hour
    // operations without rests put A, B and C on M1 at 08:00, 09:00 and 10:00, and X on M2.
    plan(context, {{"A", {"M1", "M2", "M3"}}, {"B", {"M1", "M2", "M3"}}, {"C", {"M1", "M2", "M3"}}, {"X", {"M2"}}});
  }
  aps::ApsContext context;
};

TEST_F(ReplanningLimits, APinnedResourceKeepsItsWorkWhileTheLimitLives) {
  aps::Operation& b = *find(context, "B_0");
  aps::Operation& x = *find(context, "X_0");
  // C_0 stands on M1 but may no longer run there.
  aps::Operation& c = *find(context, "C_0");
  std::vector<boost::shared_ptr<aps::CandidateResource>> elsewhere;
  for (const auto& candidate : c.getCandidateResource()) {
    // Dropping M1 from the candidates leaves C_0 placed on a resource it may no longer use, which
    // is the case where pinning finds no match.
    if (candidate->resource()->resourceId != "M1") elsewhere.push_back(candidate);
  }
  c.setCandidateResource(elsewhere);
  testsupport::LogCapture log;
  {
    // The limit acts through its lifetime: it narrows the lists on construction and restores them
    // at the end of this block. It needs a name, since an unnamed temporary would end within its
    // own statement.
    const algorithm::MainResourcesLimit pinned(resourceOf(context, "M1"));
    EXPECT_EQ("M1", limitCandidateText(b));
    EXPECT_EQ("M2 M3", limitCandidateText(c)) << "kept, not emptied";
    EXPECT_EQ("M2", limitCandidateText(x)) << "not on M1: untouched";
    ASSERT_TRUE(b.getOrignalSchedule());
    // Different pointers with equal begins show that the checkpoint is a separate object holding
    // the same placement, so moving the operation does not overwrite it.
    EXPECT_NE(b.getSchedule(), b.getOrignalSchedule()) << "a copy is the checkpoint";
    EXPECT_EQ(b.getSchedule()->beginTime(), b.getOrignalSchedule()->beginTime());
    // A resource without operations is a valid argument. The single warning expected at the end
    // shows that this limit adds none.
    const algorithm::MainResourcesLimit empty(resourceOf(context, "M3"));
  }
  EXPECT_EQ("M1 M2 M3", limitCandidateText(b));
  EXPECT_TRUE(b.getOrignalSchedule()) << "the checkpoint stays";
  std::vector<std::string> warnings;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::WARN_LOG_LEVEL) warnings.push_back(record.message);
  }
  EXPECT_EQ(std::vector<std::string>{"operation:C_0 has no valid combination on resource:M1, candidates kept!"},
            warnings);
}

TEST_F(ReplanningLimits, RecordedResourcesNarrowTheListUntilTheLimitEnds) {
  struct Row {
    const char* operation;
    // An empty set and missing information are different cases: the first still leads to a saved
    // checkpoint, the second does not.
    std::set<std::string> recorded;  // nothing recorded: no information at all
    bool hasInformation;
    const char* narrowed;
    bool warned;
  };
  // A_0 is narrowed to the recorded M3 although it stands on M1. B_0 has an empty record and keeps
  // its full list. X_0 was recorded on M1, which is not among its candidates, so its list becomes
  // empty and a warning follows.
  const Row rows[] = {
      {"A_0", {"M3"}, true, "M3", false},
      {"B_0", {}, true, "M1 M2 M3", false},
      {"C_0", {}, false, "M1 M2 M3", false},
      {"X_0", {"M1"}, true, "", true},
  };
  std::vector<aps::Operation*> operations;
  for (const Row& row : rows) {
    aps::Operation* operation = find(context, row.operation);
    boost::shared_ptr<aps::IOperation::LastScheduleInfo> last;
    if (row.hasInformation) {
      last = boost::make_shared<aps::IOperation::LastScheduleInfo>();
      last->resourceIds = row.recorded;
    }
    // For C_0 the pointer is still null here, which is how an operation without any information is
    // represented.
    operation->setLastScheduledInfo(last);
    operations.push_back(operation);
  }
  testsupport::LogCapture log;
  {
    const algorithm::ResourcesLimit limit(operations);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.operation);
      aps::Operation& operation = *find(context, row.operation);
      EXPECT_EQ(row.narrowed, limitCandidateText(operation));
      const bool saved = static_cast<bool>(operation.getOrignalSchedule());
      // By this rule A_0 and B_0 have a checkpoint, while C_0 (no information) and X_0 (no
      // candidate left) have none.
      EXPECT_EQ(row.hasInformation && !row.warned, saved);
    }
  }
  std::vector<std::string> warnings;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::WARN_LOG_LEVEL) warnings.push_back(record.message);
  }
  EXPECT_EQ(std::vector<std::string>{"ERROR operation:X_0 does not have candidateResource:!"}, warnings);
  EXPECT_EQ("M1 M2 M3", limitCandidateText(*find(context, "A_0"))) << "lists are given back";
  EXPECT_EQ("M2", limitCandidateText(*find(context, "X_0")));
}

TEST_F(ReplanningLimits, ErasureTakesWorkOffButLeavesLockedWorkUnlessTheMoveNamesIt) {
  aps::Operation* a = find(context, "A_0");
  aps::Operation* b = find(context, "B_0");
  b->setStatus(aps::Operation::StatusEnum::locked);
  algorithm::eraseFromResources({a, b});
  EXPECT_FALSE(a->getSchedule());
  // B_0 is locked and not named as movable, so it stays even though it was in the list to erase.
  // C_0 keeps 10:00: erasing leaves gaps and does not pull later work forward.
  EXPECT_EQ("B_0 09:00 C_0 10:00", onResource(context, "M1"));
  // The second argument lists the operations that may be taken off despite their lock, so the same
  // request now removes B_0.
  algorithm::eraseFromResources({b}, {b});
  EXPECT_FALSE(b->getSchedule());
  EXPECT_EQ("C_0 10:00", onResource(context, "M1"));
}

}  // namespace
}  // namespace algorithm_test
