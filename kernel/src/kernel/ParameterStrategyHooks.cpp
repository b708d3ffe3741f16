#include "ParameterStrategyHooks.h"

#include <stdexcept>

#include <json/value.h>

#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "objweave/Binder.h"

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

boost::shared_ptr<IScheduleComparator> bindResourceSort(objweave::Binder* binder, const std::string& key) {
  if (!rawMember(binder, key).isNull()) {
    throw objweave::ParseErrorException(key, "no resource compare strategy can be built");
  }
  return boost::shared_ptr<IScheduleComparator>();
}

boost::shared_ptr<DefaultOperationSelectStrategy> bindOperationSort(objweave::Binder* binder, const std::string& key) {
  if (!rawMember(binder, key).isNull()) {
    throw objweave::ParseErrorException(key, "no operation selection strategy can be built");
  }
  return boost::shared_ptr<DefaultOperationSelectStrategy>();
}

void initOperationSort(DefaultOperationSelectStrategy* strategy, boost::shared_ptr<DirectionEnum::Type> direction) {
  if (strategy) strategy->init(direction);
}

void handBestMatch(IScheduleComparator* resourceSort, DefaultOperationSelectStrategy* selection) {
  if (resourceSort && selection) {
    throw std::logic_error("the resource sort strategy cannot be searched for a best-match strategy");
  }
}

}  // namespace parameter_hooks
}  // namespace aps
