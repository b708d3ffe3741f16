// What the resource-led solver's continue conditions answer: the operation
// compare values for a candidate after a predecessor, and the limits on the
// run it would have on a resource.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "RankedOperation.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/registers/ResourceContinueConditionModules.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using algorithm::OperationCompareValueBase;
using algorithm::ResourceContinueRule;
using testsupport::at;
using testsupport::thrownBy;
using namespace testsupport::timenames;

// The answer the numSpec cases expect when the first operation carries the named spec but no
// distance to the second can be taken. EXPECT_EQ compares it exactly, so infinity or some other
// huge number would fail.
const double kLargest = std::numeric_limits<double>::max();

// A candidate or predecessor: its work order (product, specs), its placed
// routing predecessors, its quantity and the candidates it has on a resource.
class ContinuingOperation : public algorithmtest::RankedOperation {
 public:
  using RankedOperation::RankedOperation;

  // The tests hand out raw pointers from these shared ones, so the returned pointer has to be kept
  // for as long as a predecessor list or a run mentions the operation.
  static boost::shared_ptr<ContinuingOperation> make(const std::string& id) {
    return boost::make_shared<ContinuingOperation>(id);
  }

  // Placed with a process piece beginning at `begin`.
  void placeAt(ptime begin) {
    // Without this call the schedule stays null, which is how the tests make a predecessor that
    // has not been placed.
    schedule = boost::make_shared<aps::OperationSchedule>(this);
    auto piece = boost::make_shared<aps::ProcessSchedule>(hours(1));
    // The block is always one hour long, so two placed predecessors differ only in when they
    // begin: at(8) gives a block from at(8) to one hour later.
    piece->setTimeBlock(aps::Schedule::Block(begin, begin + hours(1), 1));
    schedule->processSchedule(piece.get());
  }

  // Null for an operation without routing predecessors, which is a different case from a list
  // whose entries are all unplaced. The entries are not owned.
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  boost::shared_ptr<aps::OperationSchedule> schedule;
  double quantity = 0;
  // Handed out whatever resource is asked for, so a test may pass a null resource. Emptying it
  // makes the operation one that cannot run on the resource.
  Candidates onResource;

  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  double getQuantity() const override { return quantity; }
  Candidates getCandidateResources(const aps::Resource*) const override { return onResource; }
};
using Op = boost::shared_ptr<ContinuingOperation>;

// Specs outlive the orders that point to them, as in a run.
class Specs {
 public:
  // Kind fixes the C++ type of the spec apart from the JSON value, so a test can pair
  // SpecT<double> with an integer or a real. The returned pointer is not owned by the caller and
  // is valid while this Specs object lives.
  template <class Kind>
  aps::Spec* add(const char* name, const Json::Value& value, const char* key = "") {
    owned_.emplace_back(new Kind());
    owned_.back()->name = name;
    owned_.back()->key = key;
    owned_.back()->value = value;
    return owned_.back().get();
  }

 private:
  // Each spec sits in its own allocation, so pointers already given to work orders stay valid when
  // the vector grows.
  std::vector<std::unique_ptr<aps::Spec>> owned_;
};

Op withProduct(const std::string& id, const std::string& productId, const std::string& productCode = "") {
  Op op = ContinuingOperation::make(id);
  // giveWorkOrder has to run first: the next line reaches the product through the work order that
  // it sets up.
  op->giveWorkOrder().product->productId = productId;
  op->workOrder->product->productCode = productCode;
  return op;
}

// Builds the value through the registry, by the name and JSON settings a configuration would use,
// and takes ownership of the result. Settings that do not fit throw here, before any getValue
// call, and the test of refused settings relies on that.
std::unique_ptr<OperationCompareValueBase> valueNamed(const std::string& name, const char* settings) {
  return std::unique_ptr<OperationCompareValueBase>(
      aps::Singleton<algorithm::OperationContinueConditionModules>::instance().createObj<OperationCompareValueBase>(
          name, testsupport::parseJson(settings), nullptr));
}

// The counterpart of valueNamed for limits on a run. It asks a different registry, so a compare
// value's name is not looked up among the limits.
std::unique_ptr<ResourceContinueRule> limitNamed(const std::string& name, const char* settings) {
  return std::unique_ptr<ResourceContinueRule>(
      aps::Singleton<algorithm::ResourceContinueConditionModules>::instance().createObj<ResourceContinueRule>(
          name, testsupport::parseJson(settings), nullptr));
}

