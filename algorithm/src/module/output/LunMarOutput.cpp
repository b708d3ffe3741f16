#include "algorithm/module/LunMarOutput.h"

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Order.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/DataDumper.h"
#include "kernel/utility/DelimitedText.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

const char kFixedColumns[] =
    "工序id,任务单,箱号,层标,工序序号,优化包名称,工序名称,工序代码,资源代码,开始时间,结束时间,优先级,物品代码";

// Original orders by id; the first of an id in the context's list answers.
using OrderIndex = std::unordered_map<std::string, const aps::Order*>;

OrderIndex indexOrders(const aps::ApsContext& context) {
  OrderIndex index;
  for (const boost::shared_ptr<aps::Order>& order : context.originalOrders) {
    if (order) index.emplace(order->id, order.get());
  }
  return index;
}

// Quoted only where the text would otherwise end the field or the row early.
std::string lunMarField(const std::string& text) { return aps::delimited::field(text, split); }

std::string productCodeOf(const aps::Operation& described) {
  if (!described.getPlanUnit()) return "";
  const boost::shared_ptr<aps::WorkOrder> workOrder = described.getWorkOrder();
  if (!workOrder || !workOrder->product) return "";
  return workOrder->product->productCode;
}

const aps::SpecKey& mergedIdsKey() {
  static const aps::SpecKey key = [] {
    aps::SpecKey made;
    made.name = "mergeOpIds";
    return made;
  }();
  return key;
}

// The rows one placement gives `described`: one per merged id when it lists
// them, otherwise its own. A placement without time is no placement.
void writeRows(const aps::OperationSchedule& schedule, int priority, const aps::Operation& described,
               const OrderIndex& orders, std::ostream& out) {
  const boost::shared_ptr<aps::TimeBlock4FixedDur> time = schedule.getTimeBlock();
  if (!time || time->getTimeBlock().empty()) return;

  static const std::vector<aps::Spec*> kNoSpecs;
  std::string resourceCode;
  const std::vector<aps::Spec*>* resourceSpecs = &kNoSpecs;
  const boost::shared_ptr<aps::CandidateResources>& combination = schedule.getCandidateResources();
  if (combination && combination->mainResource) {
    if (const boost::shared_ptr<aps::Resource> resource = combination->mainResource->resource()) {
      resourceCode = resource->resourceCode;
      resourceSpecs = &resource->specs;
    }
  }
  // Columns 9 to 13 and the operation's and the resource's specs, the same
  // on every row of this placement.
  std::ostringstream shared;
  shared << split << lunMarField(resourceCode) << split << libkestrel::time2str(time->getTimeBlock().beginTime()) << split
         << libkestrel::time2str(time->getTimeBlock().endTime()) << split << priority << split
         << lunMarField(productCodeOf(described));
  LunMarOutput::formatSpecs(operation_keys, described.getSpecs(), shared);
  LunMarOutput::formatSpecs(resource_keys, *resourceSpecs, shared);

  const aps::Spec* merged = described.getSpec(mergedIdsKey());
  if (merged == nullptr || !merged->value.isArray()) {
    const std::string& id = described.getId();
    out << lunMarField(id) << split << LunMarOutput::toOriginalCodes(id) << split << lunMarField(described.getCode())
        << shared.str();
    LunMarOutput::formatSpecs(order_keys, kNoSpecs, out);
    out << "\n";
    return;
  }
  for (const Json::Value& element : merged->value) {
    const std::string id = element.isString() ? element.asString() : aps::Spec::valueText(element);
    const std::string codes = LunMarOutput::toOriginalCodes(id);
    const std::string orderId = aps::delimited::hashParts(id).front();
    const auto order = orders.find(orderId);
    if (order == orders.end()) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), std::string(LunMarOutput::ClassName()) + ": no original order " +
                                                       orderId + " for the merged operation id " + id +
                                                       "; its order columns stay empty");
    }
    out << lunMarField(id) << split << codes << split << shared.str();
    LunMarOutput::formatSpecs(order_keys, order == orders.end() ? kNoSpecs : order->second->spec, out);
    out << "\n";
  }
}

