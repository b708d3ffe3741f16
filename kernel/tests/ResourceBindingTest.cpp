// Resources read from their records: defaults, capacity rules, calendars,
// duration logics, cycles, specs, fixed placements and the four kinds, with
// the errors that name the failing key.
#include <gtest/gtest.h>

#include <log4cplus/loglevel.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ContinuousResource.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/SingleResource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/SpecReq.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Resource;
using testsupport::at;
using testsupport::parseJson;
using testsupport::thrownBy;

// The fixed pieces a resource record may bring, under the names the loader
// registers them by.
objweave::ClassRegister& pieceKinds() {
  // Built once, on the first call, and kept for the whole run, so the address the tests pass to
  // decodeInto stays valid.
  static objweave::ClassRegister kinds = [] {
    objweave::ClassRegister r;
    // The string is the key that wraps a piece inside fixedSchedules, as in {"processSchedule":
    // {...}}. A key that is not registered here makes binding fail with "miss register".
    r.regClass<aps::ProcessSchedule>("processSchedule");
    r.regClass<aps::SetupSchedule>("setupSchedule");
    r.regClass<aps::CleanupSchedule>("cleanupSchedule");
    return r;
  }();
  return kinds;
}

// The tests lean on two details: the free hour from 12 to 13, which normalising turns into a slot
// of its own, and the blockCount that only the afternoon gives.
const char* kCalendar = R"([{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"},
                            {"timeBegin": "2021-03-04 13:00:00", "timeEnd": "2021-03-04 17:00:00", "blockCount": 5}])";

// A record with the required keys and `more` members added.
Json::Value record(const std::string& more = "") {
  // `more` is pasted in as raw JSON members without a leading comma. It comes last, so a key it
  // repeats replaces the one before it; the tests with placements rely on this to override the
  // empty fixedSchedules.
  std::string text = std::string(R"({"resourceId": "R1", "resourceCode": "RC1", "fixedSchedules": [], "availableTimes": )") +
                     kCalendar + (more.empty() ? "" : ", " + more) + "}";
  return parseJson(text);
}

// Decodes into the requested kind, so one record can be tried on each resource class. Errors from
// decoding pass through to the caller.
template <class R = Resource>
std::unique_ptr<R> bound(const Json::Value& json) {
  // On the heap the resource keeps its address when the pointer is returned. Fixed pieces refer
  // back to the resource they were bound with, so that address must not change.
  std::unique_ptr<R> resource(new R(false));
  testsupport::decodeInto(json, *resource, false, &pieceKinds());
  return resource;
}

// The record is spelled out instead of taken from record(), because it also leaves out
// resourceCode: only the three required keys remain.
TEST(ResourceBinding, MinimalRecordTakesTheDefaults) {
  auto r = bound(parseJson(std::string(R"({"resourceId": "R1", "fixedSchedules": [], "availableTimes": )") +
                           kCalendar + "}"));
  EXPECT_EQ(r->resourceType, aps::ResourceTypeEnum::mainResource);
  EXPECT_EQ(r->processDurationLogic, Resource::MainResource);
  EXPECT_EQ(r->setupandCleanupDurationLogic, Resource::MainResource);
  EXPECT_EQ(r->dynamicSetupandCleanupDurationLogic, Resource::Static);
  EXPECT_EQ(r->overlapType, Resource::TASK_NUM_LIMIT);
  EXPECT_EQ(r->maxBatchSize, 1u);
  EXPECT_TRUE(r->available);
  EXPECT_TRUE(r->observeLineRules);
  EXPECT_FALSE(r->infinity);
  EXPECT_EQ(r->theWayToGetTimeBlock, aps::TheWayToGetTimeBlockEnum::anywhere);
  EXPECT_EQ(r->getType(), 0);
  // The container exists even though the list of fixed pieces is empty.
  ASSERT_NE(r->getFixedSchedulesContainer(), nullptr);
  // The calendar is normalised: the hole becomes an invalid slot.
  const auto& slots = r->availableTimes.time_slots_;
  // Two slots from the record plus the hole make three. The check is an ASSERT because slots[1] is
  // read next.
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_FALSE(slots[1].valid);
  EXPECT_EQ(slots[1].begin_time_, at(12));
  // A resource that is never bound has the same duration logics.
  const Resource unbound(true);
  // Nothing is decoded here, so these values come from construction and do not depend on a record
  // passing through the binding.
  EXPECT_EQ(unbound.processDurationLogic, Resource::MainResource);
  EXPECT_EQ(unbound.dynamicSetupandCleanupDurationLogic, Resource::Static);
  EXPECT_EQ(unbound.resourceType, aps::ResourceTypeEnum::mainResource);
}

