#include "algorithm/obj/DefaultSchedulingParameter.h"

#include <locale>
#include <string>
#include <typeinfo>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/InputDuration.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"
#include "objweave/NestedRecord.h"

namespace algorithm {

namespace {

typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;
typedef boost::shared_ptr<objweave::BinderImpBase::Backup> ParameterRegisterScope;

// Class names met while this scope lives are looked up in the register of
// `family` only; the binder's previous register comes back when it ends.
ParameterRegisterScope useParameterRegister(objweave::Binder* binder, const std::string& family) {
  return binder->getBinderImp()->regClassRegisterWithAutoRollBack(&aps::RegistersManager::getOrCreateRegister(family));
}

// The value under `key`, null when absent; reading it marks the key as known
// to a strict decoder.
Json::Value member(objweave::Binder* binder, const std::string& key) {
  Json::Value raw;
  binder->bind(key, raw, &raw);
  return raw;
}

// Decodes `json` into `record` by the record's own keys, as a nested object
// under `key`: strict decoders reject keys the record does not bind, and an
// error names `key` in front of its path.
template <class Record>
void decodeNested(objweave::Binder* binder, const std::string& key, const Json::Value& json, Record& record) {
  if (!json.isObject()) throw objweave::ParseErrorException(key, "shoulbe be a object");
  auto* decoder = static_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp());
  objweave::decodeNestedRecord(decoder, key, json, record);
}

aps::DirectionEnum::Type directionOf(const std::string& word) {
  const std::locale locale;
  std::string lower(word);
  for (char& c : lower) c = std::tolower(c, locale);
  if (lower == "positive") return aps::DirectionEnum::Positive;
  if (lower == "reverse") return aps::DirectionEnum::Reverse;
  throw objweave::ParseErrorException("scheduleDirection",
                                      std::string(typeid(aps::DirectionEnum::Type).name()) + " value is [" + word + "]");
}

}  // namespace

DefaultSchedulingParameter::DefaultSchedulingParameter() = default;

DefaultSchedulingParameter::~DefaultSchedulingParameter() = default;

void DefaultSchedulingParameter::setBind(objweave::Binder* binder, bool decoding) {
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    aps::SchedulingParameter::setBind(binder, decoding);
    return;
  }

  {
    const ParameterRegisterScope scope = useParameterRegister(binder, aps::RegistersKey::RESOURCE_COMPARE);
    const Json::Value json = member(binder, "sortStrategyForResource");
    boost::shared_ptr<WeightedComparator> comparator;
    if (!json.isNull()) {
      comparator = boost::make_shared<WeightedComparator>();
      decodeNested(binder, "sortStrategyForResource", json, *comparator);
    }
    sortStrategyForResource = comparator;
  }

  {
    const ParameterRegisterScope scope = useParameterRegister(binder, aps::RegistersKey::OPERATION_COMPARE);
    const Json::Value json = member(binder, "sortStrategyForOperation");
    if (!json.isNull()) {
      auto selection = boost::make_shared<aps::DefaultOperationSelectStrategy>();
      decodeNested(binder, "sortStrategyForOperation", json, *selection);
      sortStrategyForOperation = selection;
    }
    // The direction is handed to this strategy below; without one the run
    // could order nothing.
    if (!sortStrategyForOperation) throw objweave::ParseErrorException("sortStrategyForOperation", "not found");
  }

  {
    const ParameterRegisterScope scope = useParameterRegister(binder, aps::RegistersKey::ASSIGN_STRATEGY);
    binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, assignStrategyForOperation);
    if (!assignStrategyForOperation) throw objweave::ParseErrorException("assignStrategyForOperation", "not found");
  }

  binder->bind("beginTime", beginTime, &beginTime);
  binder->bind("endTime", endTime, &endTime);
  aps::refuseWindowEndingBeforeBegin("beginTime", beginTime, "endTime", endTime);

  static const std::string kPositive("POSITIVE");
  std::string word;
  binder->bind("scheduleDirection", word, &kPositive);
  setDirection(directionOf(word));
}

}  // namespace algorithm
