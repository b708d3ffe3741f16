// "evaluationFunctionForInventoryLimit" on a small plan of one limited
// resource: the stock walked window by window, the processed part of a cut
// schedule, the factor of an excess found after the operation, and the
// strict reading of "input/inventoryLimit.json" in the working directory.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorVenPlant.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "torven/strategy/EvaluationForInventoryLimit.h"

namespace torven_test {
namespace {

using boost::posix_time::hours;
using boost::posix_time::milliseconds;
using testsupport::at;
// Compares exact scores on plans small enough to work out by hand. A test places operations on R,
// then writes the limits file and creates the function through the registry; the file is read at
// creation, so it has to be written first. Scoring an operation looks at what follows it on the
// resource, and an excess costs the units over the maximum times the seconds to the window's end
// times the weight, as a negative number. The remaining tests call the quantity calculation
// directly or provoke errors at creation.
typedef torven::EvaluationForInventoryLimit Score;

class InventoryLimitScore : public testsupport::TempDirTest {
 protected:
  // The base class goes first, since the tests write their file into the directory it prepares.
  // "other" has the same calendar as R but is named in no limit.
  void SetUp() override {
    TempDirTest::SetUp();
    plant.resource("R", aps::Resource::Block(at(0), at(0) + hours(48), 1));
    plant.resource("other", aps::Resource::Block(at(0), at(0) + hours(48), 1));
  }

  // A process of `length` with `quantity` units, placed on `resource` from
  // `begin`.
  OrderedOperation& placed(const std::string& id, double quantity, boost::posix_time::ptime begin,
                           boost::posix_time::time_duration length, const std::string& resource = "R") {
    // Held by pointer so that the references handed out stay valid when the vector grows with the
    // next operation.
    operations.push_back(std::make_unique<OrderedOperation>(id));
    OrderedOperation& op = *operations.back();
    op.quantity = quantity;
    auto schedule = plant.schedule(op, resource, boost::none, length, boost::none);
    op.setSchedule(schedule);
    plant.place(schedule, begin);
    return op;
  }

  // Replaces the file on each call. A function created earlier keeps the limits it has read, so
  // one test can compare several.
  boost::shared_ptr<Score> score(const std::string& file, const std::string& settings = "{}") {
    writeFile("input/inventoryLimit.json", file);
    return created<Score>(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY,
                          R"({"evaluationFunctionForInventoryLimit": )" + settings + "}");
  }

  fakes::SwitchPlant plant;
  std::vector<std::unique_ptr<OrderedOperation>> operations;
};

// The later window is listed first, so that only sorting can bring them into order. The dates fall
// on the day of at(0): 04:00 is at(4) and 08:00 is at(8). The windows touch without a gap.
const char* const kTwoWindows = R"([{"resources": ["R"], "inventoryLimits": [
    {"maxInventory": 50, "timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"},
    {"maxInventory": 50, "timeBegin": "2021-03-04 04:00:00", "timeEnd": "2021-03-04 08:00:00"}]}])";

TEST_F(InventoryLimitScore, WalksTheStockFromTheWindowAtOrAfterTheBegin) {
  OrderedOperation& a = placed("a", 80, at(4), hours(1));
  OrderedOperation& b = placed("b", 10, at(5), hours(1));
  OrderedOperation& c = placed("c", 70, at(8), hours(1));
  OrderedOperation& d = placed("d", 1, at(9), hours(1));
  // Overlaps the first window with far more than the maximum, so it would show at once if the
  // resource were ignored.
  OrderedOperation& elsewhere = placed("elsewhere", 1000, at(4), hours(1), "other");
  const boost::shared_ptr<Score> function = score(kTwoWindows);
  ASSERT_EQ(1u, function->limits.size());
  ASSERT_EQ(3u, function->limits[0]->windows.size()) << "a leading window in front";
  // The added window reaches from a fixed early date to the begin of the first real one, with a
  // maximum of 100000, far above the quantities used here.
  EXPECT_EQ(boost::posix_time::time_from_string("1990-01-01 01:01:01"), function->limits[0]->windows[0].timeBegin);
  EXPECT_EQ(at(4), function->limits[0]->windows[0].timeEnd);
  EXPECT_EQ(100000, function->limits[0]->windows[0].maxInventory);
  EXPECT_EQ(at(4), function->limits[0]->windows[1].timeBegin) << "windows sorted";

  // a: 80 held over the maximum 50 when b comes, for the 3 h from a's end
  // to the window's end.
  EXPECT_EQ(-30.0 * 3 * 3600, function->getScore(&a, nullptr));
  // b starts inside the first window and meets the second, where it never
  // comes again: nothing.
  EXPECT_EQ(0.0, function->getScore(&b, nullptr));
  // c leaves 70 units, 20 over the maximum, and d comes at 9:00 when c ends. From there to the
  // window's end at 12:00 are 3 h, so the score is -20 * 10800 = -216000.
  EXPECT_EQ(-20.0 * 3 * 3600, function->getScore(&c, nullptr));
  EXPECT_EQ(0.0, function->getScore(&d, nullptr)) << "no window begins at or after its begin";
  EXPECT_EQ(0.0, function->getScore(&elsewhere, nullptr)) << "no limit names its resource";
  // The settings without a weight gave -324000 for a, and weight 2 doubles it to -648000, so the
  // default weight is 1.
  EXPECT_EQ(-2 * 30.0 * 3 * 3600, score(kTwoWindows, R"({"weight": 2})")->getScore(&a, nullptr));

  // The product of d, the operation that follows, decides here; c itself is unchanged. Once d has
  // no work order the old score is back, so a missing order must be handled like an unfinished
  // product.
  d.workOrder->product->type = aps::Product::TypeEnum::FinishedProduct;
  EXPECT_EQ(0.0, function->getScore(&c, nullptr)) << "a finished product takes the stock in its window";
  d.dropOrder();
  EXPECT_EQ(-20.0 * 3 * 3600, function->getScore(&c, nullptr)) << "no product counts as unfinished";
}