// Where the defaults test checks the same member, the value given here differs from that default,
// so a key that is silently skipped shows up as a failure.
TEST(ResourceBinding, KeysAreRead) {
  auto r = bound(record(R"("groupId": "G", "line": "L2", "bufferTimeBefore": "00:10:00", "tags": ["b", "a"],
      "resourceType": "toolResource", "processDurationLogic": "Max", "setupandCleanupDurationLogic": "Average",
      "dynamicSetupandCleanupDurationLogic": "Dynamic", "maxBatchSize": 3, "theWayToGetTimeBlock": "shiftBeginTime",
      "variableWorkingHours": true, "subTaskTypes": ["processSchedule", "setupSchedule"], "overlapType": "SUM_LIMIT",
      "bottleneckResource": true, "available": false, "observeLineRules": false)"));
  EXPECT_EQ(r->groupId, "G");
  EXPECT_EQ(r->line, "L2");
  EXPECT_EQ(r->bufferTimeBefore, minutes(10));
  // The record lists b before a; the tags are held as a set, so their order in the record is lost.
  EXPECT_EQ(r->tags, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(r->resourceType, aps::ResourceTypeEnum::toolResource);
  EXPECT_EQ(r->processDurationLogic, Resource::Max);
  EXPECT_EQ(r->setupandCleanupDurationLogic, Resource::Average);
  EXPECT_EQ(r->dynamicSetupandCleanupDurationLogic, Resource::Dynamic);
  EXPECT_EQ(r->theWayToGetTimeBlock, aps::TheWayToGetTimeBlockEnum::shiftBeginTime);
  EXPECT_TRUE(r->variableWorkingHours);
  // subTaskTypes lists process and setup only, so a cleanup piece is refused.
  EXPECT_TRUE(r->takes(aps::ScheduleTypeEnum::setupSchedule));
  EXPECT_FALSE(r->takes(aps::ScheduleTypeEnum::cleanupSchedule));
  EXPECT_EQ(r->overlapType, Resource::SUM_LIMIT);
  EXPECT_TRUE(r->bottleneckResource);
  EXPECT_FALSE(r->available);
  EXPECT_FALSE(r->observeLineRules);
  // Every slot offers at least maxBatchSize units; more when it says so.
  EXPECT_EQ(r->availableTimes.time_slots_.front().blockCount, 3u);
  // The morning names no blockCount and is raised to 3, while the afternoon keeps its 5 because
  // that is already above 3. back() is the afternoon, with the invalid noon slot in between.
  EXPECT_EQ(r->availableTimes.time_slots_.back().blockCount, 5u);
}

// Two families of error are told apart: parse errors, which must start with the failing key, and
// the resource's own checks, whose text must match in full.
TEST(ResourceBinding, BadRecordsNameTheKey) {
  struct Case {
    const char* name;
    Json::Value json;
    bool parseError;  // else the std::runtime_error with the system's own text
    // Left empty for the rows that expect a std::runtime_error, where it is not compared.
    const char* key;
    // Part of the message for a parse error, the complete message otherwise.
    const char* what;
  };
  // Each record() call yields a separate value, so removing a key here does not touch the other
  // cases.
  Json::Value noFixed = record();
  noFixed.removeMember("fixedSchedules");
  Json::Value noId = record();
  noId.removeMember("resourceId");
  Json::Value noCalendar = record();
  noCalendar.removeMember("availableTimes");
  // Names of logics and overlap types are case-sensitive: "max" is refused although "Max" binds,
  // and an empty name is an error, not a request for the default. The resource's own messages
  // identify it differently: the overlap error by resourceCode RC1, the errors about fixed pieces
  // by resourceId R1.
  const std::vector<Case> cases = {
      {"no fixedSchedules", noFixed, true, "fixedSchedules", "should be a object array"},
      {"no resourceId", noId, true, "resourceId", "not found"},
      {"no availableTimes", noCalendar, true, "availableTimes", "not found"},
      {"lower-case logic", record(R"("processDurationLogic": "max")"), true, "processDurationLogic",
       "duration logic value is [max]"},
      {"unknown setup logic", record(R"("setupandCleanupDurationLogic": "Longest")"), true,
       "setupandCleanupDurationLogic", "duration logic value is [Longest]"},
      {"empty dynamic logic", record(R"("dynamicSetupandCleanupDurationLogic": "")"), true,
       "dynamicSetupandCleanupDurationLogic", "duration logic value is []"},
      {"unknown piece kind", record(R"("fixedSchedules": [{"bakeSchedule": {}}])"), true, "fixedSchedules",
       "bakeSchedule miss register"},
      {"lower-case overlap type", record(R"("overlapType": "sum_limit")"), false, "",
       " resource:RC1OverlapType error, current value is:sum_limit"},
      {"fixed piece without operation",
       record(R"("fixedSchedules": [{"processSchedule": {"occupyTime": [
           {"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 09:00:00"}]}}])"),
       false, "", "资源:[R1]存在占位为没有工序id的情况!"},
      {"fixed piece without time",
       record(R"("fixedSchedules": [{"processSchedule": {"operationId": "X", "occupyTime": []}}])"), false, "",
       "资源:[R1]存在占位为没有占用时间的情况!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh resource per case, since a failed decode may leave the previous one partly filled.
    Resource r(false);
    const auto thrown = thrownBy([&] { testsupport::decodeInto(c.json, r, false, &pieceKinds()); });
    // A case that does not throw ends the whole test, because the checks below read the caught
    // error; later rows are then not run.
    ASSERT_TRUE(thrown.thrown);
    if (c.parseError) {
      // How the binding library prefixes its own paths is its business; the
      // failing key and the reason are what a user needs.
      ASSERT_NE(thrown.as<objweave::ParseErrorException>(), nullptr) << thrown.type;
      // rfind with position 0 can only match at the very start, so this is a "starts with" test.
      EXPECT_EQ(thrown.what.rfind(c.key, 0), 0u) << thrown.what;
      EXPECT_NE(thrown.what.find(c.what), std::string::npos) << thrown.what;
    } else {
      EXPECT_EQ(thrown.type, "std::runtime_error");
      EXPECT_EQ(thrown.what, c.what);
    }
  }
}

