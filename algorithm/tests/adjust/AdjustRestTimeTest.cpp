// "adjustmentModuleForQXRestTime": a rest change re-places its operation with
// the new cleanup length and everything after it on its main resource,
// records the change in the cleanup piece, and leaves bad changes and bad
// files before anything is taken off.
#include <gtest/gtest.h>

#include <log4cplus/loglevel.h>

#include "adjust/AdjustPlant.h"
#include "algorithm/module/AdjustModuleForQXRestTime.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::AdjustModuleForQXRestTime;

// Every operation takes an hour and rests half an hour after it (its
// candidates' cleanup rule, or for "F" a fixed cleanup duration of its own).
// `extra` adds members to the candidate.
std::string restOn(const std::string& resource, const std::string& extra = "") {
  // The result is a bare JSON member without outer braces, so callers can append further members
  // of the operation after it. `extra` lands inside the candidate object, before its closing
  // brace, and therefore has to begin with a comma, as in `, "maxMadeBatch": 1`.
  return R"("operationOnResource": [{"resourceId": ")" + resource +
         R"(", "resourceType": "mainResource", "processDuration": {"taskDurationEffective": )"
         R"({"dur": "01:00:00", "quantity": 1}}, "cleanupDuration": {"fixedDur": "00:30:00"})" + extra + "}]";
}

// M1 holds A B C from 08:00, each an hour of work and a half-hour rest; M2
// holds E, which has no rest piece because M2 takes none; D is not planned.
class AdjustRestTime : public AdjustPlant {
 protected:
  void SetUp() override {
    // The base fixture is set up first because `resource` adds to the plant it prepares. Three
    // operations with their rests fill M1 from 08:00 to 12:30, so the first day still has room for
    // longer rests without spilling into the second.
    AdjustPlant::SetUp();
    resource("M1", twoDays());
    resource("M2", twoDays());
  }

  void planRests(aps::ApsContext& context, const std::string& fixedRestOfB = "") {
    // A non-empty `fixedRestOfB` puts a cleanup duration on the operation itself while the
    // candidate keeps its own half-hour rule, so B then carries two competing rest lengths. Left
    // empty, B is built exactly like A and C.
    const std::string b =
        fixedRestOfB.empty() ? restOn("M1") : R"("cleanupDur": ")" + fixedRestOfB + R"(", )" + restOn("M1");
    // D is among the records but not in the backlog, so it is loaded and can be named in a change
    // file while having no schedule.
    planRecords(context,
                {op("A", restOn("M1")), op("B", b), op("C", restOn("M1")), op("D", restOn("M1")),
                 op("E", restOn("M2"))},
                {"A", "B", "C", "E"});
  }

