// The resource step: kinds and their order, repeated ids, fixed pieces that
// name no operation or repeat one, pieces that freeze a whole operation,
// pieces shared between resources, the candidate check and the zero-length
// setup and cleanup pieces.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using aps::ScheduleTypeEnum;
using testsupport::at;
using testsupport::thrownBy;

// A resource record taking `types` all day, with `fixed` pieces.
std::string resource(const std::string& id, const std::string& types, const std::string& fixed = "") {
  // `types` and `fixed` are pasted in unescaped, so callers pass ready JSON fragments: quoted type
  // names or whole piece objects, separated by commas. An empty string leaves a valid empty array.
  // The one available period runs from midnight to midnight, so the morning pieces used below lie
  // inside it.
  return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id + R"(", "subTaskTypes": [)" + types +
         R"(], "availableTimes": [{"timeBegin": "2021-03-04 00:00:00", "timeEnd": "2021-03-05 00:00:00"}],
         "fixedSchedules": [)" + fixed + "]}";
}

// A fixed piece of `kind` for operation `id` from `from` to `to` o'clock.
std::string piece(const std::string& kind, const std::string& id, const std::string& from, const std::string& to) {
  // `kind` becomes the key of a one-member object, and `from` and `to` are full clock times such
  // as 08:00:00, since the date is put directly before them. Several pieces are joined by the
  // caller with a comma.
  return R"({")" + kind + R"(": {"operationId": ")" + id + R"(", "occupyTime": [{"timeBegin": "2021-03-04 )" + from +
         R"(", "timeEnd": "2021-03-04 )" + to + R"("}]}})";
}

// The quotes belong to these fragments: they go straight between the brackets of subTaskTypes in
// resource().
const char* kProcess = R"("processSchedule")";
const char* kProcessCleanup = R"("processSchedule", "cleanupSchedule")";
const char* kAll = R"("setupSchedule", "processSchedule", "cleanupSchedule")";

// Keeps the container's order, so comparing the result with a list checks the sequence as well as
// the set of ids.
std::vector<std::string> idsOf(const std::vector<boost::shared_ptr<aps::Resource>>& resources) {
  std::vector<std::string> ids;
  for (const auto& resource : resources) ids.push_back(resource->resourceId);
  return ids;
}

// Compares addresses, not times: a separate schedule with the same begin and end would not count.
// The tests need this to show that a resource holds the very object the placement refers to.
bool holds(const aps::Resource& resource, const aps::Schedule* schedule) {
  const std::vector<aps::Schedule*>& fixed = resource.getFixedSchedulesContainer()->getSchedules();
  return std::find(fixed.begin(), fixed.end(), schedule) != fixed.end();
}

// The placement of an operation that fixed pieces freeze whole: that of its
// one piece, which holds all of its quantity.
boost::shared_ptr<aps::OperationSchedule> wholePlacement(const aps::Operation& operation) {
  const std::vector<boost::shared_ptr<aps::Operation>>& pieces = operation.getSplittedOperations();
  // The function returns a value, so a fatal gtest assertion cannot be used here. It records a
  // failure and returns a null pointer instead, which callers must check before they dereference
  // it.
  if (pieces.size() != 1) {
    ADD_FAILURE() << operation.getId() << " has " << pieces.size() << " pieces";
    return {};
  }
  // One piece alone does not prove a full freeze; it must also carry the operation's whole
  // quantity, or some of it would still be open for planning.
  EXPECT_DOUBLE_EQ(operation.getQuantity(), pieces.front()->getQuantity());
  return pieces.front()->getSchedule();
}

// Runs each test with a real SchedulePropertyCalculator installed in the shared CalculatorMgr and
// puts the previous calculator back afterwards.
class DataLoaderResources : public DataLoaderTest {
 protected:
  void SetUp() override {
    DataLoaderTest::SetUp();
    // Must be read before the next line overwrites it, as TearDown has no other source for the old
    // calculator.
    saved_ = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  }
  void TearDown() override {
    // CalculatorMgr is one instance for the whole process, so a calculator left here would leak
    // into later tests. The base teardown runs last, mirroring the order of SetUp.
    aps::CalculatorMgr::instance().propertyCalculator = saved_;
    DataLoaderTest::TearDown();
  }