TEST(ResourceBinding, CapacityRules) {
  fakes::PlannedOperation op;
  // 2 per unit times a quantity of 2.5 gives the 5 expected below under SUM_LIMIT.
  op.unitBatchSize = 2;
  op.quantity = 2.5;
  aps::ProcessSchedule piece(hours(1));
  piece.setOperation(&op);

  // With the default TASK_NUM_LIMIT the piece counts as 2, its unit batch size; SUM_LIMIT
  // multiplies by the quantity and gets 2 x 2.5 = 5.
  EXPECT_EQ(bound(record())->getCount(piece), 2u);
  EXPECT_EQ(bound(record(R"("overlapType": "SUM_LIMIT")"))->getCount(piece), 5u);
  // A share of a unit takes a whole one: 5.5 units beside 9 must not fit
  // under a limit of 14. Only the arithmetic's rounding is forgiven.
  const struct {
    int unit;
    double quantity;
    std::size_t count;
  } shares[] = {{1, 5.5, 6u}, {2, 0.25, 1u}, {1, 3.0000000001, 3u}, {1, 2.9999999999, 3u}, {3, 0.0, 0u}};
  // Rounded down, 5.5 would count as 5, and 5 + 9 = 14 would just fit; rounded up it is 6, and 15
  // does not. In the table 2 x 0.25 = 0.5 becomes 1, while 3.0000000001 stays 3 instead of
  // becoming 4.
  const auto sumLimit = bound(record(R"("overlapType": "SUM_LIMIT")"));
  for (const auto& c : shares) {
    fakes::PlannedOperation share;
    share.unitBatchSize = c.unit;
    share.quantity = c.quantity;
    aps::ProcessSchedule shared(hours(1));
    shared.setOperation(&share);
    EXPECT_EQ(sumLimit->getCount(shared), c.count) << c.unit << " x " << c.quantity;
  }

  // infinity wins over the maxBatchSize of 5 in the same record, and the raised limit reaches the
  // slots too.
  auto infinite = bound(record(R"("infinity": true, "maxBatchSize": 5)"));
  EXPECT_EQ(infinite->maxBatchSize, std::numeric_limits<unsigned long>::max());
  EXPECT_EQ(infinite->availableTimes.time_slots_.front().blockCount, std::numeric_limits<unsigned long>::max());
  // On an infinite resource a piece uses up no units, although the same piece counts as 2 or 5
  // elsewhere.
  EXPECT_EQ(infinite->getCount(piece), 0u);

  // The capture must exist before the resource is bound, because the error is logged during
  // decoding.
  testsupport::LogCapture log;
  auto zero = bound(record(R"("maxBatchSize": 0)"));
  // Zero is reported and raised to 1; the record is still accepted.
  EXPECT_EQ(zero->maxBatchSize, 1u);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "Resource:RC1 maxBatchSize is 0!")) << log.text();

  // A piece read from a file and not yet linked has nothing to count by.
  aps::ProcessSchedule unlinked(hours(1));
  // The count is worked out from the operation's batch size and quantity, so a missing operation
  // is an error and not a count of 0.
  EXPECT_EQ(thrownBy([&] { bound(record())->getCount(unlinked); }).type, "std::logic_error");
}

