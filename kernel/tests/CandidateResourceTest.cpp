// Candidate resources: the duration rules' arithmetic (whole seconds one way,
// whole milliseconds the other, special values passing through), the
// operation-on-resource record read from its JSON with its defaults and
// errors, and run-time candidates bound to plans, sharing one record.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "objweave/objweave.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::CandidateResource;
using aps::CandidateResourceImpl;
using aps::ResourceTypeEnum;
using testsupport::parseJson;
using testsupport::thrownBy;
typedef CandidateResourceImpl::DurationCalInfo Rule;

// A rule from its parts; a `perQuantity` of kNoRate means "no proportional part".
Rule rule(boost::optional<time_duration> fixed, time_duration dur, double perQuantity) {
  Rule r;
  // An absent fixed part leaves the pointer unset, which is a different state from a fixed part of
  // zero length; the defaults test below checks for the unset state.
  if (fixed) r.fixedDur = boost::make_shared<time_duration>(*fixed);
  // NaN compares unequal even to itself, so the marker can only be recognised with isnan. When it
  // is given, `dur` is ignored, and the cases that have no rate pass seconds(0) just to fill the
  // argument.
  if (!std::isnan(perQuantity)) {
    r.taskDurationEffective.emplace();
    r.taskDurationEffective->dur = dur;
    r.taskDurationEffective->quantity = perQuantity;
  }
  return r;
}

const boost::none_t kNoFixed = boost::none;
// A NaN marker keeps every real number free for use as a rate quantity; the cases below need both
// 0 and -4 as genuine values.
const double kNoRate = std::numeric_limits<double>::quiet_NaN();

// The proportional part is the rate's whole seconds times quantity over rate quantity, rounded up,
// with the fixed part added afterwards. At 90 s per 4, a quantity of 3 gives 67.5 s and so 68 s,
// while 8 gives exactly 180 s. A rate of 1999 ms counts as 1 s, so 3 pieces take 3 s. A million
// hours times 1e6 is 3.6e15 s, which still fits a 64-bit count of seconds but not a duration in
// microseconds, hence the infinite result.
TEST(DurationRule, DurationOfAQuantity) {
  struct Case {
    const char* name;
    Rule r;
    double quantity;
    time_duration expected;
  } cases[] = {
      {"empty rule", rule(kNoFixed, seconds(0), kNoRate), 7, seconds(0)},
      {"fixed only", rule(minutes(10), seconds(0), kNoRate), 250, minutes(10)},
      {"fixed only, nothing to make", rule(minutes(10), seconds(0), kNoRate), 0, minutes(10)},
      {"rounded up to whole seconds", rule(kNoFixed, seconds(90), 4), 3, seconds(68)},
      {"exact count stays", rule(kNoFixed, seconds(90), 4), 8, seconds(180)},
      {"with fixed part", rule(minutes(5), seconds(90), 4), 3, minutes(5) + seconds(68)},
      {"nothing to make leaves the fixed part", rule(minutes(5), seconds(90), 4), 0, minutes(5)},
      {"sub-second rate counts nothing", rule(kNoFixed, milliseconds(500), 1), 10, seconds(0)},
      {"only whole seconds of the rate", rule(kNoFixed, milliseconds(1999), 1), 3, seconds(3)},
      {"infinite fixed part", rule(time_duration(boost::posix_time::pos_infin), seconds(60), 1), 2,
       time_duration(boost::posix_time::pos_infin)},
      {"count beyond the duration range saturates", rule(kNoFixed, hours(1000000), 1), 1e6,
       time_duration(boost::posix_time::pos_infin)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.calDur(c.quantity), c.expected) << c.name;
  }
  // An undefined fixed part must survive the addition of the 120 s proportional part, so the
  // result is undefined as a whole rather than 120 s.
  const Rule unknown = rule(time_duration(boost::posix_time::not_a_date_time), seconds(60), 1);
  EXPECT_TRUE(unknown.calDur(2).is_not_a_date_time());
}