  // Steps 2 to 5 with `operations` and their sub-operations attached, then
  // the resource step on `resources`.
  void load(aps::ApsContext& context, const std::string& operations, const std::string& resources) {
    // The operations must be in the context before the other steps refer to them, and
    // resource.json must exist before loadResource reads it. Sub-operations are attached first
    // because the resource step treats a piece differently when its operation has children or is
    // one. Exceptions pass through to the caller, which lets tests wrap this call in thrownBy.
    loadThroughOperations(context, operations);
    writeInput("resource.json", resources);
    const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
    loader->processSubOperations(&context);
    loader->loadResource(&context);
  }

 private:
  boost::shared_ptr<aps::PropertyCalculator> saved_;
};

// Covers a file without any kind, one with just the unsupported kind, and one with several kinds
// in mixed order. Both the ids kept and the exact log lines are compared.
TEST_F(DataLoaderResources, KindsComeInTheirOwnOrderAndEmptyFilesAreReported) {
  struct Row {
    std::string file;
    std::vector<std::string> ids;
    std::vector<std::string> log;  // every line, in order
  };
  // The message says that the named file holds no resource information and asks the reader to
  // check the data.
  const std::string warn = inputPath("resource.json") + " 中没有资源信息，请核实数据！";
  // In the last row the file lists furnace, multiple, then single resources, yet the result is S1,
  // S2, M1, F1: the order comes from the step, not from the file. The same row shows that an empty
  // continuousResources list and the unrelated key `lines` log nothing. In the second row C1 is
  // dropped, so the file also counts as empty and both messages appear.
  const std::vector<Row> rows = {
      {"{}", {}, {warn}},
      {R"({"continuousResources": [)" + resource("C1", kProcess) + "]}",
       {},
       {"continuousResources not supported!", warn}},
      {R"({"furnaceResources": [)" + resource("F1", kProcess) + R"(], "multipleResources": [)" +
           resource("M1", kProcess) + R"(], "continuousResources": [], "singleResources": [)" +
           resource("S1", kProcess) + "," + resource("S2", kProcess) + R"(], "lines": 3})",
       {"S1", "S2", "M1", "F1"},
       {}},
  };
  for (const Row& row : rows) {
    aps::ApsContext context;
    loadThroughOperations(context, "[]");
    writeInput("resource.json", row.file);
    // Capture starts after the earlier steps have run, so the comparison below sees the lines of
    // the resource step alone.
    testsupport::LogCapture log;
    makeLoader()->loadResource(&context);
    EXPECT_EQ(row.ids, idsOf(context.resources)) << row.file;
    std::vector<std::string> lines;
    for (const auto& record : log.records()) lines.push_back(record.message);
    EXPECT_EQ(row.log, lines) << row.file;
  }
}

// The two S1 records are of different kinds, so ids must be unique across kinds and not just
// within one list. The first record is valid and even fixes a piece, yet nothing of it may remain
// after the throw.
TEST_F(DataLoaderResources, ARepeatedResourceIdStopsTheStepBeforeAnythingIsKept) {
  // Declared outside the lambda so that its state can still be examined once the exception has
  // been caught.
  aps::ApsContext context;
  const testsupport::Thrown thrown = thrownBy([&] {
    load(context, "[" + op("A") + "]",
         R"({"singleResources": [)" + resource("S1", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) +
             R"(], "multipleResources": [)" + resource("S1", kProcess) + "]}");
  });
  EXPECT_EQ("filename:" + inputPath("resource.json") + " resource [S1] is duplicated!", thrown.what);
  EXPECT_TRUE(context.resources.empty());
  EXPECT_FALSE(context.operations.front()->getSchedule());
}

