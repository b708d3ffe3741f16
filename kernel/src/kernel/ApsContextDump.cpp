// The context's debug dumps: text files and a flat result table written
// into a module's dump folder while the debug-detail flag is on. They are
// diagnostics, so nothing here may end a run: data of an unexpected shape
// (an id that is not split by "#" into 2 or 4 parts, a missing work order,
// product, candidate or order) leaves the affected columns empty instead of
// throwing, and every CSV field that could break the table is quoted.
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsContext.h"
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
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/DelimitedText.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/AutoCreateDirFileStream.h"
#include "libkestrel/utility/StringIndent.h"

namespace aps {

// These names serve both as spec names to look up and as column titles, so a name added here
// extends the heading and the lines together.
const std::vector<std::string> operation_keys = {"厚度", "膜系", "工序名称"};
const std::vector<std::string> resource_keys = {"设备", "计划设备车间"};
const std::vector<std::string> order_keys = {"工程名称", "产品代号", "客户名称"};

namespace {

// Fourteen fixed columns. The spec names add 3 + 2 + 3 more, so every line has to carry 22 fields
// in this order.
const char kCsvHeader[] =
    "工序id,任务单,箱号,层标,工序序号,优化包名称,工序名称,工序代码,资源代码,开始时间,结束时间,数量,优先级,物品代码";

// Both "out" and "out/" lead to "out/operation.txt"; an empty folder gives the bare name, relative
// to the working directory.
std::string pathIn(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Columns "任务单" to "工序名称" of an id. An id of another shape fills none
// of them; the id itself still stands in the first column.
std::vector<std::string> originalCodeColumns(const std::string& id) {
  std::vector<std::string> columns = delimited::originalCodes(id);
  // Six empty strings stand in for the missing columns, so the fields after them stay under their
  // headings.
  if (columns.empty()) columns.resize(6);
  return columns;
}

void appendSpecs(const std::vector<std::string>& names, const std::vector<Spec*>& specs,
                 std::vector<std::string>& fields) {
  // Names are formatted one at a time so that each value becomes a field of its own and can be
  // quoted separately. The first character formatSpecs writes is dropped; it has to write at least
  // one, since substr(1) throws on an empty string.
  for (const std::string& name : names) {
    std::ostringstream one;
    formatSpecs({name}, specs, one);
    fields.push_back(one.str().substr(1));
  }
}

// What one scheduled part contributes to every line it writes.
struct Placement {
  // Every member starts empty and stays so when its source is missing, which gives an empty
  // column.
  std::string resourceCode;
  // Bare pointers copied from the resource, which must therefore outlive this placement.
  std::vector<Spec*> resourceSpecs;
  std::string begin;
  std::string end;
  std::string quantity;
};

// Resource, times and quantity are filled independently, so a schedule that lacks one still shows
// the others.
Placement placementOf(const OperationSchedule& schedule) {
  Placement placement;
  const boost::shared_ptr<CandidateResources>& combination = schedule.getCandidateResources();
  if (combination && combination->mainResource) {
    if (const boost::shared_ptr<Resource> resource = combination->mainResource->resource()) {
      placement.resourceCode = resource->resourceCode;
      placement.resourceSpecs = resource->specs;
    }
  }
  // The times are asked for only when there are work schedules to take them from.
  if (!schedule.getWorkSchedules().empty()) {
    placement.begin = libkestrel::time2str(schedule.beginTime());
    placement.end = libkestrel::time2str(schedule.endTime());
  }
  // Without a process schedule the quantity column stays empty rather than showing a number.
  if (schedule.getSchedule(ScheduleTypeEnum::processSchedule) != nullptr) {
    std::ostringstream quantity;
    quantity << schedule.getQuantity();
    placement.quantity = quantity.str();
  }
  return placement;
}

std::string productCodeOf(const Operation& parent) {
  if (!parent.getPlanUnit()) return "";
  const boost::shared_ptr<WorkOrder> workOrder = parent.getWorkOrder();
  if (!workOrder || !workOrder->product) return "";
  return workOrder->product->productCode;
}

// Builds the 22 fields in heading order: the id, six id parts, seven plain values, then the
// operation, resource and order specs. A change in this order needs the same change in
// `kCsvHeader` or in the key loop of `dumpResultAsCSV`.
void writeLine(std::ostream& out, const std::string& id, const std::string& code, const Placement& placement,
               int priority, const std::string& productCode, const Operation& parent, const Order* order) {
  std::vector<std::string> fields{id};
  for (std::string& column : originalCodeColumns(id)) fields.push_back(std::move(column));
  fields.insert(fields.end(), {code, placement.resourceCode, placement.begin, placement.end, placement.quantity,
                               std::to_string(priority), productCode});
  appendSpecs(operation_keys, parent.getSpecs(), fields);
  appendSpecs(resource_keys, placement.resourceSpecs, fields);
  if (order != nullptr) {
    appendSpecs(order_keys, order->spec, fields);
  } else {
    // Without an order, one empty field per order name keeps the line at full length.
    fields.insert(fields.end(), order_keys.size(), "");
  }
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i == 0 ? "" : ",") << delimited::field(fields[i]);
  out << "\n";
}

// Merged ids may be stored as text or as another JSON kind; both end up as text that can be split
// and looked up.
std::string elementText(const Json::Value& element) {
  return element.isString() ? element.asString() : Spec::valueText(element);
}

// The lines of one operation part written for `parent`, its original
// operation: none for an unplaced part, one per merged operation when the
// parent carries "mergeOpIds", otherwise one.
void format(const Operation* op, const Operation* parent, std::ostream& out, const ApsContext& context) {
  // An original operation writes nothing itself: the call descends into its parts and passes
  // `parent` on unchanged, so an original without parts leaves no line.
  if (op->getType() == Operation::ORIGINAL_OPERATION) {
    for (const boost::shared_ptr<Operation>& part : op->getSplittedOperations()) {
      format(part.get(), parent, out, context);
    }
    return;
  }
  const std::vector<boost::shared_ptr<Operation>> members = op->getGroupMembers();
  if (!members.empty()) {
    // A group can hold pieces of several parents. Only those belonging to `parent` are followed,
    // so its lines do not include the work of the others.
    for (const boost::shared_ptr<Operation>& member : members) {
      if (member && member->getParentOperationPtr().get() == parent) format(member.get(), parent, out, context);
    }
    return;
  }
  const boost::shared_ptr<OperationSchedule>& schedule = op->getSchedule();
  if (!schedule) return;

  // Indexes the orders by id for the merged lines below. Several orders may share an id, and find
  // then returns any one of them. The bare pointers hold because the context owns the orders
  // during the dump.
  std::unordered_multimap<std::string, const Order*> orders;
  for (const boost::shared_ptr<Order>& order : context.originalOrders) {
    if (order) orders.emplace(order->id, order.get());
  }
  const Placement placement = placementOf(*schedule);
  const std::string productCode = productCodeOf(*parent);

  SpecKey mergeKey;
  mergeKey.name = "mergeOpIds";
  if (const Spec* merged = parent->getSpec(mergeKey)) {
    // A "mergeOpIds" that is neither a list nor an object yields no line at all, and neither does
    // an empty one. For an object the member values are taken as ids.
    if (!merged->value.isArray() && !merged->value.isObject()) return;
    for (const Json::Value& element : merged->value) {
      const std::string id = elementText(element);
      // The order is found by the first part of the id: "A7#2" looks for order "A7". An unknown
      // order leaves the order columns empty.
      const auto found = orders.find(delimited::hashParts(id).front());
      // Every merged line repeats the placement of the whole part, quantity included: three ids on
      // a part of 12 give three lines of 12, so the quantity column must not be summed over them.
      writeLine(out, id, "", placement, op->getPriority(), productCode, *parent,
                found == orders.end() ? nullptr : found->second);
    }
    return;
  }
  // Id and code come from the parent, placement and priority from the part, so two pieces of one
  // operation share an id and differ in resource, times or quantity.
  writeLine(out, parent->getId(), parent->getCode(), placement, op->getPriority(), productCode, *parent, nullptr);
}

}  // namespace

// Does nothing while the flag is off. The table comes last, so the text dumps are already written
// if it stops early; a std::exception raised there is logged and goes no further.
void ApsContext::dump4Debug(std::string dir) const {
  if (!dumpDebugDetail) return;
  dumpOperationInfo(dir);
  dumpResourceInfo(dir);
  dumpUnCoverOperations(dir);
  dumpResourceKpi(dir);
  try {
    dumpResultAsCSV(dir);
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "result_file.csv in " << dir << " is incomplete: " << e.what());
  }
}

