/*
 * Runs the product, work order and original order steps on small input files and checks what each
 * leaves in the context. A step that succeeds replaces the list it fills, and one that fails
 * leaves the earlier list in place, so several tests put an object into the context first and look
 * for it afterwards. A missing product or work order file is an error, a missing original order
 * file just a warning. Where a test needs a work order's product, it runs the product step first
 * on the same context.
 */
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

class DataLoaderOrders : public DataLoaderTest {};

TEST_F(DataLoaderOrders, DuplicateProductIsLoggedAndWorkOrdersGetTheFirst) {
  // Both records are kept and the clash is only logged, at ERROR level, without stopping the load.
  // The extra members "colour" here and "unknown" in the work order file show that unfamiliar keys
  // do not fail the binding.
  writeInput("product.json", R"([{"productId": "P1", "type": "FinishedProduct", "productCode": "first"},
                                 {"productId": "P1", "type": "RawMaterial", "productCode": "second", "colour": 3}])");
  writeInput("workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [], "unknown": true}])");
  const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
  aps::ApsContext context;
  testsupport::LogCapture log;
  loader->loadProduct(&context);
  loader->loadWorkOrder(&context);

  EXPECT_EQ(2u, context.products.size());
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "product:[P1] has exist!，please check it!")) << log.text();
  ASSERT_EQ(1u, context.workOrders.size());
  // Both products have the id P1, so the product code is what shows which one the work order got.
  EXPECT_EQ("first", context.workOrders[0]->product->productCode);
}

// A plan unit listed twice under one work order is one unit: the first is
// kept, and its operations are written once. A unit of the same id under
// another work order is that order's own.
TEST_F(DataLoaderOrders, APlanUnitListedTwiceUnderOneWorkOrderIsKeptOnceWithAWarning) {
  writeInput("product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  // W2 lists U1, U2, U1, U2. The entries at 2 and 3 repeat those at 0 and 1, although the second
  // U1 has quantity 7 instead of 5: within a work order the id alone decides, unlike operations,
  // where a record has to repeat word for word to be dropped.
  writeInput("workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]},
      {"id": "W2", "productId": "P1", "planUnits": [{"planUnitId": "U1", "quantity": 5}, {"planUnitId": "U2"},
                                                    {"planUnitId": "U1", "quantity": 7}, {"planUnitId": "U2"}]}])");
  writeInput("operation.json", R"([{"operationId": "A", "workOrderId": "W2", "planUnitId": "U1", "quantity": 1}])");
  const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
  aps::ApsContext context;
  testsupport::LogCapture log;
  loader->loadProduct(&context);
  loader->loadWorkOrder(&context);
  loader->loadOperation(&context);

  const std::string prefix = "filename:" + inputPath("workorder.json") + " [1].planUnits.[";
  const std::string kept = "; the first one is kept";
  std::vector<std::string> warnings;
  // Other levels are skipped, so the comparison below fixes the warnings and their order but not
  // what else is logged.
  for (const testsupport::LogCapture::Record& record : log.records()) {
    if (record.level == log4cplus::WARN_LOG_LEVEL) warnings.push_back(record.message);
  }
  EXPECT_EQ((std::vector<std::string>{prefix + "2] of work order [W2] repeats plan unit [U1] of [0]" + kept,
                                      prefix + "3] of work order [W2] repeats plan unit [U2] of [1]" + kept}),
            warnings);
  ASSERT_EQ(2u, context.workOrders.size());
  // W1's U1 is untouched by the U1 under W2, since repeats are looked for within one work order.
  EXPECT_EQ(1u, context.workOrders[0]->planUnits.size());
  const std::vector<boost::shared_ptr<aps::PlanUnit>>& units = context.workOrders[1]->planUnits;
  ASSERT_EQ(2u, units.size());
  EXPECT_EQ("U1", units[0]->id);
  EXPECT_EQ(5, units[0]->quantity) << "the first one";
  // The single operation names W2 and U1, so it has to land in the unit that was kept, and once.
  EXPECT_EQ(1u, units[0]->operations.size());
  EXPECT_EQ("U2", units[1]->id);
  EXPECT_EQ(1u, context.workOrders[1]->operationCount);
}

TEST_F(DataLoaderOrders, EmptyProductFileGivesNoProducts) {
  writeInput("product.json", "[]");
  aps::ApsContext context;
  // This earlier product has to be gone after the load, which shows that the list is replaced and
  // not appended to.
  context.products.push_back(boost::make_shared<aps::Product>());
  makeLoader()->loadProduct(&context);
  EXPECT_TRUE(context.products.empty());
}