// A count has to be a number from zero up to, but not including, 2^63. A quantity of -1 at 90 s
// per 4 would be -22.5 s, and zero over zero is NaN. Both raise the same positive overflow as a
// count that is too large, so a caller cannot tell the cause from the exception's type or text.
TEST(DurationRule, NegativeOrUndefinedCountsAreConversionErrors) {
  struct Case {
    const char* name;
    Rule r;
    double quantity;
  } cases[] = {
      {"negative quantity", rule(kNoFixed, seconds(90), 4), -1},
      {"negative rate duration", rule(kNoFixed, seconds(-90), 4), 1},
      {"negative rate quantity", rule(kNoFixed, seconds(90), -4), 1},
      {"zero over zero", rule(kNoFixed, seconds(90), 0), 0},
      {"count of 2^63 seconds", rule(kNoFixed, seconds(1), 1), 9223372036854775808.0},
  };
  for (const Case& c : cases) {
    const testsupport::Thrown t = thrownBy([&] { c.r.calDur(c.quantity); });
    EXPECT_NE(t.as<boost::numeric::positive_overflow>(), nullptr) << c.name;
    EXPECT_EQ(t.what, "bad numeric conversion: positive overflow") << c.name;
  }
}

// This direction takes the fixed part off first and divides whole milliseconds without rounding
// the result: (150 s - 60 s) / 90 s * 4 = 4. A duration shorter than the fixed part is not clamped
// to zero: (30 s - 60 s) / 90 s * 4 = -4/3, so callers must expect negative quantities.
TEST(DurationRule, QuantityThatFitsADuration) {
  struct Case {
    const char* name;
    Rule r;
    time_duration given;
    double expected;
  } cases[] = {
      {"proportional", rule(kNoFixed, seconds(90), 4), seconds(45), 2.0},
      {"fixed part first", rule(seconds(60), seconds(90), 4), seconds(150), 4.0},
      {"fixed part longer than the duration", rule(seconds(60), seconds(90), 4), seconds(30), -4.0 / 3.0},
      {"sub-second rate in milliseconds", rule(kNoFixed, milliseconds(500), 1), seconds(2), 4.0},
      {"not rounded", rule(kNoFixed, seconds(90), 4), seconds(68), 4.0 / 90000.0 * 68000.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.r.calQuantity(c.given), c.expected) << c.name;
  }
  // The two directions round differently, so the round trip can grow.
  const Rule r = rule(kNoFixed, seconds(90), 4);
  // calDur(3) rounds 67.5 s up to 68 s, and 68 s converts back to about 3.02 pieces.
  EXPECT_GT(r.calQuantity(r.calDur(3)), 3.0);
  // A rate of 500 microseconds has zero whole milliseconds, so the division yields infinity and
  // raises nothing.
  EXPECT_TRUE(std::isinf(rule(kNoFixed, microseconds(500), 1).calQuantity(seconds(1))));
}

// calDur accepts a rule without a proportional part and returns the fixed part alone, but
// calQuantity has nothing to divide by and requires the rate as a precondition. The last argument
// is matched against the child process's error output, so renaming the field breaks this test.
TEST(DurationRuleDeathTest, QuantityWithoutRateIsAFailedAssertion) {
  const Rule fixedOnly = rule(seconds(60), seconds(0), kNoRate);
  EXPECT_EXIT(fixedOnly.calQuantity(seconds(90)), ::testing::KilledBySignal(SIGABRT), "taskDurationEffective");
}

// --- records read from the input -------------------------------------------

boost::shared_ptr<CandidateResourceImpl> decoded(const std::string& text) {
  // The spec classes are registered before any decoding because a record's "specs" list names its
  // entries by class, as "strSpec" does in EveryKey. Each call of this helper registers again, so
  // registration has to tolerate repetition.
  specs::registerSpecClasses();
  CandidateResource candidate;
  testsupport::decodeInto(parseJson(text), candidate);
  // The returned pointer shares ownership of the record, which therefore outlives the local
  // candidate that decoded it.
  return candidate.getImpl();
}