TEST_F(DataLoaderResources, AFixedPieceWithoutItsOwnOperationStopsTheStepBeforeAnythingIsKept) {
  struct Row {
    const char* name;
    std::string fixed;  // pieces of S1, after a good one of A
    std::string error;  // after the file name
  };
  // Comes first in every row's list, so the faulty piece has index 1 in the expected messages. It
  // also gives the step something valid that it must not apply before the fault is found.
  const std::string good = piece("processSchedule", "A", "08:00:00", "09:00:00");
  // A piece naming a top-level operation freezes all of it: B has a
  // sub-operation of its own, C no quantity, and D no process piece.
  const std::string operations = "[" + op("A") + "," + op("B") + "," + op("B-1", R"(, "parentId": "B")") + "," +
                                 R"({"operationId": "C", "operationCode": "c", "workOrderId": "W1", "planUnitId": "U1",)"
                                 R"( "quantity": 0},)" +
                                 op("D") + "]";
  // The second process piece of A runs from 10 to 11 and does not overlap the good one from 8 to
  // 9. It is refused because the same kind of the same operation appears twice on one resource,
  // not because of a clash in time.
  const std::vector<Row> rows = {
      {"unknown operation", piece("setupSchedule", "GHOST", "07:00:00", "08:00:00"),
       " resource [S1] fixedSchedules.[1].setupSchedule.operationId [GHOST] names no operation!"},
      {"a second piece of a kind", piece("processSchedule", "A", "10:00:00", "11:00:00"),
       " resource [S1] fixedSchedules.[1].processSchedule.operationId [A]: a second processSchedule of that "
       "operation on this resource!"},
      {"a whole operation with sub-operations of its own", piece("processSchedule", "B", "10:00:00", "11:00:00"),
       " resource [S1] fixedSchedules.[1].processSchedule.operationId [B] freezes the whole operation, which has "
       "sub-operations of its own: fix the piece on one of them!"},
      {"a whole operation without quantity", piece("processSchedule", "C", "10:00:00", "11:00:00"),
       " resource [S1] fixedSchedules.[1].processSchedule.operationId [C] freezes the whole operation, which has no "
       "quantity!"},
      {"a whole operation's setup alone", piece("setupSchedule", "D", "10:00:00", "11:00:00"),
       " resource [S1] fixedSchedules.[1].setupSchedule.operationId [D] freezes the whole operation, but no "
       "resource holds a processSchedule of it!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    const testsupport::Thrown thrown = thrownBy([&] {
      // S1 takes all three kinds, so none of the rows can fail merely because the resource does
      // not accept the piece's kind.
      load(context, operations, R"({"singleResources": [)" + resource("S1", kAll, good + "," + row.fixed) + "]}");
    });
    EXPECT_EQ("filename:" + inputPath("resource.json") + row.error, thrown.what);
    EXPECT_TRUE(context.resources.empty());
    EXPECT_TRUE(context.dummyOperations.empty());
    // A is listed first in `operations`. Its own piece is valid, so a schedule or a split piece on
    // it would mean that pieces were applied before the whole list had been checked.
    const aps::Operation& a = *context.operations.front();
    EXPECT_FALSE(a.getSchedule());
    EXPECT_TRUE(a.getSplittedOperations().empty());
  }
}

