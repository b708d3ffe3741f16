// "dataLoaderQuexal": product windows as dummy candidates, the installed
// switching-time calculator and the splitting assign helper with its steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "QuexalPlant.h"
#include "SolverPlant.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForAddTools.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForMaximizeProduct.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/DataLoaderQuexal.h"
#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"
#include "algorithm/strategies/postProcessors/StrategyForShiftSplit.h"
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/PostProcessForMakeEffective.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::DataLoaderQuexal;

// Saves and restores the two calculators that live in the shared CalculatorMgr. The step under
// test installs its own switching-time calculator there, so without the restore it would stay in
// force for whatever test runs next in the process.
class QuexalLoader : public QuexalPlant {
 protected:
  void SetUp() override {
    QuexalPlant::SetUp();
    saved_ = aps::CalculatorMgr::instance().switchingTimeCalculator;
    savedProperty_ = aps::CalculatorMgr::instance().propertyCalculator;
    // Each test starts with a new property calculator, whatever an earlier one left in the
    // manager.
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  }
  void TearDown() override {
    aps::CalculatorMgr::instance().switchingTimeCalculator = saved_;
    aps::CalculatorMgr::instance().propertyCalculator = savedProperty_;
    QuexalPlant::TearDown();
  }

  // Makes the module through the register, with the settings as the JSON object under its name.
  // The result is null if the register yields a module of another type, which the first test
  // checks before using it.
  static boost::shared_ptr<DataLoaderQuexal> loader(const std::string& settings = "{}") {
    return boost::dynamic_pointer_cast<DataLoaderQuexal>(
        aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
            aps::RegistersKey::MODULE, "{\"dataLoaderQuexal\": " + settings + "}"));
  }

  // A (PC1) on M with heads T1 and T2, B (PC1) and X (PC2) on M alone.
  void loadLine(aps::ApsContext& context) {
    load(context, {op("A", "W1", 1, onHeads("M", {"T1", "T2"})), op("B", "W2", 1, onHeads("M", {})),
                   op("X", "W3", 1, onHeads("M", {}))});
  }

  // Each candidate's resource id, with "dummy@HH:MM" for a dummy resource
  // that opens at HH:MM.
  static std::string candidatesOf(const aps::ApsContext& context, const std::string& id) {
    // Names are joined in candidate order, so comparing the text also checks where a dummy stands
    // in the list. For example, "M dummy@06:00" means the main resource first and then a window
    // that opens at six.
    std::string text;
    for (const auto& candidate : find(context, id)->getCandidateResource()) {
      const aps::Resource& resource = *candidate->resource();
      std::string name = resource.resourceId;
      if (name.rfind("dummy_", 0) == 0) {
        name = "dummy";
        for (const auto& slot : resource.availableTimes.time_slots_) {
          // Invalid slots are passed over and the first valid one gives the time, cut from
          // "06:00:00" to "06:00". Without a valid slot the text stays at plain "dummy".
          if (!slot.valid) continue;
          name += "@" + boost::posix_time::to_simple_string(slot.begin_time_.time_of_day()).substr(0, 5);
          break;
        }
      }
      text += (text.empty() ? "" : " ") + name;
    }
    return text;
  }

 private:
  boost::shared_ptr<aps::ISwitchingTimeCalculator> saved_;
  boost::shared_ptr<aps::PropertyCalculator> savedProperty_;
};

// The list A has straight after loadLine: the main resource, then its two heads. Rows that expect
// A to be left alone refer to it.
const char* const kQuexalCandidatesA = "M T1 T2";

TEST_F(QuexalLoader, WithoutWindowsTheCandidatesStayAndCalculatorAndHelperAreInstalled) {
  aps::ApsContext context;
  loadLine(context);
  // Only the production file name is set here, so the window file name checked below is the
  // default. No such file is written in this test, and the step has to accept that.
  const auto module = loader(R"({"maximizeProductionFile": "stock.json"})");
  ASSERT_TRUE(module);
  EXPECT_EQ("specScheduleTimeRange.json", module->getSpecFileName());
  EXPECT_EQ("stock.json", module->getCalculator()->getFileName());
  module->processSpec(&context);

  EXPECT_EQ(kQuexalCandidatesA, candidatesOf(context, "A"));
  EXPECT_EQ("M", candidatesOf(context, "B"));
  // The installed calculator is a wrapper. The module's own calculator, the one that got
  // "stock.json", must be its single added calculator and the very same object.
  const auto installed = boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForAddTools>(
      aps::CalculatorMgr::instance().switchingTimeCalculator);
  ASSERT_TRUE(installed);
  ASSERT_EQ(1u, installed->getAddedCalculators().size());
  EXPECT_EQ(module->getCalculator(), installed->getAddedCalculators().front());

  // Pointer equality: the context has to hold the helper the module exposes, so the checks on the
  // module's helper below also hold for the one in the context.
  ASSERT_EQ(module->getAssignHelper(), context.assignHelper);
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::PreSplitForQuexal>(module->getAssignHelper()->preProcess));
  const auto chain =
      boost::dynamic_pointer_cast<kernel::PostProcessorsForSchedule>(module->getAssignHelper()->postProcess);
  ASSERT_TRUE(chain);
  // The three strategies are checked by index, so their order is fixed as well: shift split, CIP
  // split, then make effective. The size is asserted first because the lines below index into the
  // list.
  ASSERT_EQ(3u, chain->strategies.size());
  EXPECT_TRUE(dynamic_cast<algorithm::StrategyForShiftSplit*>(chain->strategies[0].get()));
  EXPECT_TRUE(dynamic_cast<algorithm::StrategyForCIPSplit*>(chain->strategies[1].get()));
  EXPECT_TRUE(dynamic_cast<aps::PostProcessForMakeEffective*>(chain->strategies[2].get()));
}

