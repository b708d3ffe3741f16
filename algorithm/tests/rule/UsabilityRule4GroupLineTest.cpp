// The group-line rule: group keys the operations-group manager does or does
// not know, members shown by their placed pieces, by combined pieces and by
// their main candidates, the working line shared by the members (open for a
// combined operation), and the two INFO texts of a refusal.
#include <list>
#include <string>

#include <gtest/gtest.h>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include "algorithm/rule/UsabilityRule4GroupLine.h"
#include "kernel/manager/OperationsGroupManager.h"
#include "rule/RuleOperation.h"
#include "testsupport/LogCapture.h"

namespace algorithm_test {
namespace {

// The group manager is process-wide and only grows: each test files its
// members under a key of its own.
class UsabilityRule4GroupLineTest : public testing::Test {
 protected:
  void group(const boost::shared_ptr<RuleOperation>& operation,
             const std::list<boost::shared_ptr<RuleOperation>>& members) {
    const std::string key = std::string("groupLine.") + testing::UnitTest::GetInstance()->current_test_info()->name();
    operation->group = boost::make_shared<std::string>(key);
    std::list<boost::shared_ptr<aps::Operation>> filed;
    for (const auto& member : members) {
      member->group = operation->group;
      filed.push_back(member);
    }
    kernel::OperationsGroupManager::instance().setOperations(filed);
  }

  bool ask(const boost::shared_ptr<RuleOperation>& operation, const Candidate& candidate) {
    reasons = Json::Value(Json::arrayValue);
    return rule.validate(Question(operation.get(), candidate, &reasons), nullptr);
  }

  // A piece of `member` placed on `main`.
  boost::shared_ptr<RuleOperation> placedPiece(const boost::shared_ptr<RuleOperation>& member, const Candidate& main) {
    auto piece = RuleOperation::make(member->getId() + "-piece");
    piece->type = aps::Operation::SUB_OPERATION;
    piece->placeOn(main);
    member->pieces.push_back(piece);
    return piece;
  }

  const algorithm::UsabilityRule4GroupLine rule;
  Plant plant;
  Json::Value reasons;
  testsupport::LogCapture log;
};

TEST_F(UsabilityRule4GroupLineTest, OperationsWithoutAKnownGroupPass) {
  auto o = RuleOperation::make("O");
  EXPECT_TRUE(ask(o, plant.on("R", "B"))) << "no group key";
  o->group = boost::make_shared<std::string>("groupLine.neverFiled");
  EXPECT_TRUE(ask(o, plant.on("R", "B"))) << "a key the manager does not hold";
  EXPECT_EQ(0u, reasons.size());
}

TEST_F(UsabilityRule4GroupLineTest, AMemberPlacedOnAnotherLineRefusesWithItsLine) {
  auto o = RuleOperation::make("O");
  auto m = RuleOperation::make("M");
  auto pieceless = RuleOperation::make("S");
  pieceless->type = aps::Operation::SUB_OPERATION;  // pieces are judged through their originals
  placedPiece(m, plant.on("RA", "A"));
  group(o, {pieceless, m});

  EXPECT_TRUE(ask(o, plant.on("R2", "A")));
  EXPECT_EQ(0u, log.records().size()) << log.text();

  EXPECT_FALSE(ask(o, plant.on("R", "B")));
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("LINE_NOT_MEET", reasons[0]["type"].asString());
  EXPECT_EQ("code-R", reasons[0]["resources"][0].asString());
  ASSERT_EQ(1u, log.records().size()) << log.text();
  EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, log.records()[0].level);
  EXPECT_EQ("工序:O 所在产线:[B]与同组工序:M 产线[A]错误不符合同组产线相同产线要求", log.records()[0].message);

  Json::Value unused;
  EXPECT_FALSE(rule.validate(Question(o.get(), plant.on("R", "B"), nullptr), &unused));
  EXPECT_TRUE(unused.isNull());