  void planRecords(aps::ApsContext& context, const std::vector<std::string>& records,
                   const std::vector<std::string>& backlog) {
    // The order matters here: loading fills the context with its resources, M1 must then accept
    // cleanup pieces, and the solver runs last. Inserting the type after the solve would come too
    // late for the rest pieces the tests read.
    load(context, records, backlog);
    resourceOf(context, "M1")->subTaskTypes.insert(
        objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::cleanupSchedule));
    const auto solver = module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                                             kSolverParameter + "}");
    // What the solver prints to standard output is captured and dropped so that it does not
    // clutter the test report.
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // "id HH:MM+rest minutes" of M1's operations in plan order.
  static std::string rests(const aps::ApsContext& context) {
    std::string text;
    for (aps::Operation* operation : resourceOf(context, "M1")->getOperations(boost::shared_ptr<std::string>(), true)) {
      const aps::OperationSchedule& schedule = *operation->getSchedule();
      // A missing cleanup piece is a null pointer and prints as "-", while a piece of zero length
      // prints as "0". The tests rely on the difference: a change without a duration leaves B with
      // "+0", not "+-".
      const aps::WorkSchedule* rest = schedule.getSchedule(aps::ScheduleTypeEnum::cleanupSchedule);
      // Minutes come from whole-number division of the seconds, so a rest of 00:10:00 is 600 / 60
      // = 10 and odd seconds would be dropped. The begin is cut to its first five characters,
      // HH:MM, so the day is not visible in this text.
      text += (text.empty() ? "" : " ") + operation->getId() + " " +
              boost::posix_time::to_simple_string(schedule.beginTime().time_of_day()).substr(0, 5) + "+" +
              (rest ? std::to_string(rest->getDur().total_seconds() / 60) : std::string("-"));
    }
    return text;
  }

  static aps::WorkSchedule* restPiece(const aps::ApsContext& context, const std::string& id) {
    // Both an operation without a schedule and a schedule without a cleanup piece answer null. The
    // pointer belongs to the current schedule, so callers look the piece up again after a step has
    // placed the operation anew.
    const auto& schedule = find(context, id)->getSchedule();
    return schedule ? schedule->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule) : nullptr;
  }

  // Runs the module on `changes` (no file when empty); answers its own
  // INFO lines (the solver it hands placing to logs its own as well).
  std::string step(aps::ApsContext& context, const std::string& changes, const std::string& settings = "{}") {
    // An empty `changes` writes nothing, but it does not delete a file left by an earlier step
    // either. A test that needs the file to be absent has to remove it itself.
    if (!changes.empty()) writeFile("input/modifyCipOrSwitch.json", changes);
    // The qualification is required: the local variable is also called `module`, and its name is
    // already in scope within its own initializer, where it would hide the inherited template.
    const auto module = SolverPlant::module<AdjustModuleForQXRestTime>("adjustmentModuleForQXRestTime", settings);
    // Capturing starts after the module is built, so the answer covers messages of the run itself
    // and none from its construction.
    const testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    module->processSpec(&context);
    testing::internal::GetCapturedStdout();
    std::string text;
    for (const auto& record : log.records()) {
      // `rfind` with position 0 matches at the start of the message and nowhere else. The two
      // prefixes are the module's begin and end lines, so each change that is carried out
      // contributes one pair.
      const bool own = record.message.rfind("开始调整", 0) == 0 || record.message.rfind("结束调整", 0) == 0;
      if (record.level == log4cplus::INFO_LOG_LEVEL && own) text += record.message + "\n";
    }
    return text;
  }
};

// Each begin is the previous one plus 60 minutes of work and 30 of rest: 08:00, 09:30, 11:00. This
// text is also the expected result wherever a step must leave the plan as it was.
const char* const kRestsPlanned = "A_0 08:00+30 B_0 09:30+30 C_0 11:00+30";

