#pragma once

#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "testsupport/TempDirTest.h"

namespace algorithm_test {

// A small Quexal line read by the standard data loader from files the test
// writes: a filling machine M that runs several products at once, each on
// one of its heads T1 or T2 (tool candidates of one alternative level), a
// second machine N with head T2, a third head T3 and two furnaces F1 and F2.
// Every resource is open 08:00-17:00 on 4 and 5 March 2021. Work orders
// W1 and W2 (red, product PC1) and W3 (blue, product PC2) each have one plan
// unit.
class QuexalPlant : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    boost::filesystem::create_directories("input");
  }

  // An operation record of `order` (plan unit order + "-U").
  static std::string op(const std::string& id, const std::string& order, double quantity,
                        const std::string& candidates) {
    return R"({"operationId": ")" + id + R"(", "operationCode": ")" + id + R"(", "workOrderId": ")" + order +
           R"(", "planUnitId": ")" + order + R"(-U", "quantity": )" + std::to_string(quantity) +
           R"(, "operationOnResource": [)" + candidates + "]}";
  }
  // The candidates of a head job: main `main`, one head of `heads`.
  static std::string onHeads(const std::string& main, const std::vector<std::string>& heads) {
    std::string list = R"({"resourceId": ")" + main +
                       R"(", "resourceType": "mainResource", "processDuration": {"taskDurationEffective": )"
                       R"({"dur": "01:00:00", "quantity": 1}}})";
    for (const std::string& head : heads) {
      list += R"(, {"resourceId": ")" + head + R"(", "resourceType": "toolResource", "altToolCode": "head"})";
    }
    return list;
  }

  // Loads the records, all in the backlog, into `context`.
  void load(aps::ApsContext& context, const std::vector<std::string>& records) {
    writeFile("input/product.json", R"([{"productId": "P1", "productCode": "PC1", "type": "FinishedProduct"},
                                        {"productId": "P2", "productCode": "PC2", "type": "FinishedProduct"}])");
    writeFile("input/workorder.json", workOrder("W1", "P1", "red") + "," + workOrder("W2", "P1", "red") + "," +
                                          workOrder("W3", "P2", "blue") + "]");
    std::string operations;
    std::string ids;
    for (const std::string& record : records) {
      operations += (operations.empty() ? "[" : ",") + record;
      const std::string::size_type from = record.find(':') + 3;
      ids += (ids.empty() ? "[\"" : ",\"") + record.substr(from, record.find('"', from) - from) + "\"";
    }
    writeFile("input/operation.json", operations + "]");
    writeFile("input/operationsNeedSchedule.json", ids + "]");
    const std::string open = R"("availableTimes": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 17:00:00"},
                                                    {"timeBegin": "2021-03-05 08:00:00", "timeEnd": "2021-03-05 17:00:00"}],
                                 "fixedSchedules": [], "subTaskTypes": ["processSchedule"])";
    std::string singles;
    for (const char* id : {"M", "N", "T1", "T2", "T3"}) {
      singles += (singles.empty() ? "" : ",") + std::string(R"({"resourceId": ")") + id + R"(", )" + open + "}";
    }
    writeFile("input/resource.json", R"({"singleResources": [)" + singles + R"(], "furnaceResources": [
        {"resourceId": "F1", "maxBatchSize": 3, )" + open + R"(},
        {"resourceId": "F2", "maxBatchSize": 3, )" + open + "}]}");
    algorithm::DataLoader::Data4Bind settings;
    settings.inputFolder = inputFolder();
    algorithm::DataLoader loader(settings);
    loader.processSpec(&context);
  }

  std::string inputFolder() const { return (boost::filesystem::path(tempDir()) / "input").string(); }

  static aps::Operation* find(const aps::ApsContext& context, const std::string& id) {
    for (aps::Operation* operation : context.getAllOperations()) {
      if (operation->getId() == id) return operation;
    }
    ADD_FAILURE() << "no operation " << id;
    return nullptr;
  }

  static aps::Resource* resourceOf(const aps::ApsContext& context, const std::string& id) {
    for (const auto& resource : context.resources) {
      if (resource->resourceId == id) return resource.get();
    }
    ADD_FAILURE() << "no resource " << id;
    return nullptr;
  }

 private:
  static std::string workOrder(const std::string& id, const std::string& product, const std::string& colour) {
    return std::string(id == "W1" ? "[" : "") + R"({"id": ")" + id + R"(", "productId": ")" + product +
           R"(", "quantity": 1, "spec": [{"strSpec": {"name": "colour", "value": ")" + colour +
           R"("}}], "planUnits": [{"planUnitId": ")" + id + R"(-U"}]})";
  }
};

}  // namespace algorithm_test
