// The key figures of the result file.
#include <cstdint>
#include <cstdio>
#include <list>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <json/value.h>

#include "algorithm/kpi/KPIForOverDelivery.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kpi/OperationCoverage.h"
#include "libkestrel/time/TimeFormat.h"

namespace algorithm {

namespace {

// A setup or cleanup piece that takes time is a changeover of the plan.
void countSwitch(const aps::WorkSchedule* piece, std::int64_t& count, boost::posix_time::time_duration& total) {
  if (piece == nullptr || !piece->isValid()) return;
  ++count;
  total += piece->getDur();
}

std::string percentText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

Json::Value ApsResultDumper::getKpi(aps::ApsContext* context) const {
  // Walked in place: a list of pointers to every operation would stand at
  // the run's memory peak.
  const std::list<boost::shared_ptr<aps::Operation>>& backlog = context->backlogOperations;

  // A combination run in the backlog stands for the operations it makes:
  // they are the demand, and each is listed by its own id while the run
  // leaves it uncovered. Every uncovered operation is listed for the
  // planner, but only the top-level ones are part of the demand the cover
  // share is taken of. Only quantity placed on a resource covers.
  const OperationCoverage coverage(context->combinationInfos);
  std::int64_t demandSum = 0;
  std::int64_t subOperationsCount = 0;
  std::int64_t switchCount = 0;
  boost::posix_time::time_duration totalSwitchDur(0, 0, 0);
  Json::Value uncovered(Json::objectValue);
  std::int64_t uncoveredCount = 0;
  std::int64_t uncoveredDemand = 0;
  const auto countDemand = [&](const aps::Operation& operation) {
    const bool original = operation.getType() == aps::Operation::ORIGINAL_OPERATION;
    if (original) ++demandSum;
    if (coverage.isCovered(operation)) return;
    uncovered["operations"].append(operation.getId());
    ++uncoveredCount;
    if (original) ++uncoveredDemand;
  };
  for (const boost::shared_ptr<aps::Operation>& operation : backlog) {
    if (const std::vector<aps::Operation*>* members = coverage.madeBy(*operation)) {
      for (const aps::Operation* member : *members) countDemand(*member);
    } else {
      countDemand(*operation);
    }
    if (operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    const std::vector<boost::shared_ptr<aps::Operation>>& pieces = operation->getSplittedOperations();
    subOperationsCount += static_cast<std::int64_t>(pieces.size());
    for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
      const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
      if (!schedule) continue;
      countSwitch(schedule->getSchedule(aps::ScheduleTypeEnum::setupSchedule), switchCount, totalSwitchDur);
      countSwitch(schedule->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule), switchCount, totalSwitchDur);
    }
  }
  uncovered["count"] = Json::Int64(uncoveredCount);

  Json::Value kpi(Json::objectValue);
  kpi["uncoverInfo"] = uncovered;
  kpi["demandSum"] = Json::Int64(demandSum);
  kpi["switchCount"] = Json::Int64(switchCount);
  kpi["subOperationsCount"] = Json::Int64(subOperationsCount);
  kpi["totalSwitchDur"] = libkestrel::time2str(totalSwitchDur);
  KPIForOverDelivery overDelivery;
  kpi["workOrderDueDatePercent"] = percentText(overDelivery.get(KPIForContext::Parameter{context}));
  kpi["coverPercent"] =
      demandSum == 0 ? std::string("100%") : std::to_string(100 - uncoveredDemand * 100 / demandSum) + "%";
  return kpi;
}

}  // namespace algorithm