TEST(OperationContinueValues, ProductKindsCompareTheWorkOrdersProducts) {
  const Op a = withProduct("A", "P1", "C1");
  const Op sameAsA = withProduct("A2", "P1", "C1");
  const Op b = withProduct("B", "P2", "C2");
  const Op noOrder = ContinuingOperation::make("N");
  // Two ways of lacking a product are covered: noOrder is never given a work order, while this one
  // is given an order with the flag set to false. Both are expected to count as a mismatch.
  const Op noProduct = ContinuingOperation::make("NP");
  noProduct->giveWorkOrder(false);
  struct Case {
    const char* name;
    const char* settings;
    const Op& first;
    const Op& second;
    double value;
  };
  // A match gives 0; a mismatch gives -1, or 1 once slackAllowed is true. sameProduct compares
  // both operations, whereas specProduct looks at the first alone: with code C1, a after b gives 0
  // although b has C2, and b after a gives -1 although a has C1.
  const Case cases[] = {
      {"sameProduct", "{}", a, sameAsA, 0.0},
      {"sameProduct", "{}", a, b, -1.0},
      {"sameProduct", R"({"slackAllowed": true})", a, b, 1.0},
      {"sameProduct", "{}", noOrder, a, -1.0},
      {"sameProduct", R"({"slackAllowed": true})", a, noProduct, 1.0},
      {"specProduct", R"({"productCode": "C1"})", a, b, 0.0},
      {"specProduct", R"({"productCode": "C1"})", b, a, -1.0},
      {"specProduct", R"({"productCode": "C1", "slackAllowed": true})", b, a, 1.0},
      {"specProduct", R"({"productCode": "C1"})", noProduct, a, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.settings + " " + c.first->getId() + " after " + c.second->getId());
    EXPECT_EQ(c.value, valueNamed(c.name, c.settings)->getValue({c.first.get(), c.second.get()}));
  }
}

TEST(OperationContinueValues, StrSpecRulesOutTheCandidateThatEndsARunOfTheValue) {
  Specs specs;
  auto carrying = [&](const std::string& id, const Json::Value& colour) {
    Op op = withProduct(id, "P");
    // The spec carries the key k9 while the settings below give no key, so these cases pass only
    // if the spec is found by its name.
    op->workOrder->spec.push_back(specs.add<aps::SpecT<std::string>>("colour", colour, "k9"));
    return op;
  };
  const Op red = carrying("RED", "red");
  const Op red2 = carrying("RED2", "red");
  const Op blue = carrying("BLUE", "blue");
  const Op noOrder = ContinuingOperation::make("N");
  const char* settings = R"({"name": "colour", "value": "red"})";
  struct Case {
    const Op& first;
    const Op& second;
    double value;
  };
  // Only leaving red is ruled out: blue after red gives -1, and so does an operation without a
  // work order after red. Red after red continues the run, and when the predecessor is not red the
  // answer is 0 whatever comes next.
  const Case cases[] = {
      {blue, red, -1.0},    {red2, red, 0.0},     {blue, blue, 0.0},
      {red, blue, 0.0},     {noOrder, red, -1.0}, {red, noOrder, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, valueNamed("strSpec", settings)->getValue({c.first.get(), c.second.get()}))
        << c.first->getId() << " after " << c.second->getId();
  }
  // the key part is kept for the settings but not looked at
  EXPECT_EQ(-1.0, valueNamed("strSpec", R"({"name": "colour", "key": "other", "value": "red", "allowed": false})")
                      ->getValue({blue.get(), red.get()}));
  // The cast to a reference throws if the registry built another type. The temporary it refers to
  // lives until the end of this full expression, long enough to be encoded.
  const auto restated = testsupport::encodeOf(
      dynamic_cast<algorithm::OperationCompareValueForStrSpec&>(*valueNamed("strSpec", settings)));
  EXPECT_EQ(testsupport::parseJson(
                R"({"name": "colour", "key": "", "value": "red", "allowed": true, "slackAllowed": false})"),
            restated);
}

