// The input files are read leniently (keys nothing binds are passed over),
// but a list element naming a class that no register holds, in any list of
// any file, fails the step that reads the file: a dropped spec, spec request,
// rule or counter would plan the record without what its file gives it (a
// work order whose "numSpecs" is dropped needs no hooks on a hanging-point
// furnace). Each row puts one such class into one file; the error names the
// file, the record's index, the key path down to the element and the class,
// and the step keeps nothing of the file.
#include <functional>
#include <string>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

#include "DataLoaderFixture.h"
#include "SolverPlant.h"
#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/registers/RuleModules.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

// The error's text with the input folder written "{input}/", and the line
// the class register printed.
struct ClassRefusal {
  std::string what;
  std::string printed;
};

// Runs `read`, which must refuse with a binding error.
ClassRefusal classRefusalOf(const std::function<void()>& read, const std::string& inputFolder) {
  testing::internal::CaptureStdout();
  const testsupport::Thrown thrown = testsupport::thrownBy(read);
  ClassRefusal refusal{boost::algorithm::replace_all_copy(thrown.what, inputFolder + "/", "{input}/"),
                  testing::internal::GetCapturedStdout()};
  EXPECT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
  return refusal;
}

// The class is the last word before " miss register".
std::string refusedClassOf(const std::string& error) {
  const std::string head = error.substr(0, error.rfind(" miss register"));
  return head.substr(head.rfind(' ') + 1);
}

class UnknownClassInInput : public DataLoaderTest {
 protected:
  static std::string resources(const std::string& extra) {
    return R"({"singleResources": [{"resourceId": "SAW", "subTaskTypes": ["processSchedule"], "fixedSchedules": [],)"
           R"( "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"}], )" +
           extra + "}]}";
  }
};

TEST_F(UnknownClassInInput, EveryClassListOfTheDataLoadersFilesRefusesAClassNoRegisterHolds) {
  using Context = aps::ApsContext;
  struct Row {
    const char* list;
    const char* file;
    std::string text;
    // Loads the steps before the file's, then reads it.
    std::function<void(Context&)> read;
    // Whether the step kept nothing of the file.
    std::function<bool(const Context&)> keptNothing;
    std::string error;  // "{input}/" stands for the input folder
  };
  const auto loader = [] { return makeLoader(); };
  const auto withOrders = [&](Context& context) {
    writeOrders();
    loader()->loadProduct(&context);
    loader()->loadWorkOrder(&context);
  };
  const auto operations = [&](Context& context) {
    withOrders(context);
    loader()->loadOperation(&context);
  };
  const auto noOperations = [](const Context& context) {
    return context.operations.empty() && context.workOrders.front()->planUnits.front()->operations.empty();
  };
  const auto noResources = [](const Context& context) { return context.resources.empty(); };
  const std::vector<Row> rows = {
      {"a product's specs", "product.json",
       R"([{"productId": "P1", "type": "FinishedProduct",
            "spec": [{"strSpec": {"name": "colour", "value": "red"}}, {"colourSpec": {}}]}])",
       [&](Context& context) { loader()->loadProduct(&context); },
       [](const Context& context) { return context.products.empty(); },
       "{input}/product.json.[0].spec.1 colourSpec miss register"},
      {"a work order's specs, the spec class misspelt", "workorder.json",
       R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]},
           {"id": "W2", "productId": "P1", "planUnits": [{"planUnitId": "U2"}],
            "spec": [{"numSpecs": {"name": "单挂点挂钩数量", "key": "capacity", "value": 1}}]}])",
       [&](Context& context) {
         writeInput("product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
         loader()->loadProduct(&context);
         loader()->loadWorkOrder(&context);
       },
       [](const Context& context) { return context.workOrders.empty(); },
       "{input}/workorder.json.[1].spec.0 numSpecs miss register"},
      {"a customer order's specs", "originalorder.json",
       R"({"customerOrders": [{"id": "C1", "spec": [{"numberSpec": {"name": "w", "value": 1}}]}]})",
       [&](Context& context) { loader()->loadOrignalOrders(&context); },
       [](const Context& context) { return context.originalOrders.empty(); },
       "{input}/originalorder.json.customerOrders.[0].spec.0 numberSpec miss register"},
      {"an operation's specs", "operation.json",
       "[" + op("A") + "," + op("B", R"(, "specs": [{"numSpecReq": {"name": "w"}}])") + "]", operations,
       noOperations, "{input}/operation.json.[1].specs.0 numSpecReq miss register"},
      {"a candidate's specs", "operation.json",
       "[" + op("A", R"(, "operationOnResource": [{"resourceId": "SAW", "specs": [{"hooks": {}}]}])") + "]",
       operations, noOperations, "{input}/operation.json.[0].operationOnResource.[0].specs.0 hooks miss register (operation:[A])"},
      {"a resource's specs", "resource.json", resources(R"("specs": [{"numSpecs": {"name": "w", "value": 1}}])"),
       [&](Context& context) { loader()->loadResource(&context); }, noResources,
       "{input}/resource.json.singleResources.[0].specs.0 numSpecs miss register (resource:[SAW])"},
      {"a resource's spec requests", "resource.json",
       resources(R"("specReqs": [{"numSpecReq": {"name": "w"}}, {"numSpec": {"name": "w"}}])"),
       [&](Context& context) { loader()->loadResource(&context); }, noResources,
       "{input}/resource.json.singleResources.[0].specReqs.1 numSpec miss register (resource:[SAW])"},
      {"the capacity counters", "capacity.json",
       R"([{"resourceLimitOneTime": {"resourceTags": ["T"]}}, {"hookCounter": {}}])",
       [&](Context& context) { loader()->loadSpecCapability(&context); },
       [](const Context&) { return kernel::CounterManager::instance().getCounters().empty(); },
       "{input}/capacity.json.1 hookCounter miss register"},
      {"the rule sets", "rules.json", R"([{"hookRule": {}}])",
       [](Context& context) {
         algorithm::RuleModules ruleSets;
         context.ruleManager->loadRule(inputPath("rules.json"), &ruleSets);
       },
       [](const Context& context) { return context.ruleManager->getRules().empty(); },
       "{input}/rules.json.0 hookRule miss register"},
  };
  const std::string folder = (boost::filesystem::current_path() / "input").string();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    kernel::CounterManager::instance().resetCounters({}, nullptr);
    Context context;
    writeInput(row.file, row.text);
    const testsupport::LogCapture quiet;
    const ClassRefusal refusal = classRefusalOf([&] { row.read(context); }, folder);
    EXPECT_EQ(row.error, refusal.what);
    EXPECT_EQ("ERROR can not find class '" + refusedClassOf(row.error) + "'\n", refusal.printed);
    EXPECT_TRUE(row.keptNothing(context)) << "a refused file leaves nothing kept";
  }
}

