/*
 * Compares two operation schedules or two operations by asking a list of strategies in turn, and
 * can turn an answer into a signed score. The first strategy with a preference decides; the base
 * type has none. A static object registers the combined type as "bestMatchWithPrev", so that it
 * can be created by that name.
 */
#include "kernel/strategy/BestMatchWithPrevStrategy.h"

#include <iostream>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

constexpr int kFirstBetter = 0;
constexpr int kSecondBetter = 1;
constexpr int kNoPreference = 2;

template <class T>
int firstPreference(const std::vector<boost::shared_ptr<BestMatchWithPrevStrategy>>& strategies, const T* a,
                    const T* b) {
  // Order matters: with answers 2, 1, 0 the second strategy decides and the third is not asked. An
  // empty list gives no preference, and the list must not hold null pointers.
  for (const auto& strategy : strategies) {
    const int answer = strategy->compare(a, b);
    if (answer != kNoPreference) return answer;
  }
  return kNoPreference;
}

struct ScheduleComparatorStrategiesRegistration {
  ScheduleComparatorStrategiesRegistration() {
    std::cout << "开始执行注册类:" << "ScheduleComparatorStrategies" << std::endl;
    RegistersManager::getOrCreateRegister(RegistersKey::RESOURCE_COMPARE)
        .regClassWithFactory("bestMatchWithPrev",
                             new objweave::ObjFactoryT<BestMatchWithPrevStrategies>(Json::Value()));
    std::cout << "结束执行注册类:" << "ScheduleComparatorStrategies" << std::endl;
  }
};

// Nothing reads this object; its constructor does the registering during static initialisation.
const ScheduleComparatorStrategiesRegistration registration;

}  // namespace

// A positive score favours the first, a negative one the second, and an answer other than those
// two counts as a tie.
double BestMatchWithPrevStrategy::doCompare(const ScheduleComparatorParameter& parameter) const {
  switch (compare(parameter.first, parameter.second)) {
    case kFirstBetter:
      return 1.0;
    case kSecondBetter:
      return -1.0;
    default:
      return 0.0;
  }
}

double BestMatchWithPrevStrategy::getCompareValue(const CompareParameter&) const { return 0.0; }

int BestMatchWithPrevStrategy::compare(const OperationSchedule*, const OperationSchedule*) const {
  return kNoPreference;
}

int BestMatchWithPrevStrategy::compare(const Operation*, const Operation*) const { return kNoPreference; }

void BestMatchWithPrevStrategy::setBind(objweave::Binder* binder, bool) {
  // A copy, since tags is the target of the binding and also supplies its default.
  const std::set<std::string> current = tags;
  binder->bind("tags", tags, &current);
}

int BestMatchWithPrevStrategies::compare(const OperationSchedule* first, const OperationSchedule* second) const {
  return firstPreference(strategies, first, second);
}

int BestMatchWithPrevStrategies::compare(const Operation* first, const Operation* second) const {
  return firstPreference(strategies, first, second);
}

void BestMatchWithPrevStrategies::setBind(objweave::Binder* binder, bool) {
  // Must live until the strategies are bound, as its destruction rolls the registration back.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &RegistersManager::getOrCreateRegister(RegistersKey::CONTINUOUES_STRATEGY));
  }
  binder->bindDynamicTypeImp("strategies", strategies, static_cast<const Json::Value*>(nullptr));
}

}  // namespace aps
