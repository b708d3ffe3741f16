/*
 * Writes the finished plan as one JSON document through the context's data dumper. Time bounds of
 * the operations and combination runs are updated first, then the combination index is built, and
 * the work orders are turned into nested records of plan units and operations. KPIs and cancelled
 * operation ids are added beside them before the document is handed over. Operations that took
 * part in a combination run are reported through that run instead of their own dump.
 */
#include "algorithm/module/ApsResultDumper.h"

#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include <json/value.h>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

using OperationPtr = boost::shared_ptr<aps::Operation>;

// Member id to the combination run that reports it: the first record in the
// context's order that holds the id, as a walk over the records would find.
using CombinationIndex = std::unordered_map<std::string, const kernel::CombinationOperation*>;

// Each record must carry a combination operation. The index keeps plain pointers to the runs, so
// the records have to stay alive while it is in use.
CombinationIndex indexCombinations(const std::list<boost::shared_ptr<kernel::CombinationInfo>>& records) {
  CombinationIndex index;
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : records) {
    const kernel::CombinationOperation* run = record->combinationOperation.get();
    // emplace does not overwrite, which is what lets the first record win when two runs hold the
    // same member.
    for (const std::string& member : run->getOperationIds()) index.emplace(member, run);
  }
  return index;
}

void appendRecords(const OperationPtr& operation, const CombinationIndex& combinations, Json::Value& records) {
  const auto found = combinations.find(operation->getId());
  if (found == combinations.end()) {
    for (Json::Value& record : operation->dump(true, nullptr)) records.append(std::move(record));
    return;
  }
  // The run's pieces stand for the operation's share; its own pieces are
  // the run's business and are not written again.
  const kernel::CombinationOperation& run = *found->second;
  // One record for the operation itself, then one for each piece of the run: a run split into 3
  // pieces gives 4 records for each member.
  records.append(run.dumpCombination(operation->getId(), operation, operation));
  for (const OperationPtr& piece : run.getSplittedOperations()) {
    records.append(run.dumpCombination(operation->getId(), piece, operation));
  }
}

Json::Value planUnitElement(const aps::PlanUnit& unit, const CombinationIndex& combinations) {
  Json::Value element(Json::objectValue);
  Json::Value records(Json::arrayValue);
  for (const OperationPtr& operation : unit.operations) {
    // Pieces and other derived operations are left out here, as only originals get an entry of
    // their own.
    if (operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    appendRecords(operation, combinations, records);
  }
  // The key is absent, not an empty array, when the unit yields no records; planUnitId is written
  // in either case.
  if (!records.empty()) element["operations"] = std::move(records);
  element["planUnitId"] = unit.id;
  return element;
}

}  // namespace

void ApsResultDumper::Data4Bind::setBind(objweave::Binder* binder, bool) {
  binder->bind("resultFile", resultFile, nullptr);
}

void ApsResultDumper::processSpec(aps::ApsContext* context) { dumpStardardResult(context); }

void ApsResultDumper::dumpStardardResult(aps::ApsContext* context) const {
  // Checked first: a run without a dumper must not pay for a whole result.
  if (!context->dataDumper) {
    throw std::runtime_error(std::string(ClassName()) +
                             ": the context has no data dumper; \"confLoader\" installs it and must run before "
                             "this module");
  }
  const boost::posix_time::ptime begin = context->beginTime();
  const boost::posix_time::ptime end = context->endTime();
  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      // Bounds are updated for every operation of the unit, derived ones included, and before
      // anything is dumped.
      for (const OperationPtr& operation : unit->operations) operation->updateTimeBound(begin, end);
    }
  }
  // The copied list shares ownership of the records, which keeps the runs behind the index's plain
  // pointers alive until the result is written.
  const std::list<boost::shared_ptr<kernel::CombinationInfo>> records = context->combinationInfos;
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : records) {
    record->combinationOperation->updateTimeBound(begin, end);
  }

  const CombinationIndex combinations = indexCombinations(records);
  // Starts as null and becomes an array with the first append, so a context without work orders
  // writes null here.
  Json::Value operations(Json::nullValue);
  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    Json::Value element(Json::objectValue);
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      // The array is created by the first append, so an order without plan units has no planUnits
      // key.
      element["planUnits"].append(planUnitElement(*unit, combinations));
    }
    element["workOrderId"] = order->id;
    // Moved, not copied: a deep copy of every order's records doubles the
    // writer's time and peak memory on large plants.
    operations.append(std::move(element));
  }

  Json::Value root(Json::objectValue);
  // operations is moved from here and must not be read afterwards.
  root["operations"] = std::move(operations);
  root["kpi"] = getKpi(context);
  root["cancelledOperations"] = getCancelledOperation(context);
  context->dataDumper->dump(root, data_.resultFile);
}

// Collects the ids of operations cancelled under each original operation. The result is an array
// even when there are none, and an id listed under two operations appears twice.
Json::Value ApsResultDumper::getCancelledOperation(aps::ApsContext* context) const {
  Json::Value ids(Json::arrayValue);
  for (const aps::Operation* operation : context->getAllOperations()) {
    if (operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    for (const OperationPtr& cancelled : operation->getCancelledOperations()) ids.append(cancelled->getId());
  }
  return ids;
}

}  // namespace algorithm