// The floor froze the running job A whole: its one piece takes A's whole
// quantity and the fixed placement, so nothing of A is left to plan; the
// pieces of A's successor B follow the piece. Nothing is logged as an error.
TEST_F(DataLoaderResources, APieceNamingATopLevelOperationFreezesTheWholeOperation) {
  // The full processSpec run is used instead of load(), because the routing link and the list of
  // operations to schedule come from files that load() does not write.
  writeOrders();
  writeInput("operation.json", "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "," +
                                   op("B", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "]");
  writeInput("fulfillment.json", R"([{"demand": {"operationId": "B"}, "supply": {"operationId": "A"}}])");
  writeInput("operationsNeedSchedule.json", R"(["A", "B"])");
  writeInput("resource.json", R"({"singleResources": [)" +
                                  resource("S1", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) +
                                  "]}");
  aps::ApsContext context;
  testsupport::LogCapture log;
  makeLoader()->processSpec(&context);

  EXPECT_FALSE(log.contains(log4cplus::ERROR_LOG_LEVEL, "")) << log.text();
  ASSERT_EQ(2u, context.operations.size());
  aps::Operation& a = *context.operations.front();
  aps::Operation& b = *context.operations.back();
  // The placement sits on the split piece, not on A itself, so code looking for frozen work has to
  // go through getSplittedOperations.
  EXPECT_FALSE(a.getSchedule());
  ASSERT_EQ(1u, a.getSplittedOperations().size());
  const aps::Operation& whole = *a.getSplittedOperations().front();
  EXPECT_EQ(aps::Operation::SUB_OPERATION, whole.getType());
  EXPECT_DOUBLE_EQ(a.getQuantity(), whole.getQuantity());
  // The piece took the full quantity, so nothing remains, and this is why needSchedule is false
  // although A is listed in operationsNeedSchedule.json.
  EXPECT_DOUBLE_EQ(0, a.getLeftQuantity());
  EXPECT_FALSE(a.needSchedule());

  // The fixed timeline holds the piece's work: modules find the piece
  // frozen there, and A holding frozen work.
  ASSERT_TRUE(whole.getSchedule());
  const aps::WorkSchedule* process = whole.getSchedule()->getSchedule(ScheduleTypeEnum::processSchedule);
  ASSERT_NE(nullptr, process);
  // The schedule must point back to the piece and not to A, or a lookup from the timeline would
  // end at an operation without a placement.
  EXPECT_EQ(&whole, process->getOperation());
  EXPECT_EQ(at(8), process->beginTime());
  EXPECT_EQ(at(9), process->endTime());
  EXPECT_TRUE(holds(*context.resources.front(), process));

  // A piece of B is cut after the frozen piece.
  const boost::shared_ptr<aps::Operation> next = b.split(b.getQuantity());
  // The predecessor list is held by pointer and may be null, so it is checked before the
  // comparison dereferences it.
  ASSERT_TRUE(next && next->getPrev4Routing());
  // The predecessor is the frozen piece and not A: links between operations are carried down to
  // their pieces.
  EXPECT_EQ(std::vector<const aps::Operation*>{&whole},
            std::vector<const aps::Operation*>(next->getPrev4Routing()->begin(), next->getPrev4Routing()->end()));
}

// Two resources fix the same operation at the same time, one as main and one as tool. The result
// must be one process schedule assigned to both, not one schedule per resource.
TEST_F(DataLoaderResources, ResourcesFixingOneOperationShareItsPiece) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  load(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}, {"resourceId": "S2", "resourceType": "toolResource"}])") + "]",
       R"({"singleResources": [)" + resource("S1", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) +
           "," + resource("S2", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) + "]}");
  const auto placement = wholePlacement(*context.operations.front());
  ASSERT_TRUE(placement);
  const aps::WorkSchedule* process = placement->getSchedule(ScheduleTypeEnum::processSchedule);
  ASSERT_NE(nullptr, process);
  // Together with the loop below this proves the sharing: one object has two resources assigned,
  // and each timeline holds exactly that object and nothing else.
  EXPECT_EQ(2u, process->getAssignedResources().size());
  for (const auto& resource : context.resources) {
    EXPECT_TRUE(holds(*resource, process)) << resource->resourceId;
    EXPECT_EQ(1u, resource->getFixedSchedulesContainer()->getSchedules().size()) << resource->resourceId;
  }
  // Both S1 and S2 are listed as candidates of A, so the candidate check has nothing to report.
  EXPECT_FALSE(log.contains(log4cplus::ERROR_LOG_LEVEL, "Not Candidate")) << log.text();
}