TEST(ResourceBinding, CyclesAreSortedAndDuplicatesLoggedOnce) {
  testsupport::LogCapture log;
  auto r = bound(record(R"("continuousProductionCycles": [
      {"continuousProductionDur": "02:00:00", "switchDur": "00:10:00", "toleranceDur": "00:00:00"},
      {"continuousProductionDur": "01:00:00", "switchDur": "00:20:00", "toleranceDur": "00:00:00"},
      {"continuousProductionDur": "02:00:00", "switchDur": "00:30:00", "toleranceDur": "00:00:00"}])"));
  // Duplicates are only reported: both two-hour cycles stay in the list.
  ASSERT_EQ(r->continuousProductionCycles.size(), 3u);
  EXPECT_EQ(r->continuousProductionCycles[0].continuousProductionDur, hours(1));
  EXPECT_EQ(r->continuousProductionCycles[1].switchDur, minutes(10)) << "equal lengths keep their order";
  EXPECT_EQ(r->continuousProductionCycles[2].switchDur, minutes(30));
  // Counting whole messages shows that the warning comes once; a plain contains() would also pass
  // if it were repeated.
  int duplicates = 0;
  for (const auto& line : log.records()) {
    if (line.message == "continuousProductionCycles :continuousProductionDur hasDuplicates! ") ++duplicates;
  }
  EXPECT_EQ(duplicates, 1) << log.text();

  // toleranceDur has no default, even though the cycles above set it to zero. The text is searched
  // for anywhere, as a path may stand in front of it.
  const auto missing = thrownBy([] {
    bound(record(R"("continuousProductionCycles": [{"continuousProductionDur": "02:00:00", "switchDur": "00:10:00"}])"));
  });
  EXPECT_NE(missing.what.find("toleranceDur not found"), std::string::npos) << missing.what;
}

