// The result file: its exact text, which records each work order and plan
// unit gets (combination members through their first run), the order of
// its steps and the ways it fails.
#include <cstdio>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/value.h>

#include "HandPlan.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using testsupport::at;
using testsupport::parseJson;
using testsupport::thrownBy;

class ResultDumper : public testsupport::TempDirTest {
 protected:
  // The writer as a chain makes it, by name with its settings.
  static boost::shared_ptr<libkestrel::Module> makeWriter(const std::string& settings) {
    // The settings become the value of the module's name, as in {"resultDumper":{"resultFile":
    // "result.json"}}. Missing required settings throw here, before any plan is processed.
    return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
        aps::RegistersKey::MODULE, "{\"resultDumper\":" + settings + "}");
  }

  // Writes the plan to out/result.json and returns its text.
  static std::string written(aps::ApsContext& context) {
    // The dumper has to be in the context before process runs, or the module throws. It supplies
    // the directory and the setting supplies the file name, which together make out/result.json.
    context.dataDumper = boost::make_shared<aps::DataDumper>("out");
    makeWriter(R"({"resultFile": "result.json"})")->process(&context);
    return readFile("out/result.json");
  }
};

// One line per record: operation id, parent id, index and quantity, as far
// as the record has them.
std::vector<std::string> recordLines(const Json::Value& records) {
  // A "-" marks a member the record does not have. A piece of A with 18 units reads "- parent=A
  // index=0 quantity=18.00", because pieces carry a parent and an index but no operation id.
  std::vector<std::string> lines;
  for (const Json::Value& record : records) {
    std::string line = record.get("operationId", "-").asString() + " parent=" + record.get("parentId", "-").asString();
    if (record.isMember("index")) line += " index=" + std::to_string(record["index"].asUInt64());
    char quantity[32];
    // Two decimals hide floating point noise, so these lines cannot show whether the file itself
    // is rounded. A missing quantity reads as 0.00, and snprintf cuts text that is too long for
    // the buffer.
    std::snprintf(quantity, sizeof quantity, "%.2f", record["quantity"].asDouble());
    lines.push_back(line + " quantity=" + quantity);
  }
  return lines;
}

// The full text is compared, so a new, renamed or reordered member changes this test. With no
// demand, both shares are a full 100 instead of a division by zero, and "operations" is null while
// "cancelledOperations" is an empty array.
TEST_F(ResultDumper, AContextWithoutWorkOrdersWritesTheEmptyResultOnOneLine) {
  aps::ApsContext context;
  EXPECT_EQ(
      "{\"cancelledOperations\":[],\"kpi\":{\"coverPercent\":\"100%\",\"demandSum\":0,\"subOperationsCount\":0,"
      "\"switchCount\":0,\"totalSwitchDur\":\"00:00:00\",\"uncoverInfo\":{\"count\":0},"
      "\"workOrderDueDatePercent\":\"100.00\"},\"operations\":null}",
      written(context));
}