// A lists S1 as its sole candidate, but X fixes it too. The mismatch is logged as an error without
// stopping the step, and the input's placement stands.
TEST_F(DataLoaderResources, APieceOnAResourceOutsideTheCandidatesIsReportedAndKept) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  load(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1", "matchCode": "x"}])") + "]",
       R"({"singleResources": [)" + resource("S1", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) +
           "," + resource("X", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) + "]}");
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "Not Candidate Resources Error For operation:A assign to resource:X"))
      << log.text();
  EXPECT_FALSE(log.contains("assign to resource:S1")) << log.text();
  const auto placement = wholePlacement(*context.operations.front());
  ASSERT_TRUE(placement);
  const aps::WorkSchedule* process = placement->getSchedule(ScheduleTypeEnum::processSchedule);
  // X is the second record, so it is the last resource. Its timeline must hold the shared piece in
  // spite of the error.
  EXPECT_TRUE(holds(*context.resources.back(), process));
}

// An id found in no record at all, such as S9, is a broken reference and throws. C1 does have a
// record, though of a kind that is dropped, so naming it does not throw.
TEST_F(DataLoaderResources, ACandidateOnAResourceNoRecordHoldsStopsTheStep) {
  struct Row {
    const char* name;
    std::string candidates;
    std::string error;  // empty: the step passes
  };
  const std::vector<Row> rows = {
      {"known", R"({"resourceId": "S1"})", ""},
      {"unknown beside a known one", R"({"resourceId": "S1"}, {"resourceId": "S9"})",
       "filename:" + inputPath("operation.json") + " operation [B] operationOnResource.resourceId [S9] not found in " +
           inputPath("resource.json") + "!"},
      // Reported once as an unsupported kind; the operation stays unplanned.
      {"on a dropped continuous resource", R"({"resourceId": "C1"})", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    const testsupport::Thrown thrown = thrownBy([&] {
      load(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "," +
                        op("B", R"(, "operationOnResource": [)" + row.candidates + "]") + "]",
           R"({"singleResources": [)" + resource("S1", kProcess) + R"(], "continuousResources": [)" +
               resource("C1", kProcess) + "]}");
    });
    // When nothing is thrown, `what` is expected to be empty, so one comparison serves the passing
    // and the failing rows.
    EXPECT_EQ(row.error, thrown.what);
  }
}

// A candidate on a continuous resource, which the step drops, is left out of
// the operation's record (clones take their candidates from it), of the
// operation and of every piece of it (a sub-operation takes its parent's),
// with one WARN per record naming the file, the operation and the
// candidate; the work order's total process time counts only the
// candidates kept.
TEST_F(DataLoaderResources, ACandidateOnAContinuousResourceIsLeftOutEverywhereWithAWarning) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  // Ends inside an open string: each use adds the time, the closing quote and the braces of
  // processDuration and of the candidate.
  const std::string dur = R"(, "processDuration": {"fixedDur": ")";
  // A has one hour on S1 and three on C1, B has just C1, and C has half an hour on S1 with C1 as a
  // tool. A-F names C1 as well, but as a sub-operation it takes A's candidates.
  load(context,
       "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1")" + dur + R"(01:00:00"}},
                 {"resourceId": "C1", "operationOnResourceId": "A@C1")" + dur + R"(03:00:00"}}])") +
           "," + op("B", R"(, "operationOnResource": [{"resourceId": "C1")" + dur + R"(02:00:00"}}])") + "," +
           op("C", R"(, "operationOnResource": [{"resourceId": "S1")" + dur + R"(00:30:00"}},
                 {"resourceId": "C1", "resourceType": "toolResource"}])") +
           "," + op("A-F", R"(, "parentId": "A", "operationOnResource": [{"resourceId": "C1"}, {"resourceId": "S1"}])") +
           "]",
       R"({"singleResources": [)" + resource("S1", kProcess, piece("processSchedule", "C", "08:00:00", "08:30:00")) +
           R"(], "continuousResources": [)" + resource("C1", kProcess) + "]}");

  const std::string warned = "filename:" + inputPath("operation.json") + " operation [";
  const std::string left = "] operationOnResource.resourceId [C1]";
  const std::string unsupported = " is a continuous resource, which is not supported: the candidate is left out";
  std::vector<std::string> lines;
  for (const auto& record : log.records()) {
    // Lines of other levels are skipped, so the comparison fixes the exact warnings and errors and
    // their order without depending on informational output.
    if (record.level == log4cplus::WARN_LOG_LEVEL || record.level == log4cplus::ERROR_LOG_LEVEL) {
      lines.push_back(record.message);
    }
  }
  // A's line shows the operationOnResourceId because its record gives one. B loses its sole main
  // candidate and gets the extra ending; C loses a tool and keeps S1 as main, so it does not. No
  // line is expected for A-F.
  EXPECT_EQ((std::vector<std::string>{
                "continuousResources not supported!",
                warned + "A" + left + " (operationOnResourceId [A@C1])" + unsupported,
                warned + "B" + left + unsupported + "; no main candidate is left, the operation stays unplaced",
                warned + "C" + left + unsupported,
            }),
            lines);

  aps::CandidateResource::Solutions solutions;
  // clone() takes the current solution of each resource by id, so the map is filled from the
  // resources the step kept; C1 has no entry.
  for (const auto& resource : context.resources) solutions[resource->resourceId] = resource->getCurentSolution();
  for (const aps::Operation* operation : context.getAllOperations()) {
    SCOPED_TRACE(operation->getId());
    for (const auto& candidate : operation->getAllCandidateResources()) {
      EXPECT_EQ("S1", candidate->getImpl()->resourceId);
      EXPECT_TRUE(candidate->resource());
    }
    // B had nothing but C1, so it is left with no candidate. The others, pieces included, keep
    // exactly S1.
    const bool onS1 = operation->getId() != "B";
    EXPECT_EQ(onS1 ? 1u : 0u, operation->getAllCandidateResources().size());
    EXPECT_EQ(onS1 ? 1u : 0u, operation->getMainCandidateResources().size());
    EXPECT_TRUE(operation->getToolCandidateResources().empty());
    // A search that plans on copies clones the operation against the plans.
    const boost::shared_ptr<aps::Operation> copy = operation->clone(solutions, false);
    EXPECT_EQ(operation->getAllCandidateResources().size(), copy->getAllCandidateResources().size());
  }
  // The maximum would be three hours if A's dropped candidate on C1 still counted.
  EXPECT_EQ(boost::posix_time::hours(1), context.operations.front()->getMaxProcessDur());
  // 1:00 for A plus 0:30 for C gives 1:30. The sub-operation A-F adds nothing of its own, as its
  // hour is already part of A's.
  EXPECT_EQ(boost::posix_time::time_duration(1, 30, 0), context.workOrders.front()->totalProcessDur)
      << "A's hour on S1 and C's half hour; B has no candidate left";
}

