#pragma once

#include <map>
#include <string>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/AdjustModule.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "kernel/obj/Resource.h"
#include "testsupport/Times.h"

namespace algorithm_test {

// A finished plan to move operations in: resources open 08:00-17:00 on two
// days, operations of one hour on any of them, placed by the rule solver
// (the first candidate wins, so everything starts on the first resource).
class AdjustPlant : public SolverPlant {
 protected:
  static std::vector<Interval> twoDays() {
    return {{testsupport::onDay(1, 8), testsupport::onDay(1, 17)}, {testsupport::onDay(2, 8), testsupport::onDay(2, 17)}};
  }

  struct PlannedOperation {
    std::string id;
    std::vector<std::string> resources;
  };

  // Loads the operations, all in the backlog in this order, and plans them.
  void plan(aps::ApsContext& context, const std::vector<PlannedOperation>& operations) {
    std::vector<std::string> records;
    std::vector<std::string> ids;
    for (const PlannedOperation& planned : operations) {
      const auto extra = recordExtras.find(planned.id);
      const std::string more = extra == recordExtras.end() ? "" : ", " + extra->second;
      records.push_back(op(planned.id, on(planned.resources) + more));
      ids.push_back(planned.id);
    }
    load(context, records, ids);
    const auto solver = module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                                             kSolverParameter + "}");
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // More members of an operation's record, after a comma, by operation id.
  std::map<std::string, std::string> recordExtras;

  static aps::Resource* resourceOf(const aps::ApsContext& context, const std::string& id) {
    for (const auto& resource : context.resources) {
      if (resource->resourceId == id) return resource.get();
    }
    ADD_FAILURE() << "no resource " << id;
    return nullptr;
  }

  // "id begin-end" of the operations on the resource's plan, in plan order.
  static std::string onResource(const aps::ApsContext& context, const std::string& id) {
    std::string text;
    for (aps::Operation* operation : resourceOf(context, id)->getOperations(boost::shared_ptr<std::string>(), true)) {
      const aps::OperationSchedule& schedule = *operation->getSchedule();
      text += (text.empty() ? "" : " ") + operation->getId() + " " +
              boost::posix_time::to_simple_string(schedule.beginTime().time_of_day()).substr(0, 5);
    }
    return text;
  }
};

}  // namespace algorithm_test
