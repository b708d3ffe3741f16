#include "algorithm/module/ApsResultDumper.h"

#include <algorithm>
#include <list>
#include <stdexcept>
#include <utility>

#include <json/value.h>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/CompactJsonWriter.h"
#include "kernel/utility/DataDumper.h"
#include "kernel/utility/JsonSink.h"
#include "kpi/OperationCoverage.h"
#include "module/plan/EveryOperation.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

using OperationPtr = boost::shared_ptr<aps::Operation>;

void resultWriteRecords(const OperationPtr& operation, const OperationCoverage& combinations, aps::JsonSink& out) {
  // A member of a combination is written through the run that makes it.
  const kernel::CombinationOperation* maker = combinations.runFor(operation->getId());
  if (maker == nullptr) {
    operation->writeRecords(out, true, nullptr);
    return;
  }
  // The run's pieces stand for the operation's share; its own pieces are
  // the run's business and are not written again.
  const kernel::CombinationOperation& run = *maker;
  run.writeCombination(out, operation->getId(), operation, operation);
  for (const OperationPtr& piece : run.getSplittedOperations()) {
    run.writeCombination(out, operation->getId(), piece, operation);
  }
}

bool resultIsWritten(const OperationPtr& operation) { return operation->getType() == aps::Operation::ORIGINAL_OPERATION; }

// Members in the order of their names, as the whole document would have them.
void resultWritePlanUnit(const aps::PlanUnit& unit, const OperationCoverage& combinations, aps::JsonSink& out) {
  out.beginObject();
  if (std::any_of(unit.operations.begin(), unit.operations.end(), resultIsWritten)) {
    out.key("operations");
    out.beginArray();
    for (const OperationPtr& operation : unit.operations) {
      if (resultIsWritten(operation)) resultWriteRecords(operation, combinations, out);
    }
    out.endArray();
  }
  out.key("planUnitId");
  out.value(Json::Value(unit.id));
  out.endObject();
}

void resultWriteWorkOrder(const aps::WorkOrder& order, const OperationCoverage& combinations, aps::JsonSink& out) {
  out.beginObject();
  if (!order.planUnits.empty()) {
    out.key("planUnits");
    out.beginArray();
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order.planUnits) resultWritePlanUnit(*unit, combinations, out);
    out.endArray();
  }
  out.key("workOrderId");
  out.value(Json::Value(order.id));
  out.endObject();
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
      for (const OperationPtr& operation : unit->operations) operation->updateTimeBound(begin, end);
    }
  }
  const std::list<boost::shared_ptr<kernel::CombinationInfo>> records = context->combinationInfos;
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : records) {
    record->combinationOperation->updateTimeBound(begin, end);
  }

  const Json::Value kpi = getKpi(context);
  const Json::Value cancelled = getCancelledOperation(context);
  // Each operation's records are written as they are made: the whole
  // document held as one tree was most of the run's peak memory.
  context->dataDumper->dump(data_.resultFile, [&](aps::CompactJsonWriter& out) {
    out.beginObject();
    out.key("cancelledOperations");
    out.value(cancelled);
    out.key("kpi");
    out.value(kpi);
    out.key("operations");
    writeOperations(*context, out);
    out.endObject();
  });
}

void ApsResultDumper::writeOperations(const aps::ApsContext& context, aps::JsonSink& out) {
  if (context.workOrders.empty()) {
    out.value(Json::Value());
    return;
  }
  const OperationCoverage combinations(context.combinationInfos);
  out.beginArray();
  for (const boost::shared_ptr<aps::WorkOrder>& order : context.workOrders) {
    resultWriteWorkOrder(*order, combinations, out);
  }
  out.endArray();
}

Json::Value ApsResultDumper::getCancelledOperation(aps::ApsContext* context) const {
  // Walked in place: a list of pointers to every operation would stand at
  // the run's memory peak. Only original operations list cancelled parts.
  Json::Value ids(Json::arrayValue);
  forEveryOperation(*context, [&ids](const aps::Operation* operation) {
    if (operation->getType() != aps::Operation::ORIGINAL_OPERATION) return;
    for (const OperationPtr& cancelled : operation->getCancelledOperations()) ids.append(cancelled->getId());
  });
  return ids;
}

}  // namespace algorithm
