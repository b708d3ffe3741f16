#include "torven/strategy/OperationCompareStrategies.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"
#include "kernel/utility/JsonValueOrder.h"
#include "objweave/Binder.h"
#include "strategy/WorkOrderOf.h"

namespace torven {

namespace {

// The work order's spec as a number, null when it lacks it or holds a text.
const aps::Spec* numericSpecOf(const aps::Operation& operation, const aps::SpecKey& key) {
  const aps::WorkOrder* order = workOrderOf(&operation);
  const aps::Spec* spec = order ? order->getSpec(key) : nullptr;
  return dynamic_cast<const aps::SpecT<double>*>(spec);
}

}  // namespace

bool OperationCompareByTags::carriesTag(const aps::Operation& operation) const {
  const std::set<std::string>& own = operation.getTags();
  for (const std::string& tag : tags) {
    if (own.count(tag) != 0) return true;
  }
  return false;
}

bool OperationCompareByTags::natureLess(const aps::OperationCompareParameter& parameter) const {
  if (tags.empty()) return false;
  return carriesTag(*parameter.first) && !carriesTag(*parameter.second);
}

void OperationCompareByTags::setBind(objweave::Binder* binder, bool decoding) {
  const std::vector<std::string> none;
  binder->bind("tags", tags, &none);
  CompareStrategy::setBind(binder, decoding);
}

bool OperationCompareBySpecSize::ranks(const aps::Operation& operation) const {
  return spec && numericSpecOf(operation, *spec);
}

bool OperationCompareBySpecSize::natureLess(const aps::OperationCompareParameter& parameter) const {
  if (!spec) return true;
  const aps::Spec* first = numericSpecOf(*parameter.first, *spec);
  const aps::Spec* second = first ? numericSpecOf(*parameter.second, *spec) : nullptr;
  return second && aps::lessValue(first->value, second->value);
}

void OperationCompareBySpecSize::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("spec", spec);
  CompareStrategy::setBind(binder, decoding);
}

unsigned OperationCompareByDemandType::rankOf(const aps::Operation& operation) const {
  const aps::WorkOrder* order = workOrderOf(&operation);
  if (order) {
    const auto found = typeRanks.find(order->type);
    if (found != typeRanks.end()) return found->second;
  }
  return static_cast<unsigned>(typeRanks.size());
}

bool OperationCompareByDemandType::natureLess(const aps::OperationCompareParameter& parameter) const {
  return rankOf(*parameter.first) < rankOf(*parameter.second);
}

void OperationCompareByDemandType::setBind(objweave::Binder* binder, bool) {
  binder->bind("typesOrder", typesOrder, nullptr);
  typeRanks.clear();
  for (const std::string& type : typesOrder) typeRanks.emplace(type, static_cast<unsigned>(typeRanks.size()));
}

OperationCompareStrategies::OperationCompareStrategies() {
  const std::string& key = aps::RegistersKey::OPERATION_COMPARE;
  aps::printGroupStart("OperationCompareStrategies");
  aps::RegistersManager::getOrCreateRegister(key);
  aps::registerClass<OperationCompareByTags>(key, "compareByTags");
  aps::registerClass<OperationCompareBySpecSize>(key, "sizeForSpec");
  aps::registerClass<OperationCompareByDemandType>(key, "compareByDemandType");
  aps::printGroupEnd("OperationCompareStrategies");
}

namespace {

// The three rules read an operation's own tags and its work order's specs
// and type: input that planning never writes, so a placement re-keys
// nothing. Tags and ranks are total orders; the spec order ranks only the
// operations whose work order carries the configured spec as a number
// (without a spec it answers true both ways and ranks none).
const bool kOperationCompareScopesDeclared = [] {
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByTags>({});
  scopes.declare<OperationCompareByDemandType>({});
  scopes.declare<OperationCompareBySpecSize>(aps::ReKeyScope::ranking<OperationCompareBySpecSize>(
      aps::ReKeyScope::kNothing,
      [](const OperationCompareBySpecSize& rule, const aps::Operation& operation) { return rule.ranks(operation); }));
  return true;
}();

}  // namespace

}  // namespace torven