// Each main candidate must accept the process itself, unless a tool candidate takes it.
TEST_F(DataLoaderResources, AMainCandidateWhoseResourceTakesNoProcessStopsTheStep) {
  struct Row {
    const char* name;
    std::string saw;    // the main resource's sub-task types
    std::string tools;  // further candidates of the operation
    std::string error;  // empty: the step passes
  };
  const std::string refused = "filename:" + inputPath("resource.json") +
                              " resource [S1] subTaskTypes lacks processSchedule, but operation [A] has it as main "
                              "candidate!";
  // S2 takes the process, but as a second main candidate it is an alternative to S1 and does not
  // make up for it. T1 is a tool used along with the main resource, so there S1 may take setup
  // alone.
  const std::vector<Row> rows = {
      {"process taken", kProcess, "", ""},
      {"setup only", R"("setupSchedule")", "", refused},
      {"no type at all", "", "", refused},
      {"setup only beside a main that takes the process", R"("setupSchedule")", R"(, {"resourceId": "S2"})",
       refused},
      {"setup only, a tool takes the process", R"("setupSchedule")", R"(, {"resourceId": "T1"})", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    const testsupport::Thrown thrown = thrownBy([&] {
      // `row.tools` starts with its own comma and so can be empty. The candidate entry for T1
      // gives no resourceType; T1's own record, written out by hand because resource() has no such
      // field, marks it as a tool.
      load(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"})" + row.tools + "]") + "]",
           R"({"singleResources": [)" + resource("S1", row.saw) + "," + resource("S2", kProcess) + "," +
               R"({"resourceId": "T1", "resourceCode": "T1", "resourceType": "toolResource",)"
               R"( "subTaskTypes": ["processSchedule"], "availableTimes": [], "fixedSchedules": []}]})");
    });
    EXPECT_EQ(row.error, thrown.what);
  }
}