void ApsContext::dumpOperationInfo(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream out(pathIn(folder, "operation.txt"));
  // Counts the planned operations only; the combination operations dumped after them are not
  // included.
  out << "operationsCount:" << operations.size() << "\n";
  const libkestrel::StringIndent indent("", ' ');
  for (const boost::shared_ptr<Operation>& operation : operations) operation->dumpAsRaw(out, indent);
  for (const boost::shared_ptr<kernel::CombinationInfo>& info : combinationInfos) {
    if (info && info->combinationOperation) info->combinationOperation->dumpAsRaw(out, indent);
  }
}

void ApsContext::dumpResourceInfo(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream out(pathIn(folder, "resource.txt"));
  for (const boost::shared_ptr<Resource>& resource : resources) {
    if (resource->getCurentSolution()) out << resource->getCurentSolution()->dumpSummaryInfo(true);
    // Written even for a resource without a solution, which then shows as an empty line.
    out << "\n";
  }
}

void ApsContext::dumpUnCoverOperations(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream out(pathIn(folder, "uncover_operations.txt"));
  for (const boost::shared_ptr<Operation>& operation : operations) {
    // A partly placed operation is listed too: any quantity left above zero counts, not just
    // operations with no placement.
    if (operation->getType() == Operation::ORIGINAL_OPERATION && operation->getLeftQuantity() > 0.0) {
      out << "key:" << operation->getKeyStr() << "\n";
    }
  }
}

