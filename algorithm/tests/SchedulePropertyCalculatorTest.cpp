// Process, setup and cleanup durations of a placement: one operation on one
// candidate (fixed durations against duration rules), the combination of
// main and tool candidates by the main resource's logic, which pieces are
// made, the static switch-over, and the errors bad candidates give.
#include "algorithm/calculator/SchedulePropertyCalculator.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "testsupport/Thrown.h"

namespace {

using algorithm::SchedulePropertyCalculator;
using aps::OperationSchedule;
using aps::Resource;
using aps::ScheduleTypeEnum;
using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::milliseconds;
using boost::posix_time::minutes;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
using testsupport::thrownBy;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;
typedef aps::CandidateResourceImpl::DurationCalInfo DurationRule;

// An operation with the quantity and the fixed durations a test sets.
class TimedOperation : public fakes::PlannedOperation {
 public:
  explicit TimedOperation(std::string id) : PlannedOperation(std::move(id)) {}

  // A null pointer, the default, means the operation has no fixed duration and the candidate's
  // rule decides. A pointer to zero is a value of its own, which the calculator treats
  // differently.
  boost::shared_ptr<time_duration> fixedSetup, fixedProcess, fixedCleanup;

  boost::shared_ptr<time_duration> getSetupDur() const override { return fixedSetup; }
  boost::shared_ptr<time_duration> getProcessDur() const override { return fixedProcess; }
  boost::shared_ptr<time_duration> getCleanupDur() const override { return fixedCleanup; }
};

boost::shared_ptr<time_duration> fixed(time_duration d) { return boost::make_shared<time_duration>(d); }

// Leaves `taskDurationEffective` unset, so the operation's quantity has no influence on the
// result.
DurationRule fixedRule(time_duration d) {
  DurationRule rule;
  rule.fixedDur = fixed(d);
  return rule;
}

const time_duration kZero(0, 0, 0);
// The default for resource(). It leaves out the buffer piece, and a test that needs fewer pieces
// passes its own set.
const std::set<ScheduleTypeEnum::Type> kAllPieces = {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule,
                                                     ScheduleTypeEnum::cleanupSchedule};

// Each test runs with its own calculator installed in the process-wide CalculatorMgr, because
// OperationSchedule::init() finds the calculator there and not through an argument. The earlier
// calculator is put back afterwards so that other tests in the same process are not affected.
class SchedulePropertyCalculatorTest : public testing::Test {
 protected:
  void SetUp() override {
    saved = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = calculator;
  }
  void TearDown() override { aps::CalculatorMgr::instance().propertyCalculator = saved; }

  // Registers the resource under its id, replacing an entry of the same name. Candidates built
  // earlier share the old object, so changes made through the map after a replacement don't reach
  // them.
  boost::shared_ptr<Resource> resource(const std::string& id, std::set<ScheduleTypeEnum::Type> pieces = kAllPieces) {
    auto r = boost::make_shared<Resource>(false);
    r->resourceId = id;
    for (ScheduleTypeEnum::Type t : pieces) r->subTaskTypes.insert(objweave::EnumHelper<ScheduleTypeEnum>(t));
    resources[id] = r;
    return r;
  }

  // A candidate on `resourceId` (made when new) whose three rules are fixed
  // durations.
  Candidate candidate(const std::string& resourceId, time_duration process, time_duration setup = kZero,
                      time_duration cleanup = kZero) {
    // A resource already in the map is reused as it is. A test that wants a resource with fewer
    // pieces must therefore call resource() before the first candidate() for that id.
    if (!resources.count(resourceId)) resource(resourceId);
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resourceId;
    record->processDuration = fixedRule(process);
    record->setupDuration = fixedRule(setup);
    record->cleanupDuration = fixedRule(cleanup);
    return boost::make_shared<aps::CandidateResource>(record, resources.at(resourceId));
  }

  // Binds the placement to the fixture's `op`, so quantity or fixed durations set on `op` later
  // are seen by the next calculation. A placement of another operation has to be built directly.
  boost::shared_ptr<OperationSchedule> schedule(Candidate main, std::vector<Candidate> tools = {}) {
    return aps::TBQ_SharedNew<OperationSchedule>(op, main, tools);
  }