  // Work the shop floor reported on line B stands there, said nowhere.
  Question reported(o.get(), plant.on("R", "B"), &reasons);
  reported.reported = true;
  reasons = Json::Value(Json::arrayValue);
  EXPECT_TRUE(rule.validate(reported, nullptr));
  EXPECT_EQ(0u, reasons.size());
  EXPECT_EQ(2u, log.records().size()) << "only the two refusals logged: " << log.text();
}

// The loader's word that no resource is on a line spares the walk over the
// members (here, told against the plant, it lets a refusal pass, which
// shows the walk was skipped); filing operations again takes the word back.
TEST_F(UsabilityRule4GroupLineTest, AWordThatNoResourceIsOnALineSparesTheWalkUntilTheGroupsAreFiledAgain) {
  auto o = RuleOperation::make("O");
  auto m = RuleOperation::make("M");
  placedPiece(m, plant.on("RA", "A"));
  group(o, {m});
  kernel::OperationsGroupManager& groups = kernel::OperationsGroupManager::instance();
  EXPECT_TRUE(groups.linesInUse()) << "filed without word on the resources";

  groups.setLinesInUse(false);
  EXPECT_TRUE(ask(o, plant.on("R", "B")));
  EXPECT_EQ(0u, reasons.size());
  EXPECT_EQ(0u, log.records().size()) << log.text();

  group(o, {m});
  EXPECT_TRUE(groups.linesInUse());
  EXPECT_FALSE(ask(o, plant.on("R", "B")));
  EXPECT_EQ(1u, reasons.size());
  EXPECT_EQ(1u, log.records().size()) << log.text();

  groups.setLinesInUse(false);
  groups.clear();
  EXPECT_TRUE(groups.linesInUse()) << "forgetting the groups forgets the word";
}

TEST_F(UsabilityRule4GroupLineTest, AMemberWithoutPlacedPiecesNeedsAMainCandidateOnTheLine) {
  auto o = RuleOperation::make("O");
  auto m = RuleOperation::make("M");
  m->mains = {plant.on("RA", "A"), plant.on("RC", "C")};
  auto unplaced = RuleOperation::make("M-piece");
  m->pieces = {unplaced, nullptr};  // neither shows a line
  group(o, {m});

  EXPECT_TRUE(ask(o, plant.on("R2", "C")));
  EXPECT_FALSE(ask(o, plant.on("R", "B")));
  EXPECT_EQ(1u, reasons.size());
  ASSERT_EQ(1u, log.records().size()) << log.text();
  EXPECT_EQ("工序:O 所在产线:[B]与同组工序:M 没有符合同组产线相同产线要求的资源", log.records()[0].message);
}

TEST_F(UsabilityRule4GroupLineTest, ACombinedOperationLeavesTheLineOpenUntilAMemberShowsOne) {
  auto o = CombinedRuleOperation::make("G");
  // Unplaced, its candidates elsewhere: with the line open it passes and
  // leaves the line open.
  auto first = RuleOperation::make("M1");
  first->mains = {plant.on("RA", "A")};
  first->pieces = {RuleOperation::make("M1-piece")};
  // Placed on C: fixes the line to C (the candidate's own line B is not
  // the working line of a combined operation).
  auto second = RuleOperation::make("M2");
  placedPiece(second, plant.on("RC", "C"));
  // Only on D: refused against the line the second member fixed.
  auto third = RuleOperation::make("M3");
  third->mains = {plant.on("RD", "D")};
  group(o, {first, second, third});

  EXPECT_FALSE(ask(o, plant.on("R", "B")));
  EXPECT_EQ(1u, reasons.size());
  ASSERT_EQ(1u, log.records().size()) << log.text();
  EXPECT_EQ("工序:G 所在产线:[C]与同组工序:M3 没有符合同组产线相同产线要求的资源", log.records()[0].message);

  third->mains.push_back(plant.on("RC2", "C"));
  EXPECT_TRUE(ask(o, plant.on("R", "B")));
}

TEST_F(UsabilityRule4GroupLineTest, ACombinedPieceShowsTheLineItChoseForTheOperation) {
  auto o = RuleOperation::make("O");
  auto m = RuleOperation::make("M");
  auto combined = CombinedRuleOperation::make("Group+M");
  combined->type = aps::Operation::SUB_OPERATION;
  m->pieces = {combined};
  m->mains = {plant.on("RB", "B")};
  group(o, {m});

  EXPECT_TRUE(ask(o, plant.on("R", "B"))) << "a combined piece without a candidate for O shows no line";
  EXPECT_EQ(0u, log.records().size()) << log.text();

  combined->chosen[o.get()] = boost::make_shared<aps::CandidateResources>(plant.on("RA", "A"),
                                                                          std::vector<Candidate>());
  EXPECT_FALSE(ask(o, plant.on("R", "B")));
  ASSERT_EQ(1u, log.records().size()) << log.text();
  EXPECT_EQ("工序:O 所在产线:[B]与同组工序:M 产线[A]错误不符合同组产线相同产线要求", log.records()[0].message);
}

}  // namespace
}  // namespace algorithm_test