TEST_F(InventoryLimitScore, AnUnboundedWindowAndTheLastScheduleOfThePlan) {
  OrderedOperation& c = placed("c", 70, at(8), hours(1));
  OrderedOperation& d = placed("d", 1, at(9), hours(1));
  const boost::shared_ptr<Score> unbounded = score(R"([{"resources": ["R"], "inventoryLimits": [
      {"maxInventory": 50, "timeBegin": "2021-03-04 08:00:00", "timeEnd": "+infinity"}]}])");
  // An endless window must still give a finite score: the 20 units over the maximum are multiplied
  // by this fixed number of seconds instead of an infinite span.
  EXPECT_EQ(-20.0 * 2077252342, unbounded->getScore(&c, nullptr));
  // With a maximum of 0 even the single unit of d is too much, and the window begins exactly when
  // d does, so neither the quantity nor the window explains the score of 0.
  const boost::shared_ptr<Score> last = score(R"([{"resources": ["R"], "inventoryLimits": [
      {"maxInventory": 0, "timeBegin": "2021-03-04 09:00:00", "timeEnd": "2021-03-04 12:00:00"}]}])");
  EXPECT_EQ(0.0, last->getScore(&d, nullptr)) << "nothing after it holds the stock";
  EXPECT_EQ(0.0, score("[]")->getScore(&c, nullptr));
}

TEST_F(InventoryLimitScore, CountsTheWorkDoneByTheCutInWholeSeconds) {
  OrderedOperation& ten = placed("ten", 100, at(0), hours(10));
  OrderedOperation& blink = placed("blink", 100, at(12), milliseconds(500));
  const boost::shared_ptr<Score> function = score("[]");
  const aps::WorkSchedule* work = ten.getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // Two of ten hours are done: 100 * 7200 / 36000 = 20 units. A cut at the begin gives nothing,
  // and one at or after the end gives the full quantity.
  EXPECT_EQ(20.0, function->getProcessedQuantity(work, at(2)));
  EXPECT_EQ(0.0, function->getProcessedQuantity(work, at(0)));
  EXPECT_EQ(100.0, function->getProcessedQuantity(work, at(10)));
  EXPECT_EQ(100.0, function->getProcessedQuantity(work, boost::posix_time::ptime(boost::posix_time::pos_infin)));
  const aps::WorkSchedule* shortWork = blink.getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // A plain proportion would give 50 here, but 250 ms count as 0 whole seconds.
  EXPECT_EQ(0.0, function->getProcessedQuantity(shortWork, at(12) + milliseconds(250))) << "under a second";
  // The whole length of 500 ms is also 0 whole seconds, so the full quantity at the end cannot
  // come from a division; the end has to be recognised before one is made.
  EXPECT_EQ(100.0, function->getProcessedQuantity(shortWork, at(12) + milliseconds(500)));
}

TEST_F(InventoryLimitScore, ReadsItsFileStrictlyAndNamesFileAndKey) {
  struct Row {
    const char* name;
    const char* file;  // null: no file
    const char* error;
  };
  // The row without a file must stay first. A null entry only skips the writing and deletes
  // nothing, so after any other row the file of that row would still be there.
  const std::vector<Row> rows = {
      {"no file", nullptr, "Can not open file [input/inventoryLimit.json]"},
      {"unknown key of a window",
       R"([{"resources": ["R"], "inventoryLimits": [{"maxInventory": 1, "timeBegin": "2021-03-04 08:00:00",
           "timeEnd": "2021-03-04 09:00:00", "level": 2}]}])",
       "input/inventoryLimit.json.[0].inventoryLimits.[0] unknown json key:[level]"},
      {"no resources", R"([{"inventoryLimits": []}])", "resources"},
      {"not a list", R"({})", "should be a list"},
  };
  for (const Row& row : rows) {
    if (row.file) writeFile("input/inventoryLimit.json", row.file);
    const testsupport::Thrown thrown = testsupport::thrownBy([] {
      created<Score>(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, R"({"evaluationFunctionForInventoryLimit": {}})");
    });
    EXPECT_NE(std::string::npos, thrown.what.find(row.error)) << row.name << ": " << thrown.what;
  }
}

// The score is registered through the registry's own rule, under the name
// its class declares, and that name creates it.
TEST_F(InventoryLimitScore, IsRegisteredUnderTheNameItsClassDeclares) {
  EXPECT_STREQ("evaluationFunctionForInventoryLimit", Score::ClassName());
  writeFile("input/inventoryLimit.json", "[]");
  // Building the key from ClassName() ties the declared name to the registered one; the literal
  // above fixes its spelling.
  const auto function = created<Score>(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY,
                                       std::string("{\"") + Score::ClassName() + "\": {}}");
  EXPECT_TRUE(function);
}

}  // namespace
}  // namespace torven_test