TEST_F(AdjustRestTime, AChangeReplacesItsOperationAndWhatFollowsOnItsResource) {
  struct Row {
    const char* scene;
    const char* changes;
    const char* after;
    const char* log;
  };
  // The begins follow from the new rest: B works 09:30-10:30, rests 10 minutes, and C starts at
  // 10:40. The number in the log counts the changed operation and those after it on M1, hence 2
  // for B, 1 for C and 3 for A. With two changes, B's 10 minutes must survive the second pass,
  // which places it again at 09:20 and so C at 10:30.
  const Row rows[] = {
      {"a shorter rest in the middle", R"([{"operationId": "B_0", "dur": "00:10:00", "changeTypes": ["cip"]}])",
       "A_0 08:00+30 B_0 09:30+10 C_0 10:40+30", "开始调整，需调整工序数量:2\n结束调整\n"},
      {"the last operation: only itself", R"([{"operationId": "C_0", "dur": "01:00:00"}])",
       "A_0 08:00+30 B_0 09:30+30 C_0 11:00+60", "开始调整，需调整工序数量:1\n结束调整\n"},
      {"the same length: all placed again", R"([{"operationId": "A_0", "dur": "00:30:00", "remark": "kept"}])",
       kRestsPlanned, "开始调整，需调整工序数量:3\n结束调整\n"},
      {"two changes, in file order",
       R"([{"operationId": "B_0", "dur": "00:10:00"}, {"operationId": "A_0", "dur": "00:20:00"}])",
       "A_0 08:00+20 B_0 09:20+10 C_0 10:30+30",
       "开始调整，需调整工序数量:2\n结束调整\n开始调整，需调整工序数量:3\n结束调整\n"},
      {"no rest given: none", R"([{"operationId": "B_0"}])", "A_0 08:00+30 B_0 09:30+0 C_0 10:30+30",
       "开始调整，需调整工序数量:2\n结束调整\n"},
      {"an operation without a plan", R"([{"operationId": "D"}])", kRestsPlanned, ""},
      {"no change file", "", kRestsPlanned, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    // The rows share one temporary folder, so without this the row for a missing file would read
    // the changes of the row before it.
    boost::filesystem::remove("input/modifyCipOrSwitch.json");
    aps::ApsContext context;
    planRests(context);
    ASSERT_EQ(kRestsPlanned, rests(context));
    // The list is copied before the step. Comparing shared pointers later checks the identity and
    // order of the operations, so a backlog narrowed to the moved ones, or filled with copies,
    // would fail.
    const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;
    // Without this guard, two empty lists would compare equal and the later check would prove
    // nothing.
    ASSERT_FALSE(backlog.empty());
    EXPECT_EQ(row.log, step(context, row.changes));
    EXPECT_EQ(row.after, rests(context));
    EXPECT_EQ(backlog, context.backlogOperations) << "the result's key figures are taken over the asked-for backlog";
    EXPECT_TRUE(checkPlan(context).empty()) << testing::PrintToString(checkPlan(context));
  }
}

TEST_F(AdjustRestTime, TheChangeIsRecordedInTheRestPiece) {
  struct Row {
    const char* scene;
    const char* before;   // B's rest piece extra before the step
    const char* changes;
    const char* after;
  };
  // The shape of the old extra decides how the change is written. With a "cipInfo" member, that
  // member is replaced as a whole, so "type" and "counter" disappear while its neighbour "shift"
  // stays. Without one, the entire extra becomes a single "changeTypes" member and "priority" is
  // lost too. The change types are copied in whatever JSON form they have, list or object, and
  // become null when the change gives none.
  const Row rows[] = {
      {"a clean-in-place", R"({"cipInfo": {"type": "wash", "counter": 3}, "shift": "night"})",
       R"([{"operationId": "B_0", "dur": "00:10:00", "changeTypes": ["rinse"]}])",
       R"({"cipInfo": {"changeTypes": ["rinse"], "durForCIP": "00:10:00"}, "shift": "night"})"},
      {"kept when a later change places it again", R"({"cipInfo": {"type": "wash"}, "shift": "night"})",
       R"([{"operationId": "B_0", "dur": "00:10:00", "changeTypes": ["rinse"]}, {"operationId": "A_0", "dur": "00:20:00"}])",
       R"({"cipInfo": {"changeTypes": ["rinse"], "durForCIP": "00:10:00"}, "shift": "night"})"},
      {"a switch-over", R"({"changeTypes": ["old"], "changeCategorys": ["x"], "priority": 1})",
       R"([{"operationId": "B_0", "dur": "00:10:00", "changeTypes": {"to": "red"}}])", R"({"changeTypes": {"to": "red"}})"},
      {"no change types", R"({"changeTypes": ["old"]})", R"([{"operationId": "B_0", "dur": "00:10:00"}])",
       R"({"changeTypes": null})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planRests(context);
    // The extra is planted directly on the piece of the finished plan, so each row controls
    // exactly what the module finds there.
    restPiece(context, "B_0")->setExtra(testsupport::parseJson(row.before));
    step(context, row.changes);
    // The step may have given B a new schedule, so the piece is fetched again and must exist
    // before its extra is read.
    ASSERT_TRUE(restPiece(context, "B_0"));
    EXPECT_EQ(testsupport::parseJson(row.after), restPiece(context, "B_0")->getExtra());
  }
}

// A fixed cleanup duration of the operation wins over its candidate's rule;
// the change must win over both while the operation is placed, and both come
// back afterwards.
TEST_F(AdjustRestTime, AFixedCleanupDurationGivesWayWhileTheOperationIsPlaced) {
  aps::ApsContext context;
  planRests(context, "00:45:00");
  // The plan confirms which length applies before the change: B works until 10:30 and rests 45
  // minutes, so C begins at 11:15 rather than 11:00.
  ASSERT_EQ("A_0 08:00+30 B_0 09:30+45 C_0 11:15+30", rests(context));
  step(context, R"([{"operationId": "B_0", "dur": "00:05:00"}])");
  // With the changed rest, C begins at 10:30 plus 5 minutes. A result of 11:15 would mean the
  // fixed duration had still been used, and 11:00 the candidate's rule.
  EXPECT_EQ("A_0 08:00+30 B_0 09:30+5 C_0 10:35+30", rests(context));
  aps::Operation& b = *find(context, "B_0");
  ASSERT_TRUE(b.getCleanupDur());
  // The placement used 5 minutes, but the operation's own 45 and the candidate's 30 must both be
  // found unchanged. Otherwise a later re-placing would start from the temporary length.
  EXPECT_EQ(boost::posix_time::minutes(45), *b.getCleanupDur());
  const aps::CandidateResourceImpl& record = *b.getCandidateResource().front()->getImpl();
  ASSERT_TRUE(record.cleanupDuration.fixedDur);
  EXPECT_EQ(boost::posix_time::minutes(30), *record.cleanupDuration.fixedDur);
}

// Parts of one operation share its cleanup rule: an earlier change of one
// part cannot stay in force while a part without it is placed again.
TEST_F(AdjustRestTime, AnEarlierChangeIsNotKeptBesideAPartWithoutIt) {
  aps::ApsContext context;
  // B has quantity 2 and a largest batch of 1, so it is split into B_0 and B_1, one hour each.
  // Both parts take their rest from the one candidate written here.
  planRecords(context,
              {op("A", restOn("M1")),
               R"({"operationId": "B", "operationCode": "B", "workOrderId": "W1", "planUnitId": "U1", "quantity": 2, )" +
                   restOn("M1", R"(, "maxMadeBatch": 1)") + "}"},
              {"A", "B"});
  ASSERT_EQ("A_0 08:00+30 B_0 09:30+30 B_1 11:00+30", rests(context));
  const testsupport::LogCapture log;
  // The first change shortens the rest of B_0 to 10 minutes. The second one places A, B_0 and B_1
  // again, and because B_1 has no change, B_0 falls back to 30. A then rests until 09:20, B_0
  // works until 10:20 and rests until 10:50, where B_1 begins.
  step(context, R"([{"operationId": "B_0", "dur": "00:10:00"}, {"operationId": "A_0", "dur": "00:20:00"}])");
  EXPECT_EQ("A_0 08:00+20 B_0 09:20+30 B_1 10:50+30", rests(context));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "rest change of operation B_0 is not kept")) << log.text();
}