TEST(OperationContinueValues, NumSpecMeasuresTheDistanceOfTheValues) {
  Specs specs;
  auto carrying = [&](const std::string& id, aps::Spec* width) {
    Op op = withProduct(id, "P");
    // A null width leaves the work order in place but without specs, which is tested apart from
    // having no work order at all.
    if (width) op->workOrder->spec.push_back(width);
    return op;
  };
  const Op wide = carrying("W", specs.add<aps::SpecT<double>>("width", 10.5));
  const Op narrow = carrying("N", specs.add<aps::SpecT<double>>("width", 8.0));
  // The JSON literal 8 is an integer and 8.0 a real. The two are kept as separate operations
  // because the JSON type, not just the number, decides whether a distance exists.
  const Op whole = carrying("I", specs.add<aps::SpecT<double>>("width", 8));
  const Op text = carrying("T", specs.add<aps::SpecT<std::string>>("width", "8.0"));
  const Op other = carrying("K", specs.add<aps::SpecT<double>>("width", 8.0, "k2"));
  const Op none = carrying("X", nullptr);
  const Op noOrder = ContinuingOperation::make("O");
  struct Case {
    const char* settings;
    const Op& first;
    const Op& second;
    double value;
  };
  // 10.5 against 8.0 gives 2.5 in either order, so the distance is absolute; a direction other
  // than ASC, even the unknown "up", turns it into -2.5. If the first operation lacks the spec the
  // answer is -1, if only the second does it is the largest double. With slackAllowed false just
  // an equal number gives 0, and two equal texts still give -1.
  const Case cases[] = {
      {R"({"name": "width", "key": ""})", wide, narrow, 2.5},
      {R"({"name": "width", "key": ""})", narrow, wide, 2.5},
      {R"({"spec": {"name": "width"}, "direction": "ASC"})", wide, narrow, 2.5},
      {R"({"spec": {"name": "width"}, "direction": "DESC"})", wide, narrow, -2.5},
      {R"({"spec": {"name": "width"}, "direction": "up"})", wide, narrow, -2.5},
      // an integer and a real have no distance
      {R"({"spec": {"name": "width"}})", wide, whole, kLargest},
      {R"({"spec": {"name": "width"}})", text, narrow, kLargest},
      {R"({"spec": {"name": "width"}})", wide, none, kLargest},
      {R"({"spec": {"name": "width"}})", wide, noOrder, kLargest},
      {R"({"spec": {"name": "width"}})", none, wide, -1.0},
      {R"({"spec": {"name": "width"}})", noOrder, wide, -1.0},
      {R"({"spec": {"name": "width", "key": "k2"}})", other, wide, kLargest},
      {R"({"spec": {"name": "width", "key": "k2"}})", wide, other, -1.0},
      {R"({"spec": {"name": "width"}, "slackAllowed": false})", narrow, narrow, 0.0},
      {R"({"spec": {"name": "width"}, "slackAllowed": false})", narrow, wide, -1.0},
      {R"({"spec": {"name": "width"}, "slackAllowed": false})", none, wide, -1.0},
      {R"({"spec": {"name": "width"}, "slackAllowed": false})", text, text, -1.0},
      {R"({"spec": {"name": "width"}, "slackAllowed": false})", narrow, whole, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, valueNamed("numSpec", c.settings)->getValue({c.first.get(), c.second.get()}))
        << c.settings << " " << c.first->getId() << " after " << c.second->getId();
  }
}