  // A placement whose combination is set as it is, without the checks of
  // the constructors.
  boost::shared_ptr<OperationSchedule> looseSchedule(Candidate main, std::vector<Candidate> tools = {}) {
    // Built from the operation alone, the placement has no candidates yet. The next step sets the
    // combination, which is how null or incomplete candidates get as far as the calculator.
    auto s = aps::TBQ_SharedNew<OperationSchedule>(&op);
    s->setCandidateResources(boost::make_shared<aps::CandidateResources>(main, tools));
    return s;
  }

  // EXPECT_NE doesn't stop the test, so a missing piece must not be dereferenced here. The special
  // value returned instead differs from every ordinary duration, so the caller's comparison fails
  // as well.
  static time_duration pieceDur(const OperationSchedule& s, ScheduleTypeEnum::Type type) {
    const aps::WorkSchedule* piece = s.getSchedule(type);
    EXPECT_NE(piece, nullptr) << "no piece of type " << type;
    return piece ? piece->getDur() : time_duration(boost::posix_time::not_a_date_time);
  }

  // Runs both steps a placement needs: calProcessDur() for the process piece, then
  // updateSwitchDur() for setup and cleanup. Both are expected to return true even when there is
  // nothing to calculate. The parameter holds a plain pointer, so `s` has to outlive the calls.
  void initialise(OperationSchedule& s) {
    aps::PropertyCalculator::Parameter parameter(&s, boost::posix_time::ptime(), boost::shared_ptr<void>());
    EXPECT_TRUE(calculator->calProcessDur(parameter));
    EXPECT_TRUE(calculator->updateSwitchDur(parameter));
  }