// The combination files, read by the combination pre-processing before the
// solve and by the group detection after it, hold operation records.
class UnknownClassInCombinationFile : public SolverPlant {};

TEST_F(UnknownClassInCombinationFile, TheRecordsSpecsRefuseAClassNoRegisterHolds) {
  resource("R1", {{testsupport::onDay(4, 8), testsupport::onDay(4, 16)}});
  const std::string record =
      R"([{"operationId": "K", "operationCode": "k", "quantity": 1, "operations": ["M1", "M2"],)"
      R"( "operationOnResource": [{"resourceId": "R1"}], "specs": [{"numSpecs": {"name": "w", "value": 1}}]}])";
  for (const std::string file : {"combinationProduction.json", "groupOperations.json"}) {
    SCOPED_TRACE(file);
    aps::ApsContext context;
    {
      const testsupport::LogCapture quiet;
      load(context, {op("M1", on({"R1"})), op("M2", on({"R1"}))}, {"M1", "M2"});
    }
    writeFile("input/" + file, record);
    const testsupport::LogCapture quiet;
    const ClassRefusal refusal = classRefusalOf(
        [&] {
          if (file == "groupOperations.json") {
            module<algorithm::GroupScheduleDetectiveModule>("groupScheduleDetectiveModule", "{}")
                ->processSpec(&context);
          } else {
            module<algorithm::PreProcess4CombinationProduction>("preProcess4CombinationProduction", "{}")
                ->processSpec(&context);
          }
        },
        context.inputFolder);
    EXPECT_EQ("{input}/" + file + ".[0].specs.0 numSpecs miss register", refusal.what);
    EXPECT_EQ("ERROR can not find class 'numSpecs'\n", refusal.printed);
    EXPECT_TRUE(context.combinationInfos.empty()) << "a refused file leaves nothing kept";
  }
}

}  // namespace
}  // namespace algorithm_test
