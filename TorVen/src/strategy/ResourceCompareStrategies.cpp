/*
 * Rates the placement of an operation on a resource, so that alternative placements can be
 * compared by number. One strategy counts what the operation has in common with its neighbours on
 * the plan, one measures how closely a spec value fits under the resource's limit, and one
 * combines a resource tag with meeting the due date. Missing data mostly leads to a neutral 0.0
 * instead of an error. The properties used for the neighbour check are small objects of their own,
 * created from configuration through a private class register.
 */
#include "torven/strategy/ResourceCompareStrategies.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlacementPlan.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/JsonValueOrder.h"
#include "objweave/Binder.h"
#include "objweave/ClassRegister.h"
#include "objweave/JsonDecodeBinder.h"
#include "strategy/WorkOrderOf.h"

namespace torven {

namespace {

// The kinds "continueProperties" may name, kept out of the process-wide
// registry: nothing but this strategy creates them.
struct PropertyKinds : objweave::ClassRegister {
  // Maps the kind names to the classes created for them: "WOProperty" compares orders or products,
  // "spec" compares one spec value.
  PropertyKinds() {
    regClassWithFactory("WOProperty", new objweave::ObjFactoryT<WOProperty>(Json::Value()));
    regClassWithFactory("spec", new objweave::ObjFactoryT<SpecCheck>(Json::Value()));
  }
};

objweave::ClassRegister& propertyKinds() {
  // Built on first use and kept until the program ends, so the address handed to a binder in
  // setBind stays valid.
  static PropertyKinds kinds;
  return kinds;
}

}  // namespace

// With "id" the top customer orders are compared, and a missing order on either side counts as the
// same. Every other name compares products, where both must be present; decoding admits only
// "productCode" besides "id".
bool WOProperty::isSame(const aps::Operation* neighbour, const aps::Operation* op) const {
  if (name == "id") {
    const boost::shared_ptr<aps::CustomerOrder> theirs = neighbour->getTopCustomerOrder();
    const boost::shared_ptr<aps::CustomerOrder> ours = op->getTopCustomerOrder();
    return !theirs || !ours || theirs->id == ours->id;
  }
  const boost::shared_ptr<aps::Product> theirs = neighbour->getWorkOrderProduct();
  const boost::shared_ptr<aps::Product> ours = op->getWorkOrderProduct();
  return theirs && ours && theirs->productId == ours->productId;
}

void WOProperty::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("name", name, nullptr);
  // The check has to follow the bind, which fills in the name, and it applies only when decoding.
  // It rejects an unknown name at load time, which isSame would otherwise treat as a product
  // comparison.
  if (decoding && name != "id" && name != "productCode") {
    throw std::runtime_error("WOProperty 配置错误，只支持 id, productCode, 当前值为:" + name);
  }
}

// A missing work order or spec on either side means not the same, so two operations that both lack
// the spec do not match.
bool SpecCheck::isSame(const aps::Operation* neighbour, const aps::Operation* op) const {
  const aps::WorkOrder* theirOrder = workOrderOf(neighbour);
  const aps::WorkOrder* ourOrder = workOrderOf(op);
  const aps::Spec* theirs = theirOrder ? theirOrder->getSpec(spec) : nullptr;
  const aps::Spec* ours = ourOrder ? ourOrder->getSpec(spec) : nullptr;
  return theirs && ours && aps::sameValue(theirs->value, ours->value);
}

// Binds the key's fields straight into this object's level, without a nested entry for the spec.
void SpecCheck::setBind(objweave::Binder* binder, bool decoding) { spec.setBind(binder, decoding); }

// Adds up the scores of the entries on both sides of the placement's position in the plan. With
// two properties, a previous entry that matches the first and a next entry that matches only the
// second give 2 + 1 = 3.
double ResourceCompareByProperty::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule* placement = parameter.schedule;
  const aps::Solution* plan = placement ? aps::planOf(*placement) : nullptr;
  if (!plan) return 0.0;
  const std::vector<aps::Schedule*>& entries = plan->getAllSchedules();
  // A binary search by begin time, so the plan must be sorted that way. It yields the first entry
  // that does not begin before the placement.
  const auto at = std::lower_bound(entries.begin(), entries.end(), placement, aps::ScheduleCompBeginTimeLess());
  const aps::Operation* op = placement->getOperation();
  const std::size_t n = continueProperties.size();
  auto score = [&](const aps::Schedule* neighbour) {
    const aps::Operation* other = neighbour->getOperation();
    if (!other) return 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // The first property that matches decides, and earlier ones weigh more: of three properties,
      // the first gives 3, the second 2 and the third 1.
      if (continueProperties[i] && continueProperties[i]->isSame(other, op)) return static_cast<double>(n - i);
    }
    return 0.0;
  };
  double rating = 0.0;
  // The position may be at either end of the plan; a side without an entry adds nothing.
  if (at != entries.begin()) rating += score(*(at - 1));
  if (at != entries.end()) rating += score(*at);
  return rating;
}