// A run of 100 split into 60 and 40 makes A (30) and B (50); another run of
// 3 split into 1 and 2 makes B and C (100). D is split on its own; S is a
// piece listed in the plan unit itself.
TEST_F(ResultDumper, EachTopLevelOperationIsWrittenWithItsPiecesOrItsFirstRunsShareOfThem) {
  HandPlan plan;
  const auto w1 = plan.order("W1");
  const auto u1 = plan.unit(w1, "U1");
  const auto a = plan.operation(u1, "A", 30);
  // A also has a piece of its own. It must not show up in the result, because a member of a run is
  // reported by its share of the run's pieces.
  a->addChild("A_own", 30);
  // S is put both in the context and in the unit's own list, yet the expected records have no line
  // for it.
  plan.context.operations.push_back(a->tentativeChild("S", 1));
  u1->operations.push_back(plan.context.operations.back());
  const auto d = plan.operation(u1, "D", 10);
  d->addChild("D_0", 4);
  d->addChild("D_1", 6);
  plan.unit(w1, "U2");
  plan.order("W2");
  const auto u3 = plan.unit(plan.order("W3"), "U3");
  plan.operation(u3, "B", 50);
  plan.operation(u3, "C", 100);

  // A run's pieces are shared out in proportion. A gets 30 * 60 / 100 = 18 and 30 * 40 / 100 = 12;
  // B gets 50 * 60 / 100 = 30 and 20.
  const auto first = HandRun::make("RUN1", 100, {"A", "B"});
  first->addPiece("RUN1_0", 60);
  first->addPiece("RUN1_1", 40);
  plan.combination(first);
  // B is in this run too, where its shares would be 16.67 and 33.33. C is only here and gets 100 *
  // 1 / 3 = 33.33 and 66.67.
  const auto second = HandRun::make("RUN2", 3, {"B", "C"});
  second->addPiece("RUN2_0", 1);
  second->addPiece("RUN2_1", 2);
  // The order of the two combination calls matters: B belongs to the run added first.
  plan.combination(second);

  const std::string text = written(plan.context);
  const Json::Value result = parseJson(text);
  const Json::Value& orders = result["operations"];
  // The checks below index into the orders, so a wrong count has to stop the test here.
  ASSERT_EQ(3u, orders.size()) << text;

  EXPECT_EQ("W1", orders[0]["workOrderId"].asString());
  ASSERT_EQ(2u, orders[0]["planUnits"].size());
  EXPECT_EQ("U1", orders[0]["planUnits"][0]["planUnitId"].asString());
  EXPECT_EQ((std::vector<std::string>{"A parent=- quantity=30.00", "- parent=A index=0 quantity=18.00",
                                      "- parent=A index=1 quantity=12.00", "D parent=- quantity=10.00",
                                      "- parent=D index=0 quantity=4.00", "- parent=D index=1 quantity=6.00"}),
            recordLines(orders[0]["planUnits"][0]["operations"]));
  EXPECT_EQ(parseJson(R"({"planUnitId": "U2"})"), orders[0]["planUnits"][1]) << "no records, no member";
  EXPECT_EQ(parseJson(R"({"workOrderId": "W2"})"), orders[1]) << "no plan units, no member";
  EXPECT_EQ((std::vector<std::string>{"B parent=- quantity=50.00", "- parent=B index=0 quantity=30.00",
                                      "- parent=B index=1 quantity=20.00", "C parent=- quantity=100.00",
                                      "- parent=C index=0 quantity=33.33", "- parent=C index=1 quantity=66.67"}),
            recordLines(orders[2]["planUnits"][0]["operations"]))
      << "B is reported through the first run that makes it";

  // Reals with at most two decimals and members in byte order at every level.
  EXPECT_NE(std::string::npos, text.find("\"quantity\":18.0,")) << text;
  // This looks at the raw text because recordLines rounds on its own and would hide further digits
  // in the file.
  EXPECT_NE(std::string::npos, text.find("\"quantity\":33.33,")) << text;
  EXPECT_EQ(0u, text.find("{\"cancelledOperations\":[],\"kpi\":{")) << text;
  EXPECT_NE(std::string::npos, text.find("{\"operations\":[{\"earliestBeginTime\":")) << text;
  // "operations" comes before "planUnitId", and "planUnits" before "workOrderId", which is byte
  // order and not the order in which a plan is built.
  EXPECT_NE(std::string::npos, text.find("],\"planUnitId\":\"U1\"},{\"planUnitId\":\"U2\"}],\"workOrderId\":\"W1\"}"))
      << text;
  EXPECT_EQ(std::string::npos, text.find('\n'));
}

// A stand-in operation that notes when its window is refreshed and when its
// record is built.
class TracedOperation : public fakes::HandSplitOperation {
 public:
  // The trace is borrowed and must outlive the operation. The quantity and the record are set by
  // hand so that the operation can be written.
  TracedOperation(const std::string& id, std::vector<std::string>* trace) : HandSplitOperation(id), trace_(trace) {
    quantity_ = 1;
    impl_ = boost::make_shared<aps::OperationImpl>(id);
  }

  // Type, original flag, parent and parent id change together so that they agree. The parent's own
  // list of pieces is not touched.
  void becomePieceOf(const boost::shared_ptr<aps::Operation>& parent) {
    type_ = SUB_OPERATION;
    is_original_ = false;
    parent_operation_ = parent;
    parent_id_ = boost::make_shared<std::string>(parent->getId());
  }

  // The note is taken before the base class does the real work, so the trace shows the order of
  // the calls.
  void updateTimeBound(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) override {
    trace_->push_back("bound " + id_);
    HandSplitOperation::updateTimeBound(begin, end);
  }
  void writeOwnRecord(aps::JsonSink& out, bool withSchedules, const aps::Operation* parent,
                      const RecordOverrides& overrides) const override {
    // Adding a note is possible in this const method because only the pointer is const here, not
    // the vector it points to.
    trace_->push_back("dump " + id_);
    HandSplitOperation::writeOwnRecord(out, withSchedules, parent, overrides);
  }

 private:
  std::vector<std::string>* trace_;
};