TEST_F(QuexalLoader, AListedProductGivesEachOperationItsOwnWindowLast) {
  struct Row {
    const char* scene;
    const char* file;
    const char* a;  // A's candidates afterwards
    const char* b;
    const char* x;
  };
  // A window goes to the operations of its product, so PC1 reaches A and B and PC2 reaches X. In
  // the last row the window runs from 22:00 to 02:00, and the dummy's first valid slot is expected
  // to open at 00:00, not at 22:00.
  const Row rows[] = {
      {"one window", R"([{"productCode": "PC1", "beginTime": "06:00:00", "endTime": "14:00:00"}])",
       "M T1 T2 dummy@06:00", "M dummy@06:00", "M"},
      {"a code twice: the first",
       R"([{"productCode": "PC2", "beginTime": "09:00:00", "endTime": "10:00:00"},
           {"productCode": "PC2", "beginTime": "11:00:00", "endTime": "12:00:00"}])",
       kQuexalCandidatesA, "M", "M dummy@09:00"},
      {"a code of no product", R"([{"productCode": "PC9", "beginTime": "06:00:00", "endTime": "14:00:00"}])",
       kQuexalCandidatesA, "M", "M"},
      {"a remark beside the keys",
       R"([{"productCode": "PC1", "beginTime": "07:00:00", "endTime": "08:00:00", "remark": "night shift"}])",
       "M T1 T2 dummy@07:00", "M dummy@07:00", "M"},
      {"across midnight", R"([{"productCode": "PC2", "beginTime": "22:00:00", "endTime": "02:00:00"}])",
       kQuexalCandidatesA, "M", "M dummy@00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    loadLine(context);
    writeFile("input/specScheduleTimeRange.json", row.file);
    loader()->processSpec(&context);
    EXPECT_EQ(row.a, candidatesOf(context, "A"));
    EXPECT_EQ(row.b, candidatesOf(context, "B"));
    EXPECT_EQ(row.x, candidatesOf(context, "X"));
    const auto& a = find(context, "A")->getCandidateResource();
    const auto& b = find(context, "B")->getCandidateResource();
    // Holds for the two rows with a PC1 window, where A has M, T1, T2 and a dummy, and B has M and
    // a dummy. The guard also keeps back() away from lists of an unexpected size, which the
    // comparisons above have already reported.
    if (a.size() == 4 && b.size() == 2) {
      EXPECT_NE(a.back()->resource(), b.back()->resource()) << "one dummy resource per operation";
      EXPECT_EQ(4u, find(context, "A")->getAllCandidateResources().size()) << "the lists are drawn again";
    }
  }
}

// Nothing tells a window for an operation whose work order has no product,
// and a dummy needs a main candidate to serve beside.
TEST_F(QuexalLoader, AnOperationWithoutProductOrMainCandidateGetsNoWindow) {
  aps::ApsContext context;
  // H belongs to W1, whose product has a window, but its one candidate is the tool resource T1.
  // That leaves it without a main candidate for a dummy to stand beside.
  load(context, {op("A", "W1", 1, onHeads("M", {"T1", "T2"})), op("B", "W2", 1, onHeads("M", {})),
                 op("X", "W3", 1, onHeads("M", {})),
                 op("H", "W1", 1, R"({"resourceId": "T1", "resourceType": "toolResource"})")});
  // The product is removed after loading, so X is complete in every other respect and lacks just
  // the link that would lead to a window.
  for (const auto& order : context.workOrders) {
    if (order->id == "W3") order->product.reset();
  }
  writeFile("input/specScheduleTimeRange.json",
            R"([{"productCode": "PC1", "beginTime": "06:00:00", "endTime": "14:00:00"},
                {"productCode": "", "beginTime": "06:00:00", "endTime": "14:00:00"}])");
  loader()->processSpec(&context);
  // B does get its window, which proves that the file was read and applied. Without this check the
  // unchanged X and H could also come from a step that did nothing.
  EXPECT_EQ("M dummy@06:00", candidatesOf(context, "B"));
  EXPECT_EQ("M", candidatesOf(context, "X"));
  EXPECT_EQ("T1", candidatesOf(context, "H"));
}