TEST(ResourceBinding, FixedPlacementsStartEveryPlan) {
  auto r = bound(record(R"("subTaskTypes": ["processSchedule"], "fixedSchedules": [
      {"processSchedule": {"operationId": "F1", "occupyTime": [
          {"timeBegin": "2021-03-04 09:00:00", "timeEnd": "2021-03-04 10:00:00"}]}}])"));
  ASSERT_EQ(r->getFixedSchedules().size(), 1u);
  // The resource owns the piece; this pointer is only borrowed and is valid while r keeps it.
  aps::Schedule* fixed = r->getFixedSchedules()[0].get();
  // Binding has already assigned the piece to its resource, without a separate call.
  EXPECT_EQ(fixed->getAssignedResources().count(r.get()), 1u);
  EXPECT_EQ(r->getFixedSchedulesContainer()->getSchedules(), std::vector<aps::Schedule*>{fixed});

  // The record brings only the id F1. A piece without a linked operation cannot be counted, so the
  // link is made before the plan is set up.
  fakes::PlannedOperation op("F1");
  fixed->setOperation(&op);
  r->getCurentSolution()->init();
  EXPECT_EQ(r->getCurentSolution()->getAllSchedules(), std::vector<aps::Schedule*>{fixed});
  // The morning slot runs from 8 to 12 and the fixed piece takes 9 to 10, so the first free
  // stretch now ends at 9.
  EXPECT_EQ(r->getCurentSolution()->getFreeTime().time_slots_[0].end_time_, at(9));

  // What is placed in the plan becomes fixed on demand.
  aps::ProcessSchedule later(hours(1));
  later.setOperation(&op);
  // 14 to 15 lies inside the afternoon slot, 13 to 17, and takes one of its units.
  later.setTimeBlock(Resource::Block({r->availableTimes.time_slots_.back().newFromThis(at(14), at(15), 1)}));
  // Must succeed, or the step below would have just the recorded piece to fix.
  ASSERT_TRUE(r->getCurentSolution()->addSchedule(&later, true));
  r->setSolutionAsFixed();
  EXPECT_EQ(r->getFixedSchedulesContainer()->getSchedules().size(), 2u);
  // After a new init both pieces are back in the plan: the one from the record and the one placed
  // later.
  r->init(true);
  EXPECT_EQ(r->getCurentSolution()->getAllSchedules().size(), 2u);
}

// One record suits all four kinds. SingleResource shares code 0 with a plain Resource, so the code
// alone does not tell these two apart.
TEST(ResourceKinds, CodesAndBinding) {
  EXPECT_EQ(bound<aps::SingleResource>(record())->getType(), 0);
  EXPECT_EQ(bound<aps::ContinuousResource>(record())->getType(), 1);
  EXPECT_EQ(bound<aps::MultipleResource>(record())->getType(), 2);
  EXPECT_EQ(bound<aps::FurnaceResource>(record())->getType(), 3);
}

TEST(ResourceSpecs, RequestsAreFoundByNameAndKey) {
  aps::SpecReqT<std::string> a, b, c;
  a.name = "color";
  a.key = "";
  b.name = "color";
  b.key = "front";
  c.name = "size";
  Resource r(false);
  // The list holds plain pointers, so the requests must outlive the resource; they are declared
  // before it and are therefore destroyed after it.
  r.specReqs = {&c, &b, &a};
  // The requests go in out of order and are sorted with SpecKey's comparator before the lookup.
  // Keep the two together: the test makes no lookup on an unsorted list.
  std::stable_sort(r.specReqs.begin(), r.specReqs.end(), aps::SpecKey::Comparator());
  aps::SpecKey key;
  key.name = "color";
  key.key = "front";
  EXPECT_EQ(r.findSpecs(key), std::vector<aps::SpecReq*>{&b});
  // The name "color" still matches two requests, but no request has this key, so a match on the
  // name alone is not enough.
  key.key = "back";
  EXPECT_TRUE(r.findSpecs(key).empty());
}

}  // namespace
