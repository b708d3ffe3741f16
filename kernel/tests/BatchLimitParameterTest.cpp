// What a batch limit rule is handed about a set of schedules: the work-order
// specs of the whole set by key text, each schedule's own specs (its order's,
// then its candidate's on the asking resource) and the block; and what the
// base rule reads from its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlacedPiece.h"
#include "fakes/SpecRules.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::BatchLimitRule;
using fakes::makeSpec;
using testsupport::at;
typedef std::vector<aps::Spec*> Specs;

// Two resources and one work order shared by both operations. Every schedule placed through first
// or second therefore brings the order's red and big, and tests differ in candidates and in what
// they leave out.
class BatchLimitParameterTest : public testing::Test {
 protected:
  BatchLimitParameterTest() {
    asking->resourceId = "ASK";
    other->resourceId = "OTHER";
    // The order holds addresses, and the tests compare pointers rather than values, so a spec of
    // equal content but another address would not match.
    order->spec = {&red, &big};
  }

  // The record keeps raw pointers to the specs, so a test's local specs must outlive the candidate
  // built from them.
  boost::shared_ptr<aps::CandidateResource> candidate(const boost::shared_ptr<aps::Resource>& on, Specs specs) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->specs = std::move(specs);
    return fakes::candidateOn(on, record);
  }

  // Every piece gets the same 08:00 to 09:00 window; only the operation and the candidates, main
  // first and then tools, vary between tests.
  fakes::PlacedPiece placed(aps::Operation* op, boost::shared_ptr<aps::CandidateResource> main,
                            std::vector<boost::shared_ptr<aps::CandidateResource>> tools = {}) {
    return fakes::placePiece<aps::ProcessSchedule>(op, at(8), at(9), std::move(main), std::move(tools));
  }

  boost::shared_ptr<aps::Resource> asking = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<aps::Resource> other = boost::make_shared<aps::Resource>(false);
  aps::Spec red = makeSpec("colour", "red");
  aps::Spec big = makeSpec("size", "9");
  boost::shared_ptr<aps::WorkOrder> order = boost::make_shared<aps::WorkOrder>();
  fakes::OrderedOperation first{"A", order};
  fakes::OrderedOperation second{"B", order};
};

TEST_F(BatchLimitParameterTest, OrderSpecsCountOncePerScheduleCandidateSpecsOnlyForTheirOwn) {
  aps::Spec blue = makeSpec("colour", "blue");
  const auto a = placed(&first, candidate(asking, {&blue}));
  const auto b = placed(&second, candidate(other, {&blue}));
  const BatchLimitRule::Block block;
  // The schedules are passed as raw pointers, so a and b have to stay in scope while p is read.
  const BatchLimitRule::Parameter p = aps::makeBatchLimitParameter(asking.get(), {a.get(), b.get()}, &block);

  // Two schedules of one order give two entries with the same address: nothing is merged, so a
  // rule going through the list meets the order's spec once for each schedule.
  EXPECT_EQ(p.specs.at("colour"), (Specs{&red, &red}));
  EXPECT_EQ(p.specs.at("size"), (Specs{&big, &big}));
  EXPECT_EQ(p.specs.size(), 2u) << "candidate specs stay out of the set-wide map";
  ASSERT_EQ(p.scheduleSpecs.size(), 2u);
  EXPECT_EQ(p.scheduleSpecs[0].schedule, a.get());
  EXPECT_EQ(p.scheduleSpecs[0].specs.at("colour"), (Specs{&red, &blue})) << "order first, then the candidate";
  EXPECT_EQ(p.scheduleSpecs[1].specs.at("colour"), Specs{&red}) << "its candidate is on another resource";
  EXPECT_EQ(p.timeBlock, &block);

  // The copy is checked for equal spec pointers and for the same block address, so it still refers
  // to the caller's block, which must outlive both.
  const BatchLimitRule::Parameter copy(p);
  EXPECT_EQ(copy.scheduleSpecs[0].specs, p.scheduleSpecs[0].specs);
  EXPECT_EQ(copy.timeBlock, &block);
}