// A fixed process gets a setup or cleanup of zero length where its resource takes that kind and
// the input fixes none. A piece given by the input is left alone.
TEST_F(DataLoaderResources, FixedPlacementsGetZeroLengthSetupAndCleanupWhereCandidatesTakeThem) {
  struct Row {
    const char* name;
    std::string types;
    std::string fixed;
    bool zeroSetup;
    bool zeroCleanup;
  };
  const std::string process = piece("processSchedule", "A", "08:00:00", "09:00:00");
  // In the last row the input fixes the cleanup from 9:00 to 9:30, so just the setup is derived
  // and `zeroCleanup` is false although a cleanup exists.
  const std::vector<Row> rows = {
      {"process only", kProcess, process, false, false},
      {"cleanup candidate", kProcessCleanup, process, false, true},
      {"setup and cleanup candidate", kAll, process, true, true},
      {"fixed cleanup kept", kAll, process + "," + piece("cleanupSchedule", "A", "09:00:00", "09:30:00"), true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    load(context, "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "]",
         R"({"singleResources": [)" + resource("S1", row.types, row.fixed) + "]}");
    const auto placement = wholePlacement(*context.operations.front());
    ASSERT_TRUE(placement);
    const aps::Resource& s1 = *context.resources.front();
    const aps::WorkSchedule* setup = placement->getSchedule(ScheduleTypeEnum::setupSchedule);
    const aps::WorkSchedule* cleanup = placement->getSchedule(ScheduleTypeEnum::cleanupSchedule);
    EXPECT_EQ(row.zeroSetup, setup != nullptr);
    if (setup) {
      // The derived setup sits at the start of the process, so it begins and ends at 8:00 and
      // takes no time on the resource.
      EXPECT_EQ(at(8), setup->beginTime());
      EXPECT_EQ(at(8), setup->endTime());
      EXPECT_EQ(boost::posix_time::time_duration(0, 0, 0), setup->getDur());
      EXPECT_TRUE(holds(s1, setup));
      // The assigned resources are keyed by non-const pointers; the cast serves the lookup and
      // changes nothing.
      EXPECT_EQ(1u, setup->getAssignedResources().count(const_cast<aps::Resource*>(&s1)));
      EXPECT_FALSE(s1.holdsFixedSwitch(*setup)) << "a derived piece follows its neighbours";
    }
    // A cleanup is expected when it is derived or when the row's input holds more than the process
    // piece. The check is fatal, so a wrong presence ends the test before the details are
    // compared.
    ASSERT_EQ(row.zeroCleanup || row.fixed != process, cleanup != nullptr);
    if (cleanup) {
      EXPECT_TRUE(holds(s1, cleanup));
      EXPECT_EQ(at(9), cleanup->beginTime());
      // A derived cleanup both begins and ends at 9:00, where the process stops; the fixed one
      // keeps its end at 9:30.
      EXPECT_EQ(row.zeroCleanup ? at(9) : at(9, 30), cleanup->endTime());
      EXPECT_EQ(placement, cleanup->getOperationSchedule());
      EXPECT_EQ(!row.zeroCleanup, s1.holdsFixedSwitch(*cleanup)) << "the input's cleanup stays as given";
    }
    // The process plus whatever is present: one piece in the first row, two in the second and
    // three in the last two. A duplicate left on the timeline would show up here.
    const std::size_t pieces = 1 + (setup ? 1 : 0) + (cleanup ? 1 : 0);
    EXPECT_EQ(pieces, s1.getFixedSchedulesContainer()->getSchedules().size());
  }
}