TEST_F(ResultDumper, EveryWindowIsRefreshedBeforeTheFirstRecordIsBuilt) {
  // Declared before the plan, so it is destroyed after the operations that write to it.
  std::vector<std::string> trace;
  HandPlan plan;
  const auto u1 = plan.unit(plan.order("W1"), "U1");
  const auto u2 = plan.unit(plan.order("W2"), "U2");
  const auto a = boost::make_shared<TracedOperation>("A", &trace);
  const auto s = boost::make_shared<TracedOperation>("S", &trace);
  const auto b = boost::make_shared<TracedOperation>("B", &trace);
  s->becomePieceOf(a);
  u1->operations = {a, s};
  u2->operations = {b};
  // This order, A, S, B, is the order in which the windows are expected to be refreshed.
  for (const auto& op : {a, s, b}) plan.context.operations.push_back(op);
  // These operations are not made through the plan's own helper, so their link back to the unit is
  // set by hand.
  a->setPlanUnit(u1);
  s->setPlanUnit(u1);
  b->setPlanUnit(u2);
  const auto run = HandRun::make("RUN", 2, {"A"});
  // The run notes into the same trace, which makes its place relative to the other operations
  // visible.
  run->trace = &trace;
  plan.combination(run);

  written(plan.context);
  // Refreshing and writing one operation after the other would put "dump A" ahead of "bound RUN",
  // although A is a member of that run.
  EXPECT_EQ((std::vector<std::string>{"bound A", "bound S", "bound B", "bound RUN", "dump A", "dump B"}), trace)
      << "the piece S is refreshed but written only through its parent";
}

TEST_F(ResultDumper, CancelledOperationsOfTopLevelOperationsAreListedInOrder) {
  HandPlan plan;
  const auto unit = plan.unit(plan.order("W"), "U");
  const auto a = plan.operation(unit, "A", 2);
  const auto piece = a->addChild("A_0", 1);
  const auto b = plan.operation(unit, "B", 1);
  // The expected list follows the operations first and then the order of adding: X1 and X2 from A,
  // then X3 from B. The one added to the piece A_0 stays out.
  a->addCancelledOperation(fakes::HandSplitOperation::make("X1"));
  a->addCancelledOperation(fakes::HandSplitOperation::make("X2"));
  b->addCancelledOperation(fakes::HandSplitOperation::make("X3"));
  piece->addCancelledOperation(fakes::HandSplitOperation::make("NOT_LISTED"));

  EXPECT_EQ(parseJson(R"(["X1", "X2", "X3"])"), parseJson(written(plan.context))["cancelledOperations"]);
}

// A run must never end as a success without its result file.
TEST_F(ResultDumper, FailsWithTheReasonWhenTheResultCannotBeWritten) {
  // The required setting is missing, so creation itself fails and no context is needed.
  const testsupport::Thrown unnamed = thrownBy([] { makeWriter("{}"); });
  const objweave::ParseErrorException* binding = unnamed.as<objweave::ParseErrorException>();
  ASSERT_NE(nullptr, binding) << unnamed.type << ": " << unnamed.what;
  // Calling back() on an empty path would be undefined, so this has to stop the test first.
  ASSERT_FALSE(binding->getKeyPath().empty());
  EXPECT_EQ("resultFile", binding->getKeyPath().back());

  aps::ApsContext context;
  // Creation succeeds without a dumper. The missing one is noticed only when process runs.
  const boost::shared_ptr<libkestrel::Module> writer = makeWriter(R"({"resultFile": "result.json"})");
  const testsupport::Thrown noDumper = thrownBy([&] { writer->process(&context); });
  ASSERT_NE(nullptr, noDumper.as<std::runtime_error>()) << noDumper.type;
  EXPECT_EQ(
      "resultDumper: the context has no data dumper; \"confLoader\" installs it and must run before this module",
      noDumper.what);

  // A directory in the file's place makes opening it for writing fail for every user, which file
  // permissions would not do for root.
  boost::filesystem::create_directories("out/result.json");
  // The writer and context from the failed run are used again, so the earlier failure must not
  // change the second outcome.
  context.dataDumper = boost::make_shared<aps::DataDumper>("out");
  const testsupport::Thrown blocked = thrownBy([&] { writer->process(&context); });
  ASSERT_NE(nullptr, blocked.as<std::runtime_error>()) << blocked.type;
  EXPECT_EQ("DataDumper can not open file:out/result.json: Is a directory", blocked.what);
}

}  // namespace
}  // namespace algorithm_test