  // Created by its initialiser, before SetUp() runs, so the manager is handed a calculator that
  // exists.
  boost::shared_ptr<SchedulePropertyCalculator> calculator = boost::make_shared<SchedulePropertyCalculator>();
  boost::shared_ptr<aps::PropertyCalculator> saved;
  std::map<std::string, boost::shared_ptr<Resource>> resources;
  TimedOperation op{"op1"};
};

// The tools are first reduced to their longest duration, 45 min, and that one value is combined
// with the main duration. Average therefore gives (30 + 45) / 2 = 37.5 min, not the mean of all
// three, and Min gives 30 rather than the shorter tool's 20. Without tools the tool part counts as
// zero: Min gives 0, Average gives (30 + 0) / 2 = 15 min, and 3 microseconds halve to 1 because
// the division truncates. Dynamic and Static give zero in this calculation.
TEST_F(SchedulePropertyCalculatorTest, TheMainResourcesLogicCombinesMainAndToolDurations) {
  struct Case {
    Resource::DurationLogic logic;
    bool withTools;
    time_duration mainDur;
    time_duration expected;
  };
  // Tools take 20 and 45 min where they are used.
  const std::vector<Case> cases = {
      {Resource::Max, true, minutes(30), minutes(45)},
      {Resource::Min, true, minutes(30), minutes(30)},
      {Resource::Average, true, minutes(30), minutes(37) + seconds(30)},
      {Resource::ToolResource, true, minutes(30), minutes(45)},
      {Resource::MainResource, true, minutes(30), minutes(30)},
      {Resource::Dynamic, true, minutes(30), kZero},
      {Resource::Static, true, minutes(30), kZero},
      {Resource::Max, false, minutes(30), minutes(30)},
      {Resource::Min, false, minutes(30), kZero},
      {Resource::Average, false, minutes(30), minutes(15)},
      {Resource::Average, false, microseconds(3), microseconds(1)},
      {Resource::ToolResource, false, minutes(30), kZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("logic " + std::to_string(c.logic) + (c.withTools ? " with tools" : " without tools"));
    // Without this, candidate() would reuse M1 with the logic the previous case set on it, and the
    // first half of the loop relies on an untouched setup and cleanup logic.
    resources.clear();
    std::vector<Candidate> tools;
    if (c.withTools) tools = {candidate("T1", minutes(20), minutes(20), minutes(20)),
                              candidate("T2", minutes(45), minutes(45), minutes(45))};
    // The candidate shares the resource object with the map, so the logic set through the map
    // below takes effect on this candidate too.
    Candidate main = candidate("M1", c.mainDur, c.mainDur, c.mainDur);

    // Processing follows "processDurationLogic" alone.
    resources.at("M1")->processDurationLogic = c.logic;
    auto processing = schedule(main, tools);
    initialise(*processing);
    EXPECT_EQ(pieceDur(*processing, ScheduleTypeEnum::processSchedule), c.expected);
    // The setup logic is still the resource's default here, and it keeps the main duration even
    // where a tool takes 45 min.
    EXPECT_EQ(pieceDur(*processing, ScheduleTypeEnum::setupSchedule), c.mainDur);

    // Setup and cleanup follow "setupandCleanupDurationLogic" alone.
    resources.at("M1")->processDurationLogic = Resource::MainResource;
    resources.at("M1")->setupandCleanupDurationLogic = c.logic;
    // A new placement, so the pieces sized under the first logic can't be mistaken for results of
    // the second.
    auto switching = schedule(main, tools);
    initialise(*switching);
    EXPECT_EQ(pieceDur(*switching, ScheduleTypeEnum::processSchedule), c.mainDur);
    EXPECT_EQ(pieceDur(*switching, ScheduleTypeEnum::setupSchedule), c.expected);
    EXPECT_EQ(pieceDur(*switching, ScheduleTypeEnum::cleanupSchedule), c.expected);
  }
}

TEST_F(SchedulePropertyCalculatorTest, ARuleAddsItsRateForTheQuantityRoundedUpToSecondsToItsFixedPart) {
  // 10 min fixed, 1 h per 40 units.
  DurationRule rule = fixedRule(minutes(10));
  // The rate part is optional and has to be created before its fields can be written.
  rule.taskDurationEffective.emplace();
  rule.taskDurationEffective->dur = hours(1);
  rule.taskDurationEffective->quantity = 40;
  Candidate main = candidate("M1", kZero);
  // The three rules are replaced in the candidate's own record after it was built; the calculator
  // reads them at each call.
  main->getImpl()->processDuration = rule;
  main->getImpl()->setupDuration = rule;
  main->getImpl()->cleanupDuration = rule;

  // 100 units take 100 / 40 h = 2 h 30 min, plus 10 min fixed. One unit takes 90 s. 0.01 units
  // take 0.9 s, which is rounded up to a full second before the fixed part is added.
  const std::vector<std::pair<double, time_duration>> cases = {
      {100, hours(2) + minutes(40)},
      {1, minutes(11) + seconds(30)},
      {0.01, minutes(10) + seconds(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    op.quantity = c.first;
    EXPECT_EQ(calculator->getProcessDur(op, main), c.second);
    EXPECT_EQ(calculator->getSetupDur(op, main), c.second);
    EXPECT_EQ(calculator->getCleanupDur(op, main), c.second);
  }
}

TEST_F(SchedulePropertyCalculatorTest, FixedDurationsOfTheOperationWinOverTheRulesExceptAProcessUnderASecond) {
  Candidate main = candidate("M1", minutes(30), minutes(5), minutes(7));
  struct Case {
    const char* name;
    boost::shared_ptr<time_duration> process, setup, cleanup;
    time_duration expectedProcess, expectedSetup, expectedCleanup;
  };
  // The limit for the process is inclusive: 500 ms falls back to the rule's 30 min, while exactly
  // 1 s is used. Setup and cleanup have no such limit, so a zero there replaces the rule's 5 and 7
  // min, and just a null pointer falls back.
  const std::vector<Case> cases = {
      {"none", nullptr, nullptr, nullptr, minutes(30), minutes(5), minutes(7)},
      {"half a second of process counts as none", fixed(milliseconds(500)), nullptr, nullptr, minutes(30),
       minutes(5), minutes(7)},
      {"one second of process is used", fixed(seconds(1)), nullptr, nullptr, seconds(1), minutes(5), minutes(7)},
      {"zero setup and cleanup are used", nullptr, fixed(kZero), fixed(kZero), minutes(30), kZero, kZero},
      {"every fixed duration", fixed(hours(2)), fixed(minutes(12)), fixed(minutes(3)), hours(2), minutes(12),
       minutes(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three are assigned in every case, nulls included, because `op` is shared and would
    // otherwise keep the previous case's values.
    op.fixedProcess = c.process;
    op.fixedSetup = c.setup;
    op.fixedCleanup = c.cleanup;
    EXPECT_EQ(calculator->getProcessDur(op, main), c.expectedProcess);
    EXPECT_EQ(calculator->getSetupDur(op, main), c.expectedSetup);
    EXPECT_EQ(calculator->getCleanupDur(op, main), c.expectedCleanup);
  }
}

TEST_F(SchedulePropertyCalculatorTest, OnlyThePiecesTheResourcesTakeAreMadeOrChanged) {
  // Declared before the candidate so that candidate() finds this M1 without setup, rather than
  // making one that takes all pieces.
  resource("M1", {ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule});
  auto s = schedule(candidate("M1", hours(1), minutes(5), minutes(7)));
  // A setup piece put in by hand. M1 doesn't take setup, so the calculator must neither replace
  // this piece nor resize it to the rule's 5 min.
  aps::WorkSchedule* earlierSetup = s->setupSchedule(minutes(2));
  earlierSetup->setDynamicDur(minutes(2));
  initialise(*s);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule), earlierSetup);
  EXPECT_EQ(earlierSetup->getDur(), minutes(2));
  EXPECT_EQ(pieceDur(*s, ScheduleTypeEnum::processSchedule), hours(1));
  EXPECT_EQ(pieceDur(*s, ScheduleTypeEnum::cleanupSchedule), minutes(7));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::bufferSchedule), nullptr);

  // A tool that takes setup makes the combination take it.
  resource("T1", {ScheduleTypeEnum::setupSchedule});
  // M1 still takes no setup itself. The tool's part is just that the piece gets made; its length
  // is the 5 min of M1's rule, not the tool's zero.
  auto withTool = schedule(candidate("M1", hours(1), minutes(5), minutes(7)), {candidate("T1", kZero)});
  initialise(*withTool);
  EXPECT_EQ(pieceDur(*withTool, ScheduleTypeEnum::setupSchedule), minutes(5));
}

// One hour per unit without a fixed part, so the quantity can be read off the result: 1 unit gives
// 1 h, 2 units give 2 h. Cleanup keeps its zero rule.
TEST_F(SchedulePropertyCalculatorTest, InitialisingAgainResizesThePiecesItMadeBefore) {
  DurationRule rule;
  rule.taskDurationEffective.emplace();
  rule.taskDurationEffective->dur = hours(1);
  rule.taskDurationEffective->quantity = 1;
  Candidate main = candidate("M1", kZero);
  main->getImpl()->processDuration = rule;
  main->getImpl()->setupDuration = rule;
  auto s = schedule(main);
  op.quantity = 1;
  s->init();  // through the calculator manager, as the kernel does
  // Kept to show that the second calculation changes this same piece and doesn't put a new one in
  // its place, which would leave earlier pointers stale.
  aps::WorkSchedule* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->getDur(), hours(1));
  // A zero duration still produces a piece, of zero length; pieceDur() would report a missing one.
  EXPECT_EQ(pieceDur(*s, ScheduleTypeEnum::cleanupSchedule), kZero);

  op.quantity = 2;
  initialise(*s);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule), process);
  EXPECT_EQ(process->getDur(), hours(2));
  EXPECT_EQ(pieceDur(*s, ScheduleTypeEnum::setupSchedule), hours(2));
}