// A failing step names its file once and leaves the collection it was filling
// as it was.
TEST_F(DataLoaderOrders, BindingErrorsStartWithTheFileAndChangeNothing) {
  struct Row {
    const char* file;
    const char* content;  // nullptr: no file
    const char* reason;
  };
  // In the second product row the first record is valid and the second lacks its id. The error
  // names index 1, and P9 from index 0 must not reach the context either.
  const Row rows[] = {
      {"product.json", nullptr, "Can not open file ["},
      {"product.json", "[{\"productId\": \"P9\", \"type\": \"FinishedProduct\"}, {\"type\": \"FinishedProduct\"}]",
       "[1].productId not found"},
      {"product.json", "{\"productId\": \"P9\"}", "should be a list"},
      {"workorder.json", nullptr, "Can not open file"},
      {"workorder.json", "[{\"id\": \"W9\", \"planUnits\": []}, {\"planUnits\": []}]", "[1].id not found"},
      {"workorder.json", "[{\"id\": ", ""},
  };
  for (const Row& row : rows) {
    // The folder is emptied for each row because rows reuse file names. Otherwise a row without a
    // file would find the one written by the row before.
    boost::filesystem::remove_all("input");
    boost::filesystem::create_directories("input");
    if (std::string(row.file) != "product.json") writeInput("product.json", "[]");
    if (row.content) writeInput(row.file, row.content);
    const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
    aps::ApsContext context;
    // These two objects mark the state before the step. They are compared by pointer below, so a
    // new list with equal contents would not pass.
    const boost::shared_ptr<aps::Product> earlierProduct = boost::make_shared<aps::Product>();
    const boost::shared_ptr<aps::WorkOrder> earlierOrder = boost::make_shared<aps::WorkOrder>();
    context.products.push_back(earlierProduct);
    context.workOrders.push_back(earlierOrder);

    const testsupport::Thrown thrown = thrownBy([&] {
      if (std::string(row.file) == "product.json") {
        loader->loadProduct(&context);
      } else {
        loader->loadWorkOrder(&context);
      }
    });
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << row.file << ": " << thrown.what;
    // The file is named once: at the head of the key path, or in the reason
    // of a file that cannot be opened.
    const std::string path = inputPath(row.file);
    EXPECT_NE(std::string::npos, thrown.what.find(path)) << thrown.what;
    // The first and the last occurrence are at the same position, so the path appears exactly
    // once.
    EXPECT_EQ(thrown.what.find(path), thrown.what.rfind(path)) << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(row.reason)) << thrown.what;
    ASSERT_EQ(1u, context.products.size());
    EXPECT_EQ(earlierProduct, context.products.front());
    ASSERT_EQ(1u, context.workOrders.size());
    EXPECT_EQ(earlierOrder, context.workOrders.front());
  }
}

TEST_F(DataLoaderOrders, MissingOriginalOrderFileWarnsWithItsPathAndKeepsTheOrders) {
  aps::ApsContext context;
  // The order put in here has to survive. Unlike the product and work order steps, this one
  // returns normally when its file is missing.
  context.originalOrders.push_back(boost::make_shared<aps::CustomerOrder>());
  testsupport::LogCapture log;
  makeLoader()->loadOrignalOrders(&context);
  EXPECT_EQ(1u, context.originalOrders.size());
  const std::string expected = "原始制造订单信息文件:" + inputPath("originalorder.json") + " 没有找到！";
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, expected)) << log.text();
}

TEST_F(DataLoaderOrders, OriginalOrdersReplaceTheList) {
  struct Row {
    const char* content;
    std::vector<std::string> ids;
  };
  // A missing key, an empty list and a null all mean no orders, and none of them causes a log
  // line. Each still clears the order put into the context before the load.
  const Row rows[] = {
      {"{}", {}},
      {"{\"customerOrders\": []}", {}},
      {"{\"customerOrders\": null, \"other\": 1}", {}},
      {"{\"customerOrders\": [{\"id\": \"C1\", \"note\": \"x\"}, {\"id\": \"C2\"}]}", {"C1", "C2"}},
  };
  for (const Row& row : rows) {
    writeInput("originalorder.json", row.content);
    aps::ApsContext context;
    context.originalOrders.push_back(boost::make_shared<aps::CustomerOrder>());
    testsupport::LogCapture log;
    makeLoader()->loadOrignalOrders(&context);
    std::vector<std::string> ids;
    for (const auto& order : context.originalOrders) {
      // A null entry ends the test here, before the id is read through it.
      ASSERT_TRUE(order) << row.content;
      // The list holds base pointers, so the dynamic type is checked too. It matters later: the
      // fulfilment step attaches customer orders and passes over a plain order of the same id.
      EXPECT_NE(nullptr, dynamic_cast<const aps::CustomerOrder*>(order.get())) << row.content;
      ids.push_back(order->id);
    }
    EXPECT_EQ(row.ids, ids) << row.content;
    EXPECT_TRUE(log.records().empty()) << row.content << "\n" << log.text();
  }
}

}  // namespace
}  // namespace algorithm_test