TEST_F(QuexalLoader, ABadWindowFileStopsTheStepBeforeAnyCandidateChanges) {
  struct Row {
    const char* scene;
    const char* file;
    const char* error;  // how the text goes on after the file's path
  };
  // A wrong top level is reported straight after the path, while a missing key continues it with
  // the record's index and the key's name.
  const Row rows[] = {
      {"not a list", R"({"productCode": "PC1"})", " should be a list"},
      {"no begin", R"([{"productCode": "PC1", "endTime": "14:00:00"}])", ".[0].beginTime not found"},
      {"no code", R"([{"beginTime": "06:00:00", "endTime": "14:00:00"}])", ".[0].productCode not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    loadLine(context);
    writeFile("input/specScheduleTimeRange.json", row.file);
    // Kept in a variable because the helper of this same module is compared with the context's
    // after the failure.
    const auto module = loader();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processSpec(&context); });
    EXPECT_EQ("objweave::ParseErrorException", thrown.type);
    EXPECT_EQ(inputFolder() + "/specScheduleTimeRange.json" + row.error, thrown.what);
    EXPECT_EQ(kQuexalCandidatesA, candidatesOf(context, "A"));
    // The helper is not installed either, so a failed step leaves the context without the module's
    // splitting.
    EXPECT_FALSE(context.assignHelper == module->getAssignHelper());
  }
}

// Through the installed helper a solver places the jobs of one entry
// together: the first parts of A and B run at the same time on M, each on
// its own head, and all of both is placed.
TEST_F(QuexalLoader, TheSolverPlacesTheJobsOfOneEntryTogether) {
  aps::ApsContext context;
  load(context, {op("A", "W1", 2, onHeads("M", {"T1", "T2"})), op("B", "W2", 3, onHeads("M", {"T1", "T2"}))});
  // Both heads fit M but work at different speeds, one minute a unit on T1 and two on T2. The file
  // has to be in place before the calls below.
  writeFile("input/resourceMatchingProduction.json",
            "[" + std::string(R"({"mainResourceIds": ["M"], "specs": [], "matchingDetails": [)") +
                R"({"resourceId": "T1", "specs": [], "taskDetail": {"processDuration": )"
                R"({"taskDurationEffective": {"dur": "00:01:00", "quantity": 1}}}},)"
                R"({"resourceId": "T2", "specs": [], "taskDetail": {"processDuration": )"
                R"({"taskDurationEffective": {"dur": "00:02:00", "quantity": 1}}}}]}])");
  loader()->processSpec(&context);
  // The solver is built from the context's helper, so this has to come after processSpec, which
  // puts that helper there.
  algorithm::ApsSolver4Rule solver(context.assignHelper);
  testsupport::decodeInto(testsupport::parseJson(std::string(R"({"schedulingParameter": )") + kSolverParameter + "}"),
                          solver);
  // Keeps what the solver prints out of the test output. The captured text is thrown away and
  // nothing is checked on it.
  testing::internal::CaptureStdout();
  solver.processSpec(&context);
  testing::internal::GetCapturedStdout();

  std::vector<std::string> firsts;
  for (const char* id : {"A", "B"}) {
    double placed = 0;
    for (const auto& part : find(context, id)->getSplittedOperations()) {
      const aps::OperationSchedule* schedule = part->getSchedule().get();
      ASSERT_TRUE(schedule && !schedule->getAssignedResources().empty()) << part->getId();
      // Quantities are added over all parts, while the lines after the check below run for the
      // first part of each job alone.
      placed += part->getQuantity();
      if (part != find(context, id)->getSplittedOperations().front()) continue;
      std::string head;
      // Appends the id of each tool. A part on a single head gives text such as "T1 " followed by
      // its begin and end, which is what the cuts at position 2 below rely on.
      for (const auto& tool : schedule->toolResources()) head += tool->resource()->resourceId;
      firsts.push_back(head + " " + boost::posix_time::to_simple_string(schedule->beginTime()) + "-" +
                       boost::posix_time::to_simple_string(schedule->endTime()));
    }
    // The parts' quantities are summed as doubles, so the total is compared with a small tolerance
    // and not for equality.
    EXPECT_NEAR(find(context, id)->getQuantity(), placed, 1e-9) << id;
  }
  ASSERT_EQ(2u, firsts.size());
  EXPECT_EQ("T1", firsts[0].substr(0, 2));
  EXPECT_EQ("T2", firsts[1].substr(0, 2));
  // The rest of the text holds both begin and end, so starting together is not enough: the two
  // first parts must also finish together.
  EXPECT_EQ(firsts[0].substr(2), firsts[1].substr(2));
}

}  // namespace
}  // namespace algorithm_test
