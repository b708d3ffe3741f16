/*
 * Settles a comparison by asking a list of members in order, where 0 and 1 are decisions and 2
 * means no preference. The first decision ends the search, so the order of a configured list is
 * its priority. ScheduleComparator passes on its members' answers, while CompareWithWeight derives
 * 0 or 1 from the sign of its strategies' scores.
 */
#include "kernel/strategy/ScheduleComparator.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

constexpr int kComparatorNoPreference = 2;

}  // namespace

IScheduleComparator::~IScheduleComparator() = default;

int ScheduleComparator::compare(const ScheduleComparatorParameter& parameter) const {
  for (const auto& comparator : strategys) {
    const int answer = comparator->compare(parameter);
    if (answer != kComparatorNoPreference) return answer;
  }
  return kComparatorNoPreference;
}

void ScheduleComparator::setBind(objweave::Binder* binder, bool) {
  binder->bindDynamicTypeImp("strategys", strategys, static_cast<const Json::Value*>(nullptr));
}

void ScheduleComparator::addStrategys(const std::vector<boost::shared_ptr<IScheduleComparator>>& more) {
  strategys.insert(strategys.end(), more.begin(), more.end());
}

template <class Strategy, class Interface>
int CompareWithWeight<Strategy, Interface>::compare(const ScheduleComparatorParameter& parameter) const {
  double sum = 0.0;
  // A positive or negative sum ends the loop at once, so a later score cannot offset an earlier
  // one: with scores 0, -1.5 and 3 the sum reaches -1.5 at the second, the result is 1 and the
  // third is not asked.
  for (const auto& strategy : strategies) {
    sum += strategy->comp(parameter);
    if (sum > 0) return 0;
    if (sum < 0) return 1;
  }
  return kComparatorNoPreference;
}

template <class Strategy, class Interface>
void CompareWithWeight<Strategy, Interface>::setBind(objweave::Binder* binder, bool) {
  // Declared outside the `if` so that the register stays in force until the bind below is done; it
  // is rolled back when this pointer goes out of scope.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &RegistersManager::getOrCreateRegister(RegistersKey::RESOURCE_COMPARE));
  }
  binder->bindDynamicTypeImp("strategies", strategies, static_cast<const Json::Value*>(nullptr));
}

template <class Strategy, class Interface>
void CompareWithWeight<Strategy, Interface>::setBind(objweave::Binder* binder, bool, const std::string& key) {
  static const Json::Value emptyList(Json::arrayValue);
  binder->bindDynamicTypeImp(key, strategies, &emptyList);
}

// The template's members are defined in a source file, so another Strategy and Interface pair
// needs its own instantiation here to link.
template class CompareWithWeight<ResourceCompareStrategy, IScheduleComparator>;

}  // namespace aps