// A record built in code and one read from JSON with nothing but an id must agree on every default
// compared in the loop. A field added to the record with a default belongs in that loop too.
TEST(CandidateRecord, DefaultsInCodeAndFromInput) {
  const CandidateResourceImpl inCode;
  const boost::shared_ptr<CandidateResourceImpl> read = decoded(R"({"resourceId": "R1"})");
  // The cast gives both entries of the braced list the same pointer type; without it the loop's
  // element type could not be deduced from one const and one non-const pointer.
  for (const CandidateResourceImpl* r : {&inCode, static_cast<const CandidateResourceImpl*>(read.get())}) {
    EXPECT_FALSE(r->operationOnResourceId || r->altToolCode || r->matchCode || r->prepareDur || r->maxMadeBatch ||
                 r->connType || r->connId || r->minTimeConstraint || r->resourceType);
    for (const Rule* d : {&r->processDuration, &r->setupDuration, &r->cleanupDuration}) {
      EXPECT_FALSE(d->fixedDur || d->taskDurationEffective);
      EXPECT_EQ(d->unitBatchSize, 1);
      EXPECT_TRUE(d->getUnitBatchSizeWithResource().empty());
    }
    EXPECT_EQ(r->establishment, 0);
    EXPECT_FALSE(r->disable);
    EXPECT_TRUE(r->specs.empty());
    EXPECT_TRUE(r->getTags().empty());
  }
  // Priority is the one default that depends on the origin: 0 for a record built in code, -1 for
  // one decoded without the key. Code that treats 0 as "not given" would misjudge decoded records.
  EXPECT_EQ(inCode.priority, 0);
  EXPECT_EQ(read->priority, -1);
  EXPECT_EQ(read->resourceId, "R1");
}

TEST(CandidateRecord, EveryKey) {
  const boost::shared_ptr<CandidateResourceImpl> r = decoded(R"({
      "resourceId": "R1", "operationOnResourceId": "OOR1", "altToolCode": "A", "matchCode": "M",
      "prepareDur": {"fixedDur": "00:05:00"},
      "processDuration": {"fixedDur": "00:10:00", "taskDurationEffective": {"dur": "00:01:30", "quantity": 4},
                          "unitBatchSize": 3, "unitBatchSizeWithResource": {"R2": 5, "R3": "6"}},
      "setupDuration": {"fixedDur": "00:20:00"}, "cleanupDuration": {"fixedDur": "00:30:00"},
      "maxMadeBatch": 12.5, "specs": [{"strSpec": {"name": "color", "value": "red"}}],
      "priority": 4, "establishment": 2, "disable": true, "connType": "SSEE", "connId": "C1",
      "minTimeConstraint": "01:00:00", "resourceType": "toolResource", "tags": ["b", "a", "b"]})");
  EXPECT_EQ(*r->operationOnResourceId, "OOR1");
  EXPECT_EQ(*r->altToolCode, "A");
  EXPECT_EQ(*r->matchCode, "M");
  // A rule with only a fixed part ignores the quantity, so 100 pieces need the same five minutes
  // as one.
  EXPECT_EQ(r->prepareDur->calDur(100), minutes(5));
  EXPECT_EQ(r->processDuration.calDur(3), minutes(10) + seconds(68));
  EXPECT_EQ(r->processDuration.unitBatchSize, 3);
  // The batch size for R3 is written as the text "6" in the input and must arrive as the integer
  // 6, next to R2's plain number.
  EXPECT_EQ(r->processDuration.getUnitBatchSizeWithResource(), (std::map<std::string, int>{{"R2", 5}, {"R3", 6}}));
  EXPECT_EQ(r->setupDuration.calDur(1), minutes(20));
  EXPECT_EQ(r->cleanupDuration.calDur(1), minutes(30));
  EXPECT_DOUBLE_EQ(*r->maxMadeBatch, 12.5);
  // This check aborts the test on failure, because the next line indexes the first element.
  ASSERT_EQ(r->specs.size(), 1u);
  EXPECT_EQ(r->specs[0]->name, "color");
  EXPECT_EQ(r->priority, 4);
  EXPECT_EQ(r->establishment, 2);
  EXPECT_TRUE(r->disable);
  EXPECT_EQ(*r->connType, aps::IOperation::ConnTypeEnum::SSEE);
  EXPECT_EQ(*r->connId, "C1");
  EXPECT_EQ(*r->minTimeConstraint, hours(1));
  EXPECT_EQ(*r->resourceType, ResourceTypeEnum::toolResource);
  // Tags form a set: the input "b", "a", "b" loses its duplicate and its order.
  EXPECT_EQ(r->getTags(), (std::set<std::string>{"a", "b"}));
}

