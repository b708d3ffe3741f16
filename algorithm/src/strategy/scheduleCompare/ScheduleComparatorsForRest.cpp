#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"
#include "strategy/resource/CandidateValues.h"
#include "strategy/scheduleCompare/ChangeoverLookup.h"

namespace algorithm {

namespace {

using boost::posix_time::time_duration;

// Whether one spec of the work order counts for one expected value. A
// number is compared as a real by JSON equality, so a spec stored as the
// integer 3 does not count for 3 while one stored as 3.0 does.
bool counts(const pecConfig& expected, const aps::Spec& spec) {
  if (expected.value.isConvertibleTo(Json::realValue)) {
    return dynamic_cast<const aps::SpecT<double>*>(&spec) && spec.value == Json::Value(expected.value.asDouble());
  }
  if (expected.value.isConvertibleTo(Json::stringValue)) {
    return dynamic_cast<const aps::SpecT<std::string>*>(&spec) && spec.value == Json::Value(expected.value.asString());
  }
  return false;
}

// Whether the work order's specs fill the whole set. An empty set never
// matches, so an unconfigured list cannot select everything.
bool matches(const std::vector<pecConfig>& set, const std::vector<aps::Spec*>& specs) {
  std::size_t count = 0;
  for (const pecConfig& expected : set) {
    for (const aps::Spec* spec : specs) {
      if (spec && spec->name == expected.name && counts(expected, *spec)) ++count;
    }
    if (count == set.size()) return true;
  }
  return false;
}

// The specs of the candidate's work order; none when it has no operation or
// no work order, which then matches no set.
const std::vector<aps::Spec*>& specsOf(const aps::OperationSchedule& candidate) {
  static const std::vector<aps::Spec*> none;
  const aps::Operation* operation = candidate.getOperation();
  if (!operation) return none;
  const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
  return order ? order->spec : none;
}

// The operation schedule that owns the last schedule of the plan; null when
// the plan is empty or its last schedule belongs to none.
boost::shared_ptr<aps::OperationSchedule> lastPlaced(const aps::Solution* plan) {
  if (!plan || !plan->getSchedulesContainer() || plan->getAllSchedules().empty()) return nullptr;
  const aps::Schedule* last = plan->getAllSchedules().back();
  return last ? last->getOperationSchedule() : nullptr;
}

void bindRestSettings(objweave::Binder* binder, time_duration& longRestTime, std::vector<pecConfig>& specs,
                      bool& canProduce) {
  const time_duration noRest(0, 0, 0);
  const bool produce = true;
  binder->bind("longRestTime", longRestTime, &noRest);
  binder->bind("specs", specs, static_cast<const std::vector<pecConfig>*>(nullptr));
  binder->bind("canProduce", canProduce, &produce);
}

}  // namespace

void pecConfig::setBind(objweave::Binder* binder, bool) {
  binder->bind("name", name, static_cast<const std::string*>(nullptr));
  binder->bind("value", value, static_cast<const Json::Value*>(nullptr));
}

// ---- longRest ----------------------------------------------------------------

bool ScheduleComparatorForLongRest::isSatisfy(const aps::OperationSchedule* schedule) const {
  if (!schedule) return false;
  const aps::Solution* plan = planOf(*schedule);
  if (!lastPlaced(plan)) return true;
  const bool match = matches(specs, specsOf(*schedule));
  static thread_local const aps::SwitchDur fallback(false);
  if (totalChangeover(changeoversAround(*schedule, fallback)) < longRestTime) return true;
  return canProduce == match;
}

int ScheduleComparatorForLongRest::compare(const aps::ScheduleComparatorParameter& parameter) const {
  const bool a = isSatisfy(parameter.first);
  const bool b = isSatisfy(parameter.second);
  if (a == b) return 2;
  return a ? 0 : 1;
}

void ScheduleComparatorForLongRest::setBind(objweave::Binder* binder, bool) {
  bindRestSettings(binder, longRestTime, specs, canProduce);
}

// ---- longTimeRest ------------------------------------------------------------

std::vector<std::vector<specConfig>> ScheduleComparatorForLongTimeRest::specs_can_produce;
std::vector<std::vector<specConfig>> ScheduleComparatorForLongTimeRest::specs_cannot_produce;

int ScheduleComparatorForLongTimeRest::isSatisfy(const aps::OperationSchedule* schedule) const {
  if (!schedule) return FORBIDDEN;
  const std::vector<aps::Spec*>& own = specsOf(*schedule);
  const auto anyMatches = [&own](const std::vector<std::vector<specConfig>>& sets) {
    return std::any_of(sets.begin(), sets.end(),
                       [&own](const std::vector<specConfig>& set) { return matches(set, own); });
  };
  const bool forbidden = anyMatches(specs_cannot_produce);
  const bool allowed = anyMatches(specs_can_produce);

  const boost::shared_ptr<aps::OperationSchedule> last = lastPlaced(planOf(*schedule));
  if (last) {
    const time_duration idle = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)
                                   ? schedule->beginTime() - last->endTime()
                                   : time_duration(0, 0, 0);
    if (idle < longRestTime) return FIT;
  }
  if (forbidden) return FORBIDDEN;
  return allowed ? FIT : NEUTRAL;
}

int ScheduleComparatorForLongTimeRest::compare(const aps::ScheduleComparatorParameter& parameter) const {
  const int a = isSatisfy(parameter.first);
  if (a == FORBIDDEN) return 3;
  const int b = isSatisfy(parameter.second);
  if (a == FIT) return b == FIT ? 2 : 0;
  if (b == FIT) return 1;
  return b == FORBIDDEN ? 0 : 2;
}

void ScheduleComparatorForLongTimeRest::setBind(objweave::Binder* binder, bool) {
  bindRestSettings(binder, longRestTime, specs, canProduce);
  // Only a decode brings a set in; writing the settings back must not file
  // it a second time.
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) return;
  std::vector<std::vector<specConfig>>& filed = canProduce ? specs_can_produce : specs_cannot_produce;
  if (std::find(filed.begin(), filed.end(), specs) == filed.end()) filed.push_back(specs);
}

}  // namespace algorithm