TEST_F(BatchLimitParameterTest, KeyTextIsKeyThenNameWithoutSeparator) {
  // Key "KN" with an empty name and key "K" with name "N" both join to "KN", so two different
  // specs land in one entry, in the order's sequence.
  aps::Spec joined = makeSpec("", "x", "KN");
  aps::Spec split = makeSpec("N", "y", "K");
  // Replaces the fixture's red and big for this test.
  order->spec = {&joined, &split};
  const auto a = placed(&first, candidate(asking, {}));
  const BatchLimitRule::Parameter p = aps::makeBatchLimitParameter(asking.get(), {a.get()}, nullptr);
  EXPECT_EQ(p.specs.at("KN"), (Specs{&joined, &split}));
  EXPECT_EQ(p.timeBlock, nullptr);
}

TEST_F(BatchLimitParameterTest, OnlyTheFirstCandidateOnTheAskingResourceContributes) {
  aps::Spec fromMain = makeSpec("colour", "main");
  aps::Spec fromTool = makeSpec("colour", "tool");
  aps::Spec fromLater = makeSpec("colour", "later");
  // The main candidate is on OTHER and is passed over; of the two tools on ASK the first supplies
  // fromTool and the second is ignored.
  const auto a = placed(&first, candidate(other, {&fromMain}),
                        {candidate(asking, {&fromTool}), candidate(asking, {&fromLater})});
  const BatchLimitRule::Parameter p = aps::makeBatchLimitParameter(asking.get(), {a.get()}, nullptr);
  EXPECT_EQ(p.scheduleSpecs[0].specs.at("colour"), (Specs{&red, &fromTool}));
}

TEST_F(BatchLimitParameterTest, MissingOrderOrPlacementMakesAPoorerRecordNotACrash) {
  aps::Spec blue = makeSpec("colour", "blue");
  fakes::OrderedOperation orphan("NO-ORDER");
  const auto withoutOrder = placed(&orphan, candidate(asking, {&blue}));
  // Has an operation with an order but no candidate, so only order specs can reach its record.
  aps::ProcessSchedule unplaced(boost::posix_time::hours(1));
  unplaced.setOperation(&first);
  unplaced.setTimeBlock(BatchLimitRule::Block(at(8), at(9), 1));
  aps::ProcessSchedule bare(boost::posix_time::hours(1));  // neither operation nor placement
  bare.setTimeBlock(BatchLimitRule::Block(at(8), at(9), 1));

  const BatchLimitRule::Parameter p =
      aps::makeBatchLimitParameter(asking.get(), {withoutOrder.get(), &unplaced, &bare}, nullptr);
  EXPECT_EQ(p.scheduleSpecs[0].specs.at("colour"), Specs{&blue});
  EXPECT_EQ(p.scheduleSpecs[1].specs.at("colour"), Specs{&red});
  // The bare schedule still takes its place at index 2, keeping the records in step with the list
  // passed in.
  EXPECT_TRUE(p.scheduleSpecs[2].specs.empty());
  // Only unplaced reaches the order, so red is listed once for three schedules.
  EXPECT_EQ(p.specs.at("colour"), Specs{&red});
}

TEST(BatchLimitRuleBinding, ReadsTheSpecItLimitsWithARequiredName) {
  fakes::SameValueRule rule;
  testsupport::decodeInto(testsupport::parseJson(R"({"name": "width", "key": "front"})"), rule);
  EXPECT_EQ(rule.specKey.name, "width");
  EXPECT_EQ(rule.specKey.key, "front");

  // A fresh rule, so the name decoded above cannot stand in for the missing one.
  fakes::SameValueRule unnamed;
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(R"({"key": "front"})"), unnamed); });
  ASSERT_NE(thrown.as<objweave::ParseErrorException>(), nullptr) << thrown.what;
  EXPECT_NE(thrown.what.find("name"), std::string::npos) << thrown.what;
}

}  // namespace
