#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PlanChecker.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/EnumHelper.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Times.h"

namespace algorithm_test {

typedef std::pair<boost::posix_time::ptime, boost::posix_time::ptime> Interval;

// A solver's own parameter: forwards over the test week, ranking nothing,
// at the earliest free time.
inline constexpr const char* kSolverParameter =
    R"({"sortStrategyForResource": {"strategies": []}, "sortStrategyForOperation": {"strategies": []},
        "assignStrategyForOperation": {"EarliestAvailable": {}},
        "beginTime": "2021-03-04 00:00:00", "endTime": "2021-03-11 00:00:00"})";

// A small plant for whole solver runs: resources with calendars, made anew
// for every load so no plan outlives its operations, operations of one work
// order read by the data loader from records the test writes and bound to
// those resources, and the configured duration calculator installed for the
// test's life.
class SolverPlant : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    boost::filesystem::create_directories("input");
    saved_ = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  }
  void TearDown() override {
    aps::CalculatorMgr::instance().propertyCalculator = saved_;
    TempDirTest::TearDown();
  }

  // A resource (code "C" + id) taking process pieces, open in `calendar`,
  // for the loads that follow.
  void resource(const std::string& id, const std::vector<Interval>& calendar) {
    order_.push_back(id);
    calendars[id] = calendar;
  }

  static boost::shared_ptr<aps::Resource> makeResource(const std::string& id, const std::vector<Interval>& calendar) {
    auto made = boost::make_shared<aps::Resource>(false);
    made->resourceId = id;
    made->resourceCode = "C" + id;
    made->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    std::vector<utility::TimeSlotWithEfficiency> slots;
    for (const Interval& open : calendar) {
      slots.emplace_back(open.first, open.second, 1, true, 1.0, boost::shared_ptr<std::string>(),
                         boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
    }
    made->availableTimes = aps::Resource::Block(std::move(slots));
    made->init(true);
    return made;
  }

  // An operation record of work order W1; `extra` adds members after a comma.
  static std::string op(const std::string& id, const std::string& extra = "") {
    return R"({"operationId": ")" + id + R"(", "operationCode": ")" + id +
           R"(", "workOrderId": "W1", "planUnitId": "U1", "quantity": 1)" + (extra.empty() ? "" : ", " + extra) + "}";
  }
  // The candidate member: main candidates taking `duration` per unit.
  static std::string on(const std::vector<std::string>& resources, const std::string& duration = "01:00:00") {
    std::string list;
    for (const std::string& id : resources) {
      list += (list.empty() ? "" : ",") + std::string(R"({"resourceId": ")") + id +
              R"(", "resourceType": "mainResource", "processDuration": {"taskDurationEffective": {"dur": ")" +
              duration + R"(", "quantity": 1}}})";
    }
    return R"("operationOnResource": [)" + list + "]";
  }

  // Loads the records with the given backlog (ids, in order) into `context`
  // and binds candidates to the resources made so far.
  void load(aps::ApsContext& context, const std::vector<std::string>& records,
            const std::vector<std::string>& backlog) {
    writeFile("input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    writeFile("input/workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]}])");
    std::string operations;
    for (const std::string& record : records) operations += (operations.empty() ? "" : ",") + record;
    writeFile("input/operation.json", "[" + operations + "]");
    std::string ids;
    for (const std::string& id : backlog) ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    writeFile("input/operationsNeedSchedule.json", "[" + ids + "]");
    // The plant's resources are made below with their calendars; the file
    // only names them, as every candidate must name a resource of the file.
    std::string named;
    for (const std::string& id : order_) {
      named += (named.empty() ? "" : ",") + std::string(R"({"resourceId": ")") + id +
               R"(", "subTaskTypes": ["processSchedule"], "availableTimes": [], "fixedSchedules": []})";
    }
    writeFile("input/resource.json", R"({"singleResources": [)" + named + "]}");
    algorithm::DataLoader::Data4Bind settings;
    settings.inputFolder = (boost::filesystem::path(tempDir()) / "input").string();
    algorithm::DataLoader loader(settings);
    loader.processSpec(&context);
    context.resources.clear();
    for (const std::string& id : order_) context.resources.push_back(makeResource(id, calendars.at(id)));
    loader.processOperation(&context);
  }

  template <class Module = libkestrel::Module>
  static boost::shared_ptr<Module> module(const std::string& name, const std::string& settings) {
    return boost::dynamic_pointer_cast<Module>(aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
        aps::RegistersKey::MODULE, "{\"" + name + "\": " + settings + "}"));
  }

  static aps::Operation* find(const aps::ApsContext& context, const std::string& id) {
    for (aps::Operation* operation : context.getAllOperations()) {
      if (operation->getId() == id) return operation;
    }
    ADD_FAILURE() << "no operation " << id;
    return nullptr;
  }

  // "type:resource codes" of each reason.
  static std::vector<std::string> reasons(const aps::Operation& operation) {
    std::vector<std::string> texts;
    for (const Json::Value& reason : operation.getFailedReason()) {
      std::string text = reason["type"].asString() + ":";
      for (const Json::Value& code : reason["resources"]) text += code.asString() + ",";
      texts.push_back(text);
    }
    return texts;
  }

  static bool committed(const aps::Operation& operation) {
    return operation.getSchedule() && !operation.getSchedule()->getAssignedResources().empty();
  }

  // "resource begin-end" of the process pieces of the operation or its
  // parts, in part order; "-" when nothing of it is placed.
  static std::string placement(const aps::Operation& operation) {
    std::string text;
    std::vector<const aps::Operation*> pieces{&operation};
    for (const auto& part : operation.getSplittedOperations()) pieces.push_back(part.get());
    for (const aps::Operation* piece : pieces) {
      if (!committed(*piece)) continue;
      const aps::OperationSchedule& schedule = *piece->getSchedule();
      const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
      text += (text.empty() ? "" : " ") + schedule.mainResource()->resource()->resourceId + " " +
              boost::posix_time::to_simple_string(process->beginTime()) + "-" +
              boost::posix_time::to_simple_string(process->endTime().time_of_day());
    }
    return text.empty() ? "-" : text;
  }

  // The plan check. The plan as the result file would hold it is judged
  // with the input the test wrote and the plant's calendars by the
  // whole-plan checker of the scenario runs: capacity, calendars and every
  // routing link with its minimum gap and transport. In memory besides:
  // each committed process piece works exactly its duration, and each
  // backlog operation is placed whole (every split part committed) or keeps
  // at least one reason.
  std::vector<std::string> checkPlan(aps::ApsContext& context) const {
    plancheck::PlanInput input = plancheck::readPlanInput((boost::filesystem::path(tempDir()) / "input").string());
    // The calendars in the form the result writes its times (whole seconds),
    // so that both sides are compared at the file's resolution.
    input.resources = Json::Value(Json::objectValue);
    for (const auto& [id, calendar] : calendars) {
      Json::Value resource;
      resource["resourceId"] = id;
      resource["availableTimes"] = Json::Value(Json::arrayValue);
      for (const Interval& open : calendar) {
        Json::Value slot;
        slot["timeBegin"] = libkestrel::time2str(open.first);
        slot["timeEnd"] = libkestrel::time2str(open.second);
        resource["availableTimes"].append(slot);
      }
      input.resources["singleResources"].append(resource);
    }
    input.backlog = Json::Value();  // checked below, parts included
    aps::JsonValueBuilder result;
    result.beginObject();
    result.key("operations");
    algorithm::ApsResultDumper::writeOperations(context, result);
    result.endObject();
    std::vector<std::string> problems = plancheck::checkPlan(result.take(), input);

    for (const aps::Operation* operation : context.getAllOperations()) {
      if (!committed(*operation)) continue;
      const aps::WorkSchedule* piece = operation->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
      boost::posix_time::time_duration worked(0, 0, 0);
      for (const auto& slot : piece->getTimeBlock()->getTimeBlock().time_slots_) {
        if (slot.valid) worked += slot.end_time_ - slot.begin_time_;
      }
      if (worked != piece->getDur()) problems.push_back(operation->getId() + " works less or more than its duration");
    }
    for (aps::Operation* operation : context.getBacklogOperations()) {
      bool placed = committed(*operation);
      if (!placed && operation->getType() == aps::Operation::ORIGINAL_OPERATION) {
        placed = operation->getLeftQuantity() <= 0.0;
        for (const auto& part : operation->getSplittedOperations()) placed = placed && committed(*part);
      }
      if (!placed && operation->getFailedReason().empty())
        problems.push_back(operation->getId() + " unplaced silently");
    }
    return problems;
  }

  std::map<std::string, std::vector<Interval>> calendars;

 private:
  std::vector<std::string> order_;
  boost::shared_ptr<aps::PropertyCalculator> saved_;
};

}  // namespace algorithm_test