TEST_F(SchedulePropertyCalculatorTest, APlacementWithoutMainCandidateIsLeftAsItIs) {
  // Two ways to have no main candidate: here no combination was ever set, and below there is a
  // combination whose main candidate is null. Both count as success without pieces, not as errors.
  auto bare = aps::TBQ_SharedNew<OperationSchedule>(&op);
  initialise(*bare);
  EXPECT_TRUE(bare->getWorkSchedules().empty());

  auto noMain = looseSchedule(Candidate());
  initialise(*noMain);
  EXPECT_TRUE(noMain->getWorkSchedules().empty());
}

TEST_F(SchedulePropertyCalculatorTest, BadCandidatesAreErrorsNamingTheOperation) {
  // Two halves of a candidate: one has the record but no resource, the other the resource but no
  // record. Asking for a single duration needs the record, while the combined steps and the
  // switch-over also need the resource.
  auto recordOnly = boost::make_shared<aps::CandidateResource>(boost::make_shared<aps::CandidateResourceImpl>());
  auto resourceOnly = boost::make_shared<aps::CandidateResource>(resource("R1"));
  Candidate good = candidate("M1", hours(1));
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* what;
  };
  // The calls are stored and run later inside thrownBy(). They capture by reference, which works
  // because the candidates live until the end of the test. The tool cases pair a valid main
  // candidate with a bad tool, so a good main doesn't hide the error.
  const std::vector<Case> cases = {
      {"no candidate", [&] { calculator->getProcessDur(op, Candidate()); }, "operation [op1]: no candidate resource"},
      {"no record", [&] { calculator->getSetupDur(op, resourceOnly); },
       "operation [op1]: candidate resource without operation-on-resource record"},
      {"main without resource", [&] { initialise(*looseSchedule(recordOnly)); },
       "operation [op1]: candidate resource without resource"},
      {"tool without resource", [&] { initialise(*looseSchedule(good, {recordOnly})); },
       "operation [op1]: candidate resource without resource"},
      {"missing tool", [&] { initialise(*looseSchedule(good, {Candidate()})); }, "operation [op1]: no candidate resource"},
      {"switch-over without resource",
       [&] { calculator->getSwitchDur(*schedule(good), *schedule(good), recordOnly); },
       "operation [op1]: candidate resource without resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::Thrown thrown = thrownBy(c.call);
    EXPECT_EQ(thrown.type, "std::runtime_error");
    EXPECT_EQ(thrown.what, c.what);
  }

  // A process piece is a schedule but not a placement. The calculator casts it by reference, so
  // the mismatch shows up as std::bad_cast and not as a null result.
  auto piece = aps::TBQ_SharedNew<aps::ProcessSchedule>(hours(1));
  aps::PropertyCalculator::Parameter notAPlacement(piece.get(), boost::posix_time::ptime(), boost::shared_ptr<void>());
  EXPECT_NE(thrownBy([&] { calculator->calProcessDur(notAPlacement); }).as<std::bad_cast>(), nullptr);
  EXPECT_NE(thrownBy([&] { calculator->updateSwitchDur(notAPlacement); }).as<std::bad_cast>(), nullptr);
}