// Writing a candidate writes the record it holds, not a fresh one.
TEST(CandidateRecord, WrittenBackAsRead) {
  // This test decodes without the helper above, so it has to register the spec classes itself.
  specs::registerSpecClasses();
  const Json::Value input = parseJson(R"({"resourceId": "R1", "matchCode": "M", "priority": 2,
      "processDuration": {"fixedDur": "00:10:00", "taskDurationEffective": {"dur": "00:01:30", "quantity": 4},
                          "unitBatchSize": 1, "unitBatchSizeWithResource": {}},
      "connType": "SS", "resourceType": "mainResource"})");
  CandidateResource candidate;
  testsupport::decodeInto(input, candidate);
  const boost::shared_ptr<CandidateResourceImpl> record = candidate.getImpl();
  const Json::Value written = testsupport::encodeOf(candidate);
  // Encoding must leave the candidate holding the very same record object, since other candidates
  // may share it.
  EXPECT_EQ(candidate.getImpl(), record);
  // Only plain values are compared literally, which also shows that the two enumerations are
  // written back as their words. The duration rule is checked further down by decoding it again
  // and calculating with it, so its exact written form stays free.
  for (const char* key : {"resourceId", "matchCode", "priority", "connType", "resourceType"}) {
    EXPECT_EQ(written[key], input[key]) << key;
  }
  // An optional field that was never set is left out of the output altogether, not written as
  // null.
  EXPECT_FALSE(written.isMember("altToolCode"));
  CandidateResource again;
  testsupport::decodeInto(written, again);
  EXPECT_EQ(again.getImpl()->processDuration.calDur(3), minutes(10) + seconds(68));
}

// Decoding errors carry the dotted path to the offending key, and the whole message is compared,
// so any change of wording shows up here. A rate quantity of 0 is refused while reading, whereas a
// rule built in code can still hold one, as the zero over zero case above does.
TEST(CandidateRecord, ErrorsNameTheKey) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"processDuration": {"taskDurationEffective": {"quantity": 4}}})",
       "processDuration.taskDurationEffective.dur not found"},
      {R"({"setupDuration": {"taskDurationEffective": {"dur": "00:01:00"}}})",
       "setupDuration.taskDurationEffective.quantity not found"},
      {R"({"processDuration": {"taskDurationEffective": {"dur": "00:01:00", "quantity": 0}}})",
       "processDuration.taskDurationEffective.quantity must not be 0"},
      {R"({"prepareDur": {"taskDurationEffective": {"dur": "00:01:00", "quantity": 0}}})",
       "prepareDur.taskDurationEffective.quantity must not be 0"},
      {R"({"processDuration": {"fixedDur": 60}})", "processDuration.fixedDur error: jv=60"},
      {R"({"cleanupDuration": {"unitBatchSizeWithResource": [1]}})",
       "cleanupDuration.unitBatchSizeWithResource shoulbe be a object"},
      {R"({"processDuration": {"fixed": "00:01:00"}})", "processDuration unknown json key:[fixed]"},
      {R"({"minTimeConstraint": 5})", "minTimeConstraint error: jv=5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrownBy([&] { decoded(c.json); }).what, c.error) << c.json;
  }
  // Enumeration words are case-sensitive: "mainresource" is refused although "mainResource" is
  // valid. These errors are checked by type and key path instead of by text.
  for (const char* json : {R"({"resourceType": "mainresource"})", R"({"connType": "XX"})"}) {
    const testsupport::Thrown t = thrownBy([&] { decoded(json); });
    ASSERT_NE(t.as<objweave::ParseErrorException>(), nullptr) << json;
    // Each of these objects has a single member, so its first member name is the key that the path
    // must begin with.
    EXPECT_EQ(t.as<objweave::ParseErrorException>()->getKeyPath().at(0), parseJson(json).getMemberNames()[0]);
  }
}

// --- candidates on plans -----------------------------------------------------

class CandidateOnPlan : public testing::Test {
 protected:
  // The record names M1 but carries no role of its own. The role test depends on that: until a
  // role is set on the record, the answer has to come from the resource.
  CandidateOnPlan()
      : machine(resource("M1", ResourceTypeEnum::mainResource)),
        tool(resource("T1", ResourceTypeEnum::toolResource)),
        record(boost::make_shared<CandidateResourceImpl>()) {
    record->resourceId = "M1";
  }