// Unlike a setup alone on a top-level operation, which throws, the same piece on a sub-operation
// is accepted with a warning.
TEST_F(DataLoaderResources, AFixedSetupWithoutProcessIsLeftAsItIsWithAWarning) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  load(context,
       "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "," + op("A-1", R"(, "parentId": "A")") +
           "]",
       R"({"singleResources": [)" + resource("S1", kAll, piece("setupSchedule", "A-1", "08:00:00", "09:00:00")) +
           "]}");
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "fixed schedule of operation:A-1 has no process schedule"))
      << log.text();
  ASSERT_EQ(1u, context.operations.front()->getSplittedOperations().size());
  const auto& placement = context.operations.front()->getSplittedOperations().front()->getSchedule();
  ASSERT_TRUE(placement);
  // S1 takes cleanup, yet none is derived, since without a process there is no end time to attach
  // it to.
  EXPECT_EQ(nullptr, placement->getSchedule(ScheduleTypeEnum::cleanupSchedule));
  EXPECT_EQ(1u, context.resources.front()->getFixedSchedulesContainer()->getSchedules().size());
}

// Checks that processSpec as a whole carries out each step: routing links, fixed pieces, tool
// switch durations and transport times must all have reached their places by the end.
TEST_F(DataLoaderResources, AWholeRunReadsTheLinksTablesAndDurationsInItsSteps) {
  writeOrders();
  writeInput("operation.json", "[" + op("A", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "," +
                                   op("B", R"(, "operationOnResource": [{"resourceId": "S1"}])") + "]");
  writeInput("fulfillment.json", R"([{"demand": {"operationId": "B"}, "supply": {"operationId": "A"}}])");
  writeInput("resource.json", R"({"singleResources": [)" +
                                  resource("S1", kProcess, piece("processSchedule", "A", "08:00:00", "09:00:00")) +
                                  "]}");
  writeInput("switchDurForTool.json", R"([{"resourceGroupId": "*", "resourceId": "S1",
      "prev": {"resourceId": "T1"}, "next": {"resourceId": "T2"}}])");
  writeInput("transportationDuration.json", R"([{"prevResourceId": "S1", "nextResourceId": "S2", "dur": "00:07:00"}])");
  aps::ApsContext context;
  makeLoader()->processSpec(&context);

  ASSERT_EQ(2u, context.operations.size());
  const aps::Operation& a = *context.operations.front();
  ASSERT_TRUE(a.getNext4Routing());
  EXPECT_EQ("B", a.getNext4Routing()->front()->getId());
  EXPECT_TRUE(wholePlacement(a));
  ASSERT_EQ(1u, context.resources.size());
  ASSERT_TRUE(context.resources.front()->switchDur);
  EXPECT_EQ(1u, context.resources.front()->switchDur->toolSwitchDurs.size());
  // S2 has no record in resource.json, so the transport table is filled from its own file and does
  // not depend on the resources loaded.
  EXPECT_EQ(boost::posix_time::minutes(7), aps::TransportationDurMgr::instance().getTransportationDur("P1", "S1", "S2"));
  // The table lives in a process-wide instance, so it is handed an empty one here to keep these
  // seven minutes from reaching later tests.
  aps::TransportationDurMgr::instance().updateTransportations({});
}

}  // namespace
}  // namespace algorithm_test