// B's new rest outlasts M1's calendar, so B cannot be placed again; E, its
// routing successor on M2, leaves the plan with it and says why, and C,
// after B on M1, is placed again.
TEST_F(AdjustRestTime, AnOperationThatCannotBePlacedAgainTakesItsSuccessorsDown) {
  aps::ApsContext context;
  // The routing link is written on both sides, as B's successor and as E's predecessor. E is alone
  // on M2, so if it leaves the plan, that is due to the link and not to sharing a resource with B.
  planRecords(context,
              {op("A", restOn("M1")), op("B", restOn("M1") + R"(, "nextOperationId": "E")"), op("C", restOn("M1")),
               op("E", restOn("M2") + R"(, "prevOperationId": "B")")},
              {"A", "B", "C", "E"});
  ASSERT_EQ(kRestsPlanned, rests(context));
  // E must be committed beforehand, or the later checks that it is gone would pass for an
  // operation that had never been placed.
  ASSERT_TRUE(committed(*find(context, "E_0")));
  const testsupport::LogCapture log;
  step(context, R"([{"operationId": "B_0", "dur": "48:00:00"}])");
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                           "rest change of operation B_0: the operation could not be placed again"))
      << log.text();
  // C moves up into the place B gave free: A's rest ends at 09:30 and C starts there with its
  // usual 30 minutes.
  EXPECT_EQ("A_0 08:00+30 C_0 09:30+30", rests(context));
  EXPECT_EQ("", onResource(context, "M2"));
  for (const aps::Operation* operation : context.getAllOperations()) {
    // The prefix matches the operation E as well as its part E_0, so neither may still hold a
    // committed placement.
    if (operation->getId().rfind("E", 0) == 0) {
      EXPECT_FALSE(committed(*operation)) << operation->getId();
    }
  }
  // The reason is looked up on E, the operation from the input, while the placement checked
  // earlier was that of its part E_0.
  EXPECT_EQ(std::vector<std::string>{"PREVIOUS_OR_NEXT_UN_SCHEDULED:"}, reasons(*find(context, "E")));
  EXPECT_TRUE(checkPlan(context).empty()) << testing::PrintToString(checkPlan(context));
}

