/*
 * Answers changeovers from a JSON file of dated records, each naming the resources and specs it
 * applies to. init must run first: it reads the file and files the records by resource id in
 * records_, which getSwitchTime and recordsOf then only read. getSwitchTime needs both neighbours
 * on the same main resource, and returns the duration of the last filed record whose dates include
 * the day and whose specs match the next work order.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForMaximizeProduct.h"

#include <map>
#include <memory>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::Result Result;
typedef SwitchingTimeCalculatorForMaximizeProduct::MaxProductionSwitchInfo Info;

const std::string ALL_RESOURCES = "*";

// An operation schedule is asked directly, another kind of schedule through the operation schedule
// that owns it. Null means there is no combination or no main resource, which getSwitchTime turns
// into a null answer.
const aps::Resource* maximizeMainResourceOf(const aps::Schedule* schedule) {
  if (!schedule) return nullptr;
  boost::shared_ptr<aps::CandidateResources> combination;
  if (const auto* own = dynamic_cast<const aps::OperationSchedule*>(schedule)) {
    combination = own->getCandidateResources();
  } else if (const boost::shared_ptr<aps::OperationSchedule> owner = schedule->getOperationSchedule()) {
    combination = owner->getCandidateResources();
  }
  if (!combination || !combination->mainResource) return nullptr;
  return combination->mainResource->resource().get();
}

// Both operations must name a parent, and the same one; two operations without a parent are not
// siblings.
bool splitSiblings(const aps::Operation* prev, const aps::Operation& next) {
  if (!prev) return false;
  const boost::shared_ptr<std::string>& a = prev->getParentOperation();
  const boost::shared_ptr<std::string>& b = next.getParentOperation();
  return a && b && *a == *b;
}

// Both days count. A not-a-date anywhere applies nowhere: the date library
// would otherwise find it inside every range.
bool within(const boost::gregorian::date& day, const Info& record) {
  if (day.is_not_a_date() || record.beginDate.is_not_a_date() || record.endDate.is_not_a_date()) return false;
  return record.beginDate <= day && day <= record.endDate;
}

// One matching pair is enough: a record that wants A or B applies to an order that has just B. A
// record whose spec list is empty or holds nothing but nulls never applies.
bool specsMatch(const Info& record, const std::vector<aps::Spec*>& specs) {
  for (const boost::shared_ptr<aps::Spec>& wanted : record.specs) {
    if (!wanted) continue;
    for (const aps::Spec* spec : specs) {
      if (spec && aps::ISwitchingTimeCalculator::match(wanted->name, spec->name, spec->name) &&
          aps::ISwitchingTimeCalculator::match(wanted->value, spec->value, spec->value)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void SwitchingTimeCalculatorForMaximizeProduct::MaxProductionSwitchInfo::setBind(objweave::Binder* binder, bool) {
  binder->bind("beginDate", beginDate, nullptr);
  binder->bind("endDate", endDate, nullptr);
  binder->bind("changeType", changeType, nullptr);
  binder->bind("changeDur", changeDur, nullptr);
  binder->bind("specs", specs, nullptr);
  binder->bind("resourceIds", resourceIds, nullptr);
  binder->bind("priority", priority, &priority);
}

SwitchingTimeCalculatorForMaximizeProduct::SwitchingTimeCalculatorForMaximizeProduct()
    : fileName_("maximizeProduction.json") {}

SwitchingTimeCalculatorForMaximizeProduct::~SwitchingTimeCalculatorForMaximizeProduct() = default;

void SwitchingTimeCalculatorForMaximizeProduct::setBind(objweave::Binder* binder, bool) {
  binder->bind("maximizeProductionFile", fileName_, &fileName_);
}

void SwitchingTimeCalculatorForMaximizeProduct::init(aps::ApsContext* context) {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / fileName_;
  boost::system::error_code error;
  // The error_code overload keeps a failed check from throwing; the failure then reads as a
  // missing file and no records are added.
  if (!boost::filesystem::exists(path, error)) {
    // The path prints quoted, with "&" before a quote or an ampersand.
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "批量备货配置文件:" << path << "不存在！");
    return;
  }
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  // Where two resources share an id, the later one replaces the earlier in this map.
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (resource) resources[resource->resourceId] = resource;
  }
  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<Record>> records(bind.decodeFile<std::vector<Record>>(path.string()));

  // A single table object is shared by the resources that have none of their own; an existing
  // table is left in place.
  const auto table = boost::make_shared<aps::SwitchDur>(false);
  const auto file = [&](const Record& record, const std::string& id, aps::Resource& resource) {
    if (!resource.switchDur) resource.switchDur = table;
    records_[id].push_back(record);
  };
  for (const Record& record : *records) {
    // The wildcard already covers the whole map, so other ids in the same record are skipped;
    // filing them as well would list the record twice for one resource.
    if (record->resourceIds.count(ALL_RESOURCES)) {
      for (const auto& entry : resources) file(record, entry.first, *entry.second);
      continue;
    }
    for (const std::string& id : record->resourceIds) {
      const auto found = resources.find(id);
      // An unknown id is logged and dropped alone; the record is still filed under its remaining
      // ids.
      if (found == resources.end()) {
        LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "批量备货文件配置的资源:" << id << "不存在！请核实数据.");
        continue;
      }
      file(record, id, *found->second);
    }
  }
}

// Gives a copy in the order getSwitchTime searches, last filed first, and an empty list for a
// resource without records.
std::vector<SwitchingTimeCalculatorForMaximizeProduct::Record> SwitchingTimeCalculatorForMaximizeProduct::recordsOf(
    const std::string& resourceId) const {
  const auto found = records_.find(resourceId);
  if (found == records_.end()) return {};
  return std::vector<Record>(found->second.rbegin(), found->second.rend());
}

boost::shared_ptr<Result> SwitchingTimeCalculatorForMaximizeProduct::getSwitchTime(const Parameter& parameter) const {
  const aps::Operation* next = parameter.next ? parameter.next->getOperation() : nullptr;
  const boost::shared_ptr<aps::WorkOrder> order = next ? next->getWorkOrder() : boost::shared_ptr<aps::WorkOrder>();
  if (!order) return boost::shared_ptr<Result>();
  const boost::gregorian::date day = parameter.time.date();
  // Siblings get a freshly made result instead of null. The test comes before the resource
  // comparison, so it also holds when the two stand on different resources.
  if (splitSiblings(parameter.prev ? parameter.prev->getOperation() : nullptr, *next)) {
    return boost::make_shared<Result>();
  }
  const aps::Resource* resource = maximizeMainResourceOf(parameter.next);
  const aps::Resource* prevResource = maximizeMainResourceOf(parameter.prev);
  if (!resource || !prevResource || prevResource->resourceId != resource->resourceId) {
    return boost::shared_ptr<Result>();
  }
  const auto found = records_.find(resource->resourceId);
  if (found == records_.end()) return boost::shared_ptr<Result>();
  // Going backwards lets a later row of the file override an earlier one: if rows 1 and 3 both fit
  // the day and the specs, the changeDur of row 3 is returned.
  for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
    const Info& record = **it;
    if (!within(day, record) || !specsMatch(record, order->spec)) continue;
    auto result = boost::make_shared<Result>();
    // The duration goes into the first half; the second keeps what the Result constructor gave it.
    result->first.dur = record.changeDur;
    return result;
  }
  return boost::shared_ptr<Result>();
}

}  // namespace algorithm