TEST_F(SchedulePropertyCalculatorTest, AStaticSwitchOverIsThePreviousCleanupPlusTheNextSetup) {
  TimedOperation next("op2");
  Candidate onLine = candidate("M1", hours(1), minutes(3), minutes(5));
  auto a = schedule(onLine);
  // Built directly because schedule() would bind the fixture's `op`; the two sides need separate
  // operations to show whose cleanup and whose setup is counted.
  auto b = aps::TBQ_SharedNew<OperationSchedule>(next, onLine, std::vector<Candidate>{});
  // 5 min cleanup of op1 plus 3 min setup of op2. Swapping the roles would give the same 8 min
  // here; the fixed durations below tell them apart.
  EXPECT_EQ(calculator->getSwitchDur(*a, *b, onLine), minutes(5) + minutes(3));

  // The operations' fixed durations win over the candidate's rules.
  op.fixedCleanup = fixed(minutes(20));
  // Zero is a given duration, so the sum is 20 + 0 min and not 20 + 3.
  next.fixedSetup = fixed(kZero);
  EXPECT_EQ(calculator->getSwitchDur(*a, *b, onLine), minutes(20));

  // With dynamic logic the static calculation contributes nothing, even though op1 still has its
  // fixed 20 min cleanup.
  resources.at("M1")->dynamicSetupandCleanupDurationLogic = Resource::Dynamic;
  EXPECT_EQ(calculator->getSwitchDur(*a, *b, onLine), kZero);
}

}  // namespace