void ResourceCompareByProperty::setBind(objweave::Binder* binder, bool) {
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  // The private kinds are registered only while this object lives, so it must outlast the bind
  // call below, which needs them to create the properties.
  if (binder->getBinderImp()) scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(&propertyKinds());
  binder->bindDynamicTypeImp("continueProperties", continueProperties, nullptr);
}

// Prefers the resource whose limit lies closest above the operation's value. For a value of 80,
// limits of 100 and 200 give -20 and -120, so the tighter one rates higher, and an exact fit gives
// 0.0. Unusable data, such as a value that is not a number, also gives 0.0.
double ResourceCompareByMostSuitableSpec::getCompareValue(const CompareParameter& parameter) const {
  if (!spec || !parameter.schedule) return 0.0;
  const aps::Resource* resource = aps::mainResourceOf(*parameter.schedule);
  if (!resource) return 0.0;
  const std::vector<aps::SpecReq*> requests = resource->findSpecs(*spec);
  if (requests.empty()) return 0.0;
  const aps::WorkOrder* order = workOrderOf(parameter.schedule->getOperation());
  const aps::Spec* own = order ? order->getSpec(*spec) : nullptr;
  if (!own || !own->value.isNumeric()) return 0.0;
  // Only the first matching request is looked at, and only if it holds an unsigned long limit.
  const auto* limit = dynamic_cast<const aps::SpecReqT<unsigned long>*>(requests.front());
  if (!limit) return 0.0;
  const double value = own->value.asDouble();
  const double max = static_cast<double>(limit->maxValue);
  // A value over the limit gets the lowest finite double, which ranks below every permitted fit.
  return value > max ? std::numeric_limits<double>::lowest() : value - max;
}

void ResourceCompareByMostSuitableSpec::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("spec", spec);
  ResourceCompareStrategy::setBind(binder, decoding);
}

// Being on time outweighs the tag: an untagged resource that meets the due date rates 3.0, a
// tagged one that misses it 2.0. The tag decides only between placements that are alike in
// lateness.
double ResourceCompareByTags::getCompareValue(const CompareParameter& parameter) const {
  if (!parameter.schedule) return 0.0;
  const aps::Resource* resource = aps::mainResourceOf(*parameter.schedule);
  const bool tagged = resource && resource->tags.count(tag) != 0;
  bool onTime = true;
  const aps::WorkOrder* order = workOrderOf(parameter.schedule->getOperation());
  const aps::WorkSchedule* process = parameter.schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // Finishing exactly on the due date is on time. Without a work order, a processing part or an
  // ordinary due date, lateness cannot be judged and the placement stays on time.
  if (order && process && !order->dueDate.is_special()) onTime = !(order->dueDate < process->endTime());
  if (onTime) return tagged ? 4.0 : 3.0;
  return tagged ? 2.0 : 1.0;
}

// Tells whether the tag rule concerns this placement: the main resource must carry the tag, and
// each configured set of work order or operation tags must share at least one tag with its
// counterpart. A set that is not configured is skipped, while one configured as empty rejects
// every placement.
bool ResourceCompareByTags::hasTag(const aps::OperationSchedule* schedule) const {
  const aps::Resource* resource = schedule ? aps::mainResourceOf(*schedule) : nullptr;
  if (!resource || resource->tags.count(tag) == 0) return false;
  auto holdsOne = [](const std::set<std::string>& wanted, const std::set<std::string>& held) {
    for (const std::string& one : wanted) {
      if (held.count(one) != 0) return true;
    }
    return false;
  };
  if (workOrderTags) {
    const aps::WorkOrder* order = workOrderOf(schedule->getOperation());
    if (!order || !holdsOne(*workOrderTags, order->tags)) return false;
  }
  if (operationTags) {
    const aps::Operation* op = schedule->getOperation();
    if (!op || !holdsOne(*operationTags, op->getTags())) return false;
  }
  return true;
}

// Acts only when hasTag holds for at least one side; otherwise the placements tie, even if one is
// late. Past that gate both sides are rated the same way and the higher value wins.
double ResourceCompareByTags::doCompare(const aps::ScheduleComparatorParameter& parameter) const {
  if (!hasTag(parameter.first) && !hasTag(parameter.second)) return 0.0;
  const double first = getValue(CompareParameter{parameter.first});
  const double second = getValue(CompareParameter{parameter.second});
  return first > second ? 1.0 : (first < second ? -1.0 : 0.0);
}

void ResourceCompareByTags::setBind(objweave::Binder* binder, bool) {
  binder->bind("tag", tag, nullptr);
  binder->bind("workOrderTags", workOrderTags);
  binder->bind("operationTags", operationTags);
}

// Constructing an object of this class performs the registration. The register is created before
// the first class is entered under its key.
ResourceCompareStrategys::ResourceCompareStrategys() {
  const std::string& key = aps::RegistersKey::RESOURCE_COMPARE;
  aps::printGroupStart("ResourceCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(key);
  aps::registerClass<ResourceCompareByProperty>(key, "compareForContinue");
  aps::registerClass<ResourceCompareByMostSuitableSpec>(key, "mostSuitableSpec");
  aps::registerClass<ResourceCompareByTags>(key, "compareByResourceTag");
  aps::printGroupEnd("ResourceCompareStrategys");
}

}  // namespace torven
