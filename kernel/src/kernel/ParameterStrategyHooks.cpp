#include "ParameterStrategyHooks.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"
#include "objweave/NestedRecord.h"

namespace aps {
namespace parameter_hooks {

namespace {

// Reads the member as raw JSON, which also marks the key as known to a
// strict decoder; null when absent or null, or when the binder encodes.
Json::Value rawMember(objweave::Binder* binder, const std::string& key) {
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) return Json::Value();
  Json::Value raw;
  binder->bind(key, raw, &raw);
  return raw;
}

}  // namespace

boost::shared_ptr<DefaultOperationSelectStrategy> bindOperationSort(objweave::Binder* binder, const std::string& key) {
  // Absent or null keeps the strategy the parameter has.
  if (rawMember(binder, key).isNull()) return {};
  const boost::shared_ptr<objweave::BinderImpBase::Backup> scope =
      binder->getBinderImp()->regClassRegisterWithAutoRollBack(
          &RegistersManager::getOrCreateRegister(RegistersKey::OPERATION_COMPARE));
  boost::shared_ptr<DefaultOperationSelectStrategy> strategy;
  binder->bind(key, strategy);
  return strategy;
}

void initOperationSort(DefaultOperationSelectStrategy* strategy, boost::shared_ptr<DirectionEnum::Type> direction) {
  if (strategy) strategy->init(std::move(direction));
}

void handBestMatch(IScheduleComparator* resourceSort, DefaultOperationSelectStrategy* selection) {
  if (selection) selection->takeBestMatch(resourceSort, DefaultOperationSelectStrategy::BestMatchPick::Last);
}

}  // namespace parameter_hooks

boost::shared_ptr<CompareWithWeight<ResourceCompareStrategy, IScheduleComparator>> bindResourceComparator(
    objweave::Binder* binder, const std::string& key) {
  typedef CompareWithWeight<ResourceCompareStrategy, IScheduleComparator> Weighted;
  const Json::Value json = parameter_hooks::rawMember(binder, key);
  if (json.isNull()) return {};
  if (!json.isObject()) throw objweave::ParseErrorException(key, "shoulbe be a object");
  // The comparator's own binding takes its classes from the "Resource
  // Compare Strategy" register and gives the binder's register back after,
  // also on error, so the owner's later keys use their own.
  auto* decoder = static_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp());
  const boost::shared_ptr<Weighted> comparator = boost::make_shared<Weighted>();
  objweave::decodeNestedRecord(decoder, key, json, *comparator);
  return comparator;
}

}  // namespace aps
