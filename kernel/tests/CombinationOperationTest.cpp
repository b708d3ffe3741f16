// Combination runs: the operations they make stand as their group members,
// and a run's result is reported on behalf of each operation it makes, a
// piece of the run as the same share of that operation.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/FailedReason.h"

namespace {

using fakes::HandSplitOperation;
using kernel::CombinationOperation;

TEST(CombinationOperation, TheOperationsMadeTogetherAreItsGroupMembers) {
  const auto a = HandSplitOperation::make("A");
  const auto b = HandSplitOperation::make("B");
  HandSplitOperation notShared("C");
  CombinationOperation run;
  EXPECT_TRUE(run.getGroupMembers().empty());
  run.setOperations({a.get(), b.get(), &notShared});
  EXPECT_EQ(run.getOperations(), (std::vector<aps::Operation*>{a.get(), b.get(), &notShared}));
  EXPECT_EQ(run.getGroupMembers(), (std::vector<boost::shared_ptr<aps::Operation>>{a, b}))
      << "an operation nobody shares cannot be handed out";
  const std::vector<aps::Operation::GroupMember> withCandidates = run.getGroupMembersWithCandidates();
  ASSERT_EQ(2u, withCandidates.size()) << "the same members, without candidates of their own";
  EXPECT_EQ(b, withCandidates[1].operation);
  EXPECT_FALSE(withCandidates[1].candidateResources);
  run.setOperations(run.getOperations());
  EXPECT_EQ(run.getOperations().size(), 3u);
}

TEST(CombinationOperation, ARootReportsItsOwnRecordUnchanged) {
  auto run = boost::make_shared<CombinationOperation>();
  run->setQuantity(60);
  const auto root = HandSplitOperation::make("RUN", 60);
  const auto parent = HandSplitOperation::make("P", 100);
  const Json::Value record = run->dumpCombination("", root, parent);
  EXPECT_EQ(record, root->dump(true, parent.get())[0]);
  EXPECT_FALSE(record.isMember("parentId"));
}

TEST(CombinationOperation, APieceReportsItsShareOfTheParent) {
  auto run = boost::make_shared<CombinationOperation>();
  run->setQuantity(60);
  const auto root = HandSplitOperation::make("RUN", 60);
  root->addChild("RUN_0", 20);
  const auto piece = root->addChild("RUN_1", 30);
  const auto parent = HandSplitOperation::make("P", 100);

  const Json::Value record = run->dumpCombination("ignored", piece, parent);
  EXPECT_DOUBLE_EQ(record["quantity"].asDouble(), 50.0);
  EXPECT_EQ(record["parentId"].asString(), "P") << "not the piece's own parent";
  EXPECT_EQ(record["index"].asUInt64(), 1u);
  EXPECT_TRUE(record["index"].isIntegral());
}

// An operation the run was to make, with nothing of the run placed: it is
// reported with the run's reasons, or with the ones it holds itself when
// nothing tried to place the run.
TEST(CombinationOperation, AnOperationLeftUnplacedCarriesTheRunsReasonsOrElseItsOwn) {
  const Json::Value onF = aps::makeFailedReason(aps::FailedReasonType::TIME_NOT_FOUND, {"F"});
  const Json::Value waits = aps::makeFailedReason(aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED, {});
  struct Case {
    const char* name;
    Json::Value run;
    Json::Value own;
    Json::Value written;
  };
  const auto list = [](const Json::Value& reason) {
    Json::Value reasons(Json::arrayValue);
    reasons.append(reason);
    return reasons;
  };
  const std::vector<Case> cases = {
      {"the run was tried", list(onF), list(waits), list(onF)},
      {"the run was tried, the operation never", list(onF), Json::Value(), list(onF)},
      {"the run was never tried", Json::Value(), list(waits), list(waits)},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    auto run = boost::make_shared<CombinationOperation>();
    run->setQuantity(10);
    if (!each.run.isNull()) run->setFailedReason(each.run);
    const auto made = HandSplitOperation::make("M", 10);
    if (!each.own.isNull()) made->setFailedReason(each.own);
    EXPECT_EQ(each.written, run->dumpCombination("", made, made)["failedReason"]);
  }
}

}  // namespace