void ApsContext::dumpResourceKpi(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream out(pathIn(folder, "resource_work_times.txt"));
  const libkestrel::StringIndent indent("    ", ' ');
  for (const boost::shared_ptr<Resource>& resource : resources) {
    out << "resource: code:" << resource->resourceId << "\n";
    out << "operations:" << "\n";
    // The two heading lines are already out, so a resource without a solution still appears, with
    // nothing below it.
    if (!resource->getCurentSolution()) continue;
    for (const Schedule* schedule : resource->getCurentSolution()->getAllSchedules()) {
      out << (schedule->getOperation() ? schedule->getOperation()->getId() : std::string()) << ",";
      const boost::shared_ptr<TimeBlock4FixedDur> block = schedule->getTimeBlock();
      // Line breaks come only from the time slots, so after a schedule without a block the next id
      // continues on the same line, as in "A,B,".
      if (!block) continue;
      for (const auto& slot : block->getTimeBlock().time_slots_) out << indent << slot.dumpAsString() << "\n";
    }
  }
}

void ApsContext::dumpResultAsCSV(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream out(pathIn(folder, "result_file.csv"));
  out << kCsvHeader;
  // The same order of key lists as the appendSpecs calls in `writeLine`; the titles would
  // otherwise stand over the wrong values.
  for (const std::vector<std::string>* keys : {&operation_keys, &resource_keys, &order_keys}) {
    for (const std::string& name : *keys) out << "," << name;
  }
  out << "\n";
  for (const Operation* operation : getAllOperations()) {
    // The list also contains the split parts. They are skipped because `format` reaches them
    // through their original; taking them here as well would write them twice.
    if (operation->getType() == Operation::ORIGINAL_OPERATION) format(operation, operation, out, *this);
  }
  // A combination run is reported for each operation it makes: every
  // placed piece of the run once more for each member, the member's own
  // parts as they are and whatever it has left as one tentative part on the
  // run's placement.
  for (const boost::shared_ptr<kernel::CombinationInfo>& info : combinationInfos) {
    if (!info || !info->combinationOperation) continue;
    const kernel::CombinationOperation& combination = *info->combinationOperation;
    // A run with 2 placed pieces and 3 members that all have work left gives 6 tentative lines,
    // and each member's own placed parts are repeated for both pieces.
    for (const boost::shared_ptr<Operation>& piece : combination.getSplittedOperations()) {
      const boost::shared_ptr<OperationSchedule> schedule = piece->getSchedule();
      if (!schedule) continue;
      const std::vector<Operation*> members = combination.getOperations();
      for (Operation* member : members) {
        for (const boost::shared_ptr<Operation>& part : member->getSplittedOperations()) {
          format(part.get(), member, out, *this);
        }
        // The largest double exceeds any quantity a member can have, so the request covers all
        // that is left. A null result means there is nothing to report.
        const boost::shared_ptr<Operation> rest = member->split(std::numeric_limits<double>::max());
        if (!rest) continue;
        // Without a schedule `format` would skip the part. Since the quantity column is read from
        // the schedule, the line shows the quantity of the run's piece, not the member's
        // remainder.
        rest->setSchedule(schedule);
        format(rest.get(), member, out, *this);
      }
    }
  }
}

