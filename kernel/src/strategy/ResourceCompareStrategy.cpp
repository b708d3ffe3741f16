/*
 * Compares two placements by a value that getCompareValue supplies, and returns 1, -1 or 0. comp
 * first applies the filters, each of which can end the comparison as a tie: both placements need a
 * resource, then come the begin tolerance and the due date. Only pairs that pass them reach
 * doCompare.
 */
#include "kernel/strategy/ResourceCompareStrategy.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"

namespace aps {

const char* ResourceCompareStrategy::enum_str_info[] = {"ASC", "DESC"};

namespace {

bool placedOnAResource(const OperationSchedule* schedule) {
  if (!schedule || !schedule->getCandidateResources()) return false;
  const boost::shared_ptr<CandidateResource>& main = schedule->mainResource();
  return main && main->resource();
}

}  // namespace

ResourceCompareStrategy::~ResourceCompareStrategy() = default;

// With tags configured, an operation that holds none of them counts as 0, whatever its compare
// value would be. One shared tag is enough.
double ResourceCompareStrategy::getValue(const CompareParameter& parameter) const {
  if (tags) {
    // A placement not yet tied to an operation carries no tags.
    const Operation* operation = parameter.schedule ? parameter.schedule->getOperation() : nullptr;
    if (operation == nullptr) return 0.0;
    const std::set<std::string>& held = operation->getTags();
    bool any = false;
    for (const std::string& tag : *tags) {
      if (held.count(tag)) {
        any = true;
        break;
      }
    }
    if (!any) return 0.0;
  }
  return getCompareValue(parameter);
}

// If either value is NaN both tests fail and the pair counts as equal.
double ResourceCompareStrategy::doCompare(const ScheduleComparatorParameter& parameter) const {
  const double a = getValue({parameter.first});
  const double b = getValue({parameter.second});
  if (a > b) return 1.0;
  if (b > a) return -1.0;
  return 0.0;
}

double ResourceCompareStrategy::comp(const ScheduleComparatorParameter& given) const {
  if (!placedOnAResource(given.first) || !placedOnAResource(given.second)) return 0.0;
  ScheduleComparatorParameter p = given;
  // Descending order comes from swapping the inputs: values 5 and 3 give 1 ascending and -1
  // descending. All that follows, the due date included, sees the swapped pair.
  if (rule == DESC) std::swap(p.first, p.second);

  if (toleranceDur) {
    const boost::posix_time::ptime a = p.first->beginTime();
    const boost::posix_time::ptime b = p.second->beginTime();
    const boost::posix_time::time_duration& tolerance = *toleranceDur;
    if (!a.is_special() && !b.is_special() && !tolerance.is_special()) {
      const boost::posix_time::time_duration d = a > b ? a - b : b - a;
      if (!d.is_special()) {
        // With a tolerance of 10 minutes, begins 6 minutes apart tie when equalWithinTolerance is
        // set, and begins 15 minutes apart tie when it is not. A gap of exactly 10 is compared in
        // both modes.
        if (equalWithinTolerance && d < tolerance) return 0.0;
        if (!equalWithinTolerance && d > tolerance && tolerance > boost::posix_time::time_duration(0, 0, 0)) {
          return 0.0;
        }
      }
    }
  }

  if (overDueDate && p.first->getOperation() != nullptr) {
    const boost::shared_ptr<WorkOrder> order = p.first->getOperation()->getWorkOrder();
    if (order) {
      const bool late1 = order->dueDate < p.first->endTime();
      const bool late2 = order->dueDate < p.second->endTime();
      // Ties when both are on time and overDueDate is true, or both are late and it is false. With
      // a due time of 12:00 and overDueDate true, ends at 11:00 and 11:30 tie, while 11:00 and
      // 13:00 go on to be compared. Both ends are measured against the first operation's order.
      if (late1 == late2 && late1 != *overDueDate) return 0.0;
    }
  }
  return doCompare(p);
}

void ResourceCompareStrategy::setBind(objweave::Binder* binder, bool) {
  binder->bind("toleranceDur", toleranceDur);
  static const objweave::EnumHelper<ResourceCompareStrategy> kAscending(ASC);
  objweave::EnumHelper<ResourceCompareStrategy> word(rule);
  binder->bind("rule", word, &kAscending);
  // The binder works on the helper, so its value has to be copied back for comp to see the
  // configured rule.
  rule = word.getValue();
  static const double kWeight = 1.0;
  binder->bind("weight", weight, &kWeight);
  binder->bind("tags", tags);
  const bool currentEqual = equalWithinTolerance;
  binder->bind("equalWithinTolerance", equalWithinTolerance, &currentEqual);
  binder->bind("overDueDate", overDueDate);
}

}  // namespace aps