  // The helper is static because the constructor calls it while the members are still being
  // initialised. It creates resources under shared ownership, which binding a candidate to a plan
  // requires, as ResourceWithoutOwnerIsABadWeakPointer shows.
  static boost::shared_ptr<aps::Resource> resource(const std::string& id, ResourceTypeEnum::Type role) {
    auto r = boost::make_shared<aps::Resource>(false);
    r->resourceId = id;
    r->resourceType = role;
    return r;
  }

  boost::shared_ptr<aps::Resource> machine;
  boost::shared_ptr<aps::Resource> tool;
  boost::shared_ptr<CandidateResourceImpl> record;
};

// Given either a plan or a resource, the constructor fills in the other half, so the two are bound
// together or not at all. A record alone binds nothing, even though it names M1, because a plan
// has to be supplied separately.
TEST_F(CandidateOnPlan, ConstructorsBindPlanAndResourceTogether) {
  const CandidateResource onPlan(machine->getCurentSolution());
  const CandidateResource onResource(tool);
  const CandidateResource withRecord(record, machine);
  const CandidateResource recordOnly(record);
  EXPECT_EQ(onPlan.resource(), machine);
  EXPECT_EQ(onPlan.getSolution(), machine->getCurentSolution());
  EXPECT_EQ(onPlan.getImpl(), nullptr);
  EXPECT_EQ(onResource.resource(), tool);
  EXPECT_EQ(onResource.getKeyStr(), "T1");
  EXPECT_EQ(withRecord.getImpl(), record);
  EXPECT_EQ(withRecord.getSolution(), machine->getCurentSolution());
  EXPECT_EQ(recordOnly.resource(), nullptr);
  EXPECT_EQ(recordOnly.getSolution(), nullptr);
}

TEST_F(CandidateOnPlan, BindingByResourceId) {
  CandidateResource candidate(record);
  // The lookup uses the record's resource id, M1. A map without that entry leaves the candidate
  // unbound and raises nothing, so callers have to check for a null plan.
  candidate.bindSolution({{"T1", tool->getCurentSolution()}});
  EXPECT_EQ(candidate.resource(), nullptr);
  EXPECT_EQ(candidate.getSolution(), nullptr);
  candidate.bindSolution({{"M1", machine->getCurentSolution()}, {"T1", tool->getCurentSolution()}});
  EXPECT_EQ(candidate.resource(), machine);
  // setSolution does not compare ids: a record that names M1 accepts the plan of T1, and from then
  // on the key string follows the bound resource, not the record.
  candidate.setSolution(tool->getCurentSolution());
  EXPECT_EQ(candidate.resource(), tool);
  EXPECT_EQ(candidate.getKeyStr(), "T1");
}

TEST_F(CandidateOnPlan, ResourceWithoutOwnerIsABadWeakPointer) {
  // A resource on the stack has no shared owner, so its plan cannot hand out a shared pointer back
  // to it.
  aps::Resource unowned(false);
  CandidateResource candidate(record);
  const testsupport::Thrown t = thrownBy([&] { candidate.setSolution(unowned.getCurentSolution()); });
  EXPECT_NE(t.as<boost::bad_weak_ptr>(), nullptr);
  EXPECT_EQ(t.what, "tr1::bad_weak_ptr");
  // The failed call must not leave the candidate half bound: neither the plan nor the resource may
  // have been stored when the exception leaves.
  EXPECT_EQ(candidate.getSolution(), nullptr);
  EXPECT_EQ(candidate.resource(), nullptr);
}

// While the record has no role, M1 answers main and T1 answers tool from their own resources. Once
// a role is set it lives in the record and overrides the resource, which is why the candidate on
// T1 can become a main resource.
TEST_F(CandidateOnPlan, RoleComesFromTheRecordElseTheResource) {
  CandidateResource onMachine(record, machine);
  CandidateResource onTool(record, tool);
  EXPECT_TRUE(onMachine.isMainResource());
  EXPECT_FALSE(onTool.isMainResource());
  // The record is shared: one role change reaches every candidate made from it.
  onTool.setResourceType(ResourceTypeEnum::mainResource);
  EXPECT_TRUE(onTool.isMainResource());
  onMachine.setResourceType(ResourceTypeEnum::toolResource);
  EXPECT_FALSE(onMachine.isMainResource());
  EXPECT_FALSE(onTool.isMainResource());
}