void formatRows(const aps::Operation* placed, const aps::Operation* described, const OrderIndex& orders,
                std::ostream& out) {
  if (placed->getType() == aps::Operation::ORIGINAL_OPERATION) {
    for (const boost::shared_ptr<aps::Operation>& piece : placed->getSplittedOperations()) {
      formatRows(piece.get(), described, orders, out);
    }
    return;
  }
  // A group piece stands for pieces of several operations; only those of
  // the operation being written belong on its rows.
  const std::vector<boost::shared_ptr<aps::Operation>> members = placed->getGroupMembers();
  if (!members.empty()) {
    for (const boost::shared_ptr<aps::Operation>& member : members) {
      if (member && member->getParentOperationPtr().get() == described) {
        formatRows(member.get(), described, orders, out);
      }
    }
    return;
  }
  if (const boost::shared_ptr<aps::OperationSchedule>& schedule = placed->getSchedule()) {
    writeRows(*schedule, placed->getPriority(), *described, orders, out);
  }
}

// Each operation the run makes gets its own pieces once in the whole text
// (`written` holds the operations whose pieces are out already), then one
// row per placed piece of the run for what it has left. That share is
// written with the run piece's placement instead of being split off the
// operation, so no piece is left behind for later modules to report.
void writeCombination(const kernel::CombinationOperation& run, const OrderIndex& orders,
                      std::unordered_set<const aps::Operation*>& written, std::ostream& out) {
  for (const boost::shared_ptr<aps::Operation>& piece : run.getSplittedOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
    if (!schedule) continue;
    for (const aps::Operation* member : run.getOperations()) {
      if (written.insert(member).second) {
        for (const boost::shared_ptr<aps::Operation>& part : member->getSplittedOperations()) {
          formatRows(part.get(), member, orders, out);
        }
      }
      if (member->getLeftQuantity() > 0.0) writeRows(*schedule, member->getPriority(), *member, orders, out);
    }
  }
}

}  // namespace

void LunMarOutput::Data4Bind::setBind(objweave::Binder* binder, bool) {
  binder->bind("resultFile", resultFile, nullptr);
}

void LunMarOutput::processSpec(aps::ApsContext* context) {
  if (!context->dataDumper) {
    throw std::runtime_error(std::string(ClassName()) +
                             ": the context has no data dumper; \"confLoader\" installs it and must run before "
                             "this module");
  }
  const OrderIndex orders = indexOrders(*context);
  std::ostringstream text;
  text << kFixedColumns;
  for (const std::vector<std::string>* keys : {&operation_keys, &resource_keys, &order_keys}) {
    for (const std::string& key : *keys) text << split << key;
  }
  text << "\n";
  std::unordered_set<const aps::Operation*> written;
  for (const aps::Operation* operation : context->getAllOperations()) {
    if (operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    formatRows(operation, operation, orders, text);
    written.insert(operation);
  }
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context->combinationInfos) {
    writeCombination(*record->combinationOperation, orders, written, text);
  }
  context->dataDumper->dump(text.str(), data_.resultFile);
}

void LunMarOutput::format(const aps::Operation* placed, const aps::Operation* described, std::ostream& out,
                          aps::ApsContext* context) const {
  formatRows(placed, described, indexOrders(*context), out);
}

std::string LunMarOutput::toOriginalCodes(const std::string& id) {
  const std::vector<std::string> columns = aps::delimited::originalCodes(id);
  if (columns.empty()) throw std::runtime_error(" operation id split # error, " + id);
  std::string text;
  for (std::size_t i = 0; i < columns.size(); ++i) text += (i == 0 ? "" : split) + lunMarField(columns[i]);
  return text;
}

void LunMarOutput::formatSpecs(const std::vector<std::string>& keys, const std::vector<aps::Spec*>& specs,
                               std::ostream& out) {
  for (const std::string& key : keys) {
    // The kernel's lookup, one key at a time, so that each value can be
    // quoted on its own.
    std::ostringstream value;
    aps::formatSpecs({key}, specs, value);
    out << split << lunMarField(value.str().substr(1));
  }
}

}  // namespace algorithm