TEST(OperationContinueValues, SameProductForDemandComparesWhatFedTheTwoOperations) {
  const Op earlyP1 = withProduct("E1", "P1");
  const Op lateP2 = withProduct("L2", "P2");
  const Op earlyP2 = withProduct("E2", "P2");
  // Never placed, and the only one with product P3. Were it not passed over when the feeding
  // operation is chosen, the cases using byP1 and byP2 would see P3 instead of P1 or P2.
  const Op unplaced = withProduct("U", "P3");
  earlyP1->placeAt(at(8));
  earlyP2->placeAt(at(8));
  lateP2->placeAt(at(12));
  auto fedBy = [](const std::string& id, std::vector<aps::Operation*> prevs) {
    // All fed operations share the product OWN, so a -1 in the cases can come only from the
    // predecessors' products, not from their own.
    Op op = withProduct(id, "OWN");
    op->prevs = boost::make_shared<std::vector<aps::Operation*>>(std::move(prevs));
    return op;
  };
  // The later predecessor is listed first on purpose: the choice has to follow the begin times,
  // not the list order. Earliest picks P1 at 8, latest picks P2 at 12.
  const Op mixed = fedBy("MIXED", {lateP2.get(), earlyP1.get()});
  const Op byP2 = fedBy("BYP2", {earlyP2.get(), unplaced.get()});
  const Op byP1 = fedBy("BYP1", {unplaced.get(), earlyP1.get()});
  const Op unfed = fedBy("UNFED", {unplaced.get()});
  // Its predecessor list is null, while unfed has a list with nothing placed in it. The cases
  // expect the same answers for both.
  const Op head = withProduct("HEAD", "OWN");
  struct Case {
    const char* settings;
    const Op& first;
    const Op& second;
    double value;
  };
  // The default strategy acts as earliest, so mixed compares as P1: 0 after byP1, -1 after byP2,
  // and the other way round with latest. A second operation that nothing placed has fed gives 0; a
  // first one of that kind gives 1 even though slackAllowed is not set.
  const Case cases[] = {
      {"{}", mixed, byP1, 0.0},
      {"{}", mixed, byP2, -1.0},
      {R"({"slackAllowed": true})", mixed, byP2, 1.0},
      {R"({"selectStrategy": "latest"})", mixed, byP2, 0.0},
      {R"({"selectStrategy": "latest"})", mixed, byP1, -1.0},
      {"{}", byP1, unfed, 0.0},
      {"{}", byP1, head, 0.0},
      {"{}", unfed, byP1, 1.0},
      {"{}", head, byP1, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, valueNamed("sameProductForDemand", c.settings)->getValue({c.first.get(), c.second.get()}))
        << c.settings << " " << c.first->getId() << " after " << c.second->getId();
  }
}

TEST(OperationContinueValues, SettingsThatCannotWorkAreRefused) {
  struct Case {
    const char* name;
    const char* settings;
    const char* error;
  };
  // The strategy is case-sensitive, and an empty one is refused rather than taken as the default.
  // In the flat form numSpec needs both name and key, while the nested spec form may omit the key.
  // A null spec counts as absent, so the flat name is then asked for.
  const Case cases[] = {
      {"sameProductForDemand", R"({"selectStrategy": "Latest"})",
       "sameProductForDemand error for selectStrategy value:Latest just support:[earliest,latest]"},
      {"sameProductForDemand", R"({"selectStrategy": ""})",
       "sameProductForDemand error for selectStrategy value: just support:[earliest,latest]"},
      {"specProduct", "{}", "productCode not found"},
      {"numSpec", R"({"name": "width"})", "key not found"},
      {"numSpec", R"({"spec": null, "key": "k"})", "name not found"},
      {"numSpec", R"({"spec": {"name": "width", "unit": "mm"}})", "unknown json key:[unit]"},
      {"strSpec", R"({"name": "colour"})", "value not found"},
      {"sameProduct", R"({"slack": true})", "unknown json key:[slack]"},
  };
  for (const Case& c : cases) {
    // Building the object is enough to fail; no operations are compared. The expected text is
    // searched for within the message, so wording around it may differ.
    const auto thrown = thrownBy([&] { valueNamed(c.name, c.settings); });
    EXPECT_TRUE(thrown.thrown) << c.name << " " << c.settings;
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << c.name << " " << c.settings << ": " << thrown.what;
  }
}

// A run on one resource: operations of the given quantities, each with a
// candidate on the resource whose process takes `perUnit` per unit.
class ResourceContinueLimits : public testing::Test {
 protected:
  std::vector<aps::Operation*> run(std::vector<double> quantities, time_duration perUnit = hours(1)) {
    // One record is shared by all operations of the call, so their process times differ only
    // through quantity: at one hour per unit, 2.5 units take two and a half hours.
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    auto perQuantity = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo::Effective>();
    perQuantity->dur = perUnit;
    perQuantity->quantity = 1;
    record->processDuration.taskDurationEffective = *perQuantity;
    std::vector<aps::Operation*> ops;
    for (double q : quantities) {
      // Numbered by all operations made so far in the test, not by position in this run, so ids
      // stay distinct when run is called repeatedly.
      Op op = ContinuingOperation::make("OP" + std::to_string(owned_.size()));
      op->quantity = q;
      op->onResource.push_back(boost::make_shared<aps::CandidateResource>(record));
      // The returned vector holds bare pointers; this entry is what keeps the operation alive
      // after the loop step ends.
      owned_.push_back(op);
      ops.push_back(op.get());
    }
    return ops;
  }