TEST_F(CandidateOnPlan, AResetCleanupRuleIsACopySeenByEveryCandidateOfTheRecord) {
  CandidateResource onMachine(record, machine);
  const CandidateResource sharing(record, machine);
  CandidateResourceImpl::DurationCalInfo rule;
  rule.fixedDur = boost::make_shared<time_duration>(hours(1));
  rule.taskDurationEffective.emplace();
  rule.taskDurationEffective->dur = minutes(10);
  rule.taskDurationEffective->quantity = 2;
  rule.unitBatchSize = 3;
  rule.setUnitBatchSizeWithResource({{"M1", 4}});
  onMachine.resetCleanupDurationCal(rule);
  // Changing the given rule afterwards reaches no candidate.
  *rule.fixedDur = hours(5);
  rule.taskDurationEffective->dur = minutes(50);
  const CandidateResourceImpl::DurationCalInfo& seen = sharing.getImpl()->cleanupDuration;
  // One fixed hour plus 4 / 2 * 10 minutes makes 1 h 20 min. If the record still shared the
  // caller's values, the later changes would show up here as longer times.
  EXPECT_EQ(hours(1) + minutes(20), seen.calDur(4));
  EXPECT_EQ(3, seen.unitBatchSize);
  EXPECT_EQ((std::map<std::string, int>{{"M1", 4}}), seen.getUnitBatchSizeWithResource());
}

// Cloning looks up the new plan by resource id and pairs it with the existing record. The copy
// stays on the same resource object, and the original keeps its own plan.
TEST_F(CandidateOnPlan, CloneSharesTheRecordAndTakesTheOtherPlan) {
  const CandidateResource original(record, machine);
  const boost::shared_ptr<aps::Solution> copyOfPlan = machine->getCurentSolution()->clone();
  const auto before = aps::ObjectPool<CandidateResource>::liveCount();
  {
    const boost::shared_ptr<CandidateResource> copy = original.clone({{"M1", copyOfPlan}});
    EXPECT_EQ(aps::ObjectPool<CandidateResource>::liveCount(), before + 1);
    EXPECT_EQ(copy->getImpl(), record);
    EXPECT_EQ(copy->getSolution(), copyOfPlan);
    EXPECT_EQ(copy->resource(), machine);
    // shared_from_this works only if the returned pointer really owns the pooled object, so this
    // checks how the clone was created.
    EXPECT_EQ(copy->shared_from_this(), copy);
    EXPECT_EQ(original.getSolution(), machine->getCurentSolution());
  }
  // The copy was released at the end of the inner block, so the pool's live count must be back
  // where it started.
  EXPECT_EQ(aps::ObjectPool<CandidateResource>::liveCount(), before);
}

using CandidateOnPlanDeathTest = CandidateOnPlan;

// Each expected text is part of the asserted expression and shows which precondition failed. The
// role needs a record, and also a resource when the record names no role; cloning needs a bound
// plan and a map entry for its resource. Unlike bindSolution, clone does not tolerate a missing
// entry.
TEST_F(CandidateOnPlanDeathTest, MissingRecordPlanOrMapEntryIsAFailedAssertion) {
  const CandidateResource recordOnly(record);
  const CandidateResource noRecord(machine);
  const CandidateResource bound(record, machine);
  EXPECT_EXIT(noRecord.isMainResource(), ::testing::KilledBySignal(SIGABRT), "impl_");
  EXPECT_EXIT(recordOnly.isMainResource(), ::testing::KilledBySignal(SIGABRT), "resource_");
  EXPECT_EXIT(recordOnly.clone({{"M1", machine->getCurentSolution()}}), ::testing::KilledBySignal(SIGABRT),
              "solution_");
  EXPECT_EXIT(bound.clone({{"T1", tool->getCurentSolution()}}), ::testing::KilledBySignal(SIGABRT),
              "solutions.end");
}

}  // namespace
