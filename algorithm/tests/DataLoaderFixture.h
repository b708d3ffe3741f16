#pragma once

#include <cctype>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
#include "testsupport/TempDirTest.h"

namespace algorithm_test {

// A working directory with an "input" folder and a data loader made the way
// a chain makes it: by name from the "Module" register.
class DataLoaderTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    boost::filesystem::create_directories("input");
  }

  static void writeInput(const std::string& name, const std::string& content) { writeFile("input/" + name, content); }

  static std::string inputPath(const std::string& name) {
    return (boost::filesystem::current_path() / "input" / name).string();
  }

  static boost::shared_ptr<algorithm::DataLoader> makeLoader(const std::string& settings = "{}") {
    const boost::shared_ptr<libkestrel::Module> module = aps::RegistersManager::createObj<
        boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, "{\"dataLoader\":" + settings + "}");
    return boost::dynamic_pointer_cast<algorithm::DataLoader>(module);
  }

  // One product, one work order "W1" of it with the plan unit "U1".
  static void writeOrders() {
    writeInput("product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    writeInput("workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]}])");
  }

  // An operation record of W1/U1 with code = id lower-cased; `extra` adds
  // members (starting with a comma).
  static std::string op(const std::string& id, const std::string& extra = "") {
    std::string code = id;
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return R"({"operationId": ")" + id + R"(", "operationCode": ")" + code +
           R"(", "workOrderId": "W1", "planUnitId": "U1", "quantity": 1)" + extra + "}";
  }

  // Products, work orders and operations loaded, as steps 2 to 5 leave them.
  void loadThroughOperations(aps::ApsContext& context, const std::string& operations) {
    writeOrders();
    writeInput("operation.json", operations);
    const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
    loader->loadProduct(&context);
    loader->loadWorkOrder(&context);
    loader->loadOperation(&context);
  }
};

}  // namespace algorithm_test