  std::vector<Op> owned_;
};

TEST_F(ResourceContinueLimits, EachLimitAllowsRunsUpToItsBound) {
  struct Case {
    const char* name;
    const char* settings;
    std::vector<double> quantities;
    bool allowed;
  };
  // Bounds are inclusive: three operations pass a count of 3 and four do not. Quantities are
  // summed and the fraction dropped, so 4.5 + 4.5 + 1.9 = 10.9 counts as 10 and passes, while 11.0
  // fails. Durations are not rounded that way: 0.01 units add 36 seconds to two hours, which is
  // already too long.
  const Case cases[] = {
      {"MaxOperationCountLimit", R"({"count": 3})", {1, 1, 1}, true},
      {"MaxOperationCountLimit", R"({"count": 3})", {1, 1, 1, 1}, false},
      {"MaxOperationCountLimit", R"({"count": 0})", {}, true},
      {"MaxQuantityLimit", R"({"count": 10})", {4.5, 4.5, 1.9}, true},
      {"MaxQuantityLimit", R"({"count": 10})", {4.5, 4.5, 2.0}, false},
      {"MaxQuantityLimit", R"({"count": 0})", {0.6}, true},
      // summed first, cut once: two halves make a whole
      {"MaxQuantityLimit", R"({"count": 0})", {0.6, 0.6}, false},
      {"MaxQuantityLimit", R"({"count": 1})", {0.6, 0.6}, true},
      {"MaxProcessDurLimit", R"({"dur": "02:00:00"})", {1, 1}, true},
      {"MaxProcessDurLimit", R"({"dur": "02:00:00"})", {1, 1, 0.01}, false},
      {"MaxProcessDurLimit", R"({"dur": "02:00:00"})", {2.5}, false},
  };
  for (const Case& c : cases) {
    ResourceContinueRule::Parameter parameter{run(c.quantities), nullptr};
    EXPECT_EQ(c.allowed, limitNamed(c.name, c.settings)->check(parameter))
        << c.name << " " << c.settings << " over " << c.quantities.size() << " operations";
  }
}

TEST_F(ResourceContinueLimits, ProcessDurationNeedsACandidateOnTheResource) {
  // Two halves at one hour per unit make one hour, well inside the limit of two, so the later
  // refusal cannot be due to the duration.
  ResourceContinueRule::Parameter parameter{run({0.5, 0.5}), nullptr};
  const auto limit = limitNamed("MaxProcessDurLimit", R"({"dur": "02:00:00"})");
  EXPECT_TRUE(limit->check(parameter));
  // The parameter points to this same operation, so the change is seen by the next check without
  // building a new run. The half hour left over from the other operation would fit, yet the whole
  // run is refused.
  owned_.back()->onResource.clear();
  EXPECT_FALSE(limit->check(parameter)) << "an operation that cannot run there has no process time there";
}

TEST(ResourceContinueLimitSettings, MissingOrUnknownKeysAreRefused) {
  struct Case {
    const char* name;
    const char* settings;
    const char* error;
  };
  // Each limit has one required key and no default for it. A key that another limit understands,
  // such as dur, is still refused by MaxOperationCountLimit even when its own count is present.
  const Case cases[] = {
      {"MaxOperationCountLimit", "{}", "count not found"},
      {"MaxQuantityLimit", "{}", "count not found"},
      {"MaxProcessDurLimit", "{}", "dur not found"},
      {"MaxOperationCountLimit", R"({"count": 3, "dur": "01:00:00"})", "unknown json key:[dur]"},
  };
  for (const Case& c : cases) {
    const auto thrown = thrownBy([&] { limitNamed(c.name, c.settings); });
    EXPECT_TRUE(thrown.thrown) << c.name << " " << c.settings;
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << c.name << " " << c.settings << ": " << thrown.what;
  }
}

}  // namespace