// Does not look at the debug-detail flag, so the caller decides whether to write. Forward trees
// start at operations without predecessors, backward trees at those without successors; an
// operation with neither heads a tree in both files.
void ApsContext::dumpOperationSequence(const std::string& folder) const {
  libkestrel::AutoCreateDirFileStream forward(pathIn(folder, "operation_order.txt"));
  libkestrel::AutoCreateDirFileStream backward(pathIn(folder, "operation_reverse_order.txt"));
  const libkestrel::StringIndent indent("", ' ');
  for (const boost::shared_ptr<Operation>& operation : operations) {
    const boost::shared_ptr<std::vector<Operation*>>& prevs = operation->getPrev4Routing();
    const boost::shared_ptr<std::vector<Operation*>>& nexts = operation->getNext4Routing();
    if (!prevs || prevs->empty()) {
      dumpOperation4PositiveSequence(forward, operation.get(), indent);
      forward << std::endl;
    }
    if (!nexts || nexts->empty()) {
      dumpOperation4ReverseSequence(backward, operation.get(), indent);
      backward << std::endl;
    }
  }
}

namespace {

// A routing tree: the key, then the arrow and the neighbours, each after
// the first on a line of its own in the column where the first began.
void writeTree(std::ostream& out, const Operation* operation, const libkestrel::StringIndent& indent, bool forward) {
  // The recursion ends at operations without neighbours, so the routing must be free of cycles. An
  // operation reached along two paths is written under both, each time with everything behind it.
  const std::string key = operation->getKeyStr();
  out << key;
  const boost::shared_ptr<std::vector<Operation*>>& neighbours = forward ? operation->getNext4Routing() : operation->getPrev4Routing();
  if (!neighbours || neighbours->empty()) return;
  out << (forward ? "==>" : "<==");
  // The 3 is the length of either arrow. With A leading to B and D, and B to C, the first line is
  // "A==>B==>C" and D starts the next one after 1 + 3 = 4 columns, right below B.
  const libkestrel::StringIndent deeper(indent, key.size() + 3);
  bool first = true;
  for (const Operation* neighbour : *neighbours) {
    if (!first) out << std::endl << deeper;
    first = false;
    writeTree(out, neighbour, deeper, forward);
  }
}

}  // namespace

// Leaves the last line open; `dumpOperationSequence` ends it after each tree. The indent applies
// only to continuation lines, not to the first key.
void ApsContext::dumpOperation4PositiveSequence(std::ostream& out, const Operation* operation,
                                                const libkestrel::StringIndent& indent) const {
  writeTree(out, operation, indent, true);
}

void ApsContext::dumpOperation4ReverseSequence(std::ostream& out, const Operation* operation,
                                               const libkestrel::StringIndent& indent) const {
  writeTree(out, operation, indent, false);
}

}  // namespace aps