TEST_F(AdjustRestTime, AChangeThatCannotBeAppliedIsSkippedWithAnErrorNamingIt) {
  struct Row {
    const char* scene;
    const char* changes;
    // `spoil` damages the finished plan just before the step. It is a plain function pointer, so
    // the lambdas in the table cannot capture anything and receive the context as their argument.
    void (*spoil)(aps::ApsContext&);
    const char* error;
  };
  // The three rows take away one precondition each: a cleanup piece to change, a main resource
  // under the operation, and a candidate for that resource. E_0 needs no damage, because M2 was
  // planned without cleanup pieces.
  const Row rows[] = {
      {"no rest piece", R"([{"operationId": "E_0", "dur": "00:10:00"}])", [](aps::ApsContext&) {},
       "rest change of operation E_0 skipped: no cleanup piece"},
      {"no main resource", R"([{"operationId": "B_0", "dur": "00:10:00"}])",
       [](aps::ApsContext& context) { resourceOf(context, "M1")->resourceType = aps::ResourceTypeEnum::toolResource; },
       "rest change of operation B_0 skipped: no main resource"},
      {"no candidate there", R"([{"operationId": "B_0", "dur": "00:10:00"}])",
       [](aps::ApsContext& context) { find(context, "B_0")->setCandidateResource({}); },
       "rest change of operation B_0 skipped: no candidate on its main resource"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planRests(context);
    row.spoil(context);
    const testsupport::LogCapture log;
    step(context, row.changes);
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, row.error)) << log.text();
    // The begin line must be absent: a skipped change is given up before the module announces any
    // operations to adjust.
    EXPECT_FALSE(log.contains("开始调整"));
    // The resource type is put back so that the plan is read under the same conditions as when it
    // was made. For the rows that did not alter it, this changes nothing.
    resourceOf(context, "M1")->resourceType = aps::ResourceTypeEnum::mainResource;
    EXPECT_EQ(kRestsPlanned, rests(context));
  }
}

TEST_F(AdjustRestTime, ABadChangeFileStopsTheStepBeforeAnyChange) {
  struct Row {
    const char* scene;
    const char* file;
    const char* error;  // how the text goes on after the file's path
  };
  // In the first and last rows a valid change of B_0 comes before the faulty entry. An unchanged
  // plan afterwards shows that the whole file is checked before the first change is applied.
  // Positions count from zero, so ".[1]" is the second entry, and the wording must match the
  // module's text letter for letter.
  const Row rows[] = {
      {"an unknown operation", R"([{"operationId": "B_0", "dur": "00:10:00"}, {"operationId": "Q"}])",
       ".[1].operationId Q foregin key missing"},
      {"no operation", R"([{"dur": "00:10:00"}])", ".[0].operationId not found"},
      {"not a list", R"({"operationId": "B_0"})", " should be a list"},
      {"a negative rest", R"([{"operationId": "B_0", "dur": "00:10:00"}, {"operationId": "C_0", "dur": "-00:00:01"}])",
       ".[1].dur [-00:00:01] must not be negative"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planRests(context);
    writeFile("input/modifyCipOrSwitch.json", row.file);
    // The module is run directly instead of through `step`, because an exception would leave
    // `step` before it ends its output capture. The next capture would then fail, as googletest
    // permits one at a time.
    const auto module = SolverPlant::module<AdjustModuleForQXRestTime>("adjustmentModuleForQXRestTime", "{}");
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processSpec(&context); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("objweave::ParseErrorException", thrown.type);
    // The full text is compared, starting with the path of the file in the temporary folder, so
    // the message must name the file as well as the place in it.
    EXPECT_EQ(tempDir() + "/input/modifyCipOrSwitch.json" + row.error, thrown.what);
    EXPECT_EQ(kRestsPlanned, rests(context));
  }
}

TEST_F(AdjustRestTime, TheFileNameIsASetting) {
  aps::ApsContext context;
  planRests(context);
  writeFile("input/rests.json", R"([{"operationId": "C_0", "dur": "01:00:00"}])");
  // The empty second argument keeps `step` from writing the default file, so the change to C can
  // come from nowhere but the configured name.
  step(context, "", R"({"adjustmentForOperationFileName": "rests.json"})");
  EXPECT_EQ("A_0 08:00+30 B_0 09:30+30 C_0 11:00+60", rests(context));
}

}  // namespace
}  // namespace algorithm_test
