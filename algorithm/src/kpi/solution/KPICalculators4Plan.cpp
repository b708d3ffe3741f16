/*
 * Scores a set of plans by lateness, lead time, switch time and two ratios of busy time to span.
 * Costs are returned negated and ratios as they are, so a larger number is better throughout. The
 * cost calculators gather the distinct schedules of all plans first, so a schedule shared by two
 * plans counts once. The ratios go plan by plan through one template and differ only in where a
 * plan's span begins. Sums stay durations until the end, where they are cut to whole seconds.
 */
#include "algorithm/kpi/solution/KPICalculators4Plan.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef KPICalculator4Solution::Parameter PlanKpiParameter;

// Integer division drops the fraction toward zero, so 1.9 seconds become 1.
std::int64_t planKpiSeconds(const time_duration& d) { return d.total_microseconds() / 1000000; }

const std::vector<boost::shared_ptr<aps::Solution>>& planKpiSolutions(const PlanKpiParameter& parameter) {
  // The list is static because a reference to it is returned; callers can loop over it without
  // testing for null.
  static const std::vector<boost::shared_ptr<aps::Solution>> none;
  return parameter.solutions ? *parameter.solutions : none;
}

// Every schedule of every plan, each once, in first-met order.
std::vector<aps::Schedule*> planKpiDistinctSchedules(const PlanKpiParameter& parameter) {
  std::vector<aps::Schedule*> out;
  std::set<aps::Schedule*> seen;
  for (const auto& solution : planKpiSolutions(parameter)) {
    if (!solution) continue;
    for (aps::Schedule* schedule : solution->getAllSchedules()) {
      // The set only answers whether a schedule was met before; the vector keeps the order, which
      // a set of pointers would lose.
      if (schedule && seen.insert(schedule).second) out.push_back(schedule);
    }
  }
  return out;
}

time_duration planKpiProcessingTime(const aps::Schedule& schedule) {
  // An operation schedule contributes only its process part, and nothing when it has none. Any
  // other schedule counts in full if it is itself of the process type.
  if (const auto* operationSchedule = dynamic_cast<const aps::OperationSchedule*>(&schedule)) {
    const aps::WorkSchedule* process = operationSchedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    return process ? process->endTime() - process->beginTime() : time_duration(0, 0, 0);
  }
  if (schedule.type() == aps::ScheduleTypeEnum::processSchedule) return schedule.endTime() - schedule.beginTime();
  return time_duration(0, 0, 0);
}

// Busy over span, summed over the plans with work; `spanBegin` gives a
// plan's span begin from its first schedule.
template <class SpanBegin>
double planKpiBusyRatio(const PlanKpiParameter& parameter, SpanBegin spanBegin) {
  const auto& solutions = planKpiSolutions(parameter);
  if (solutions.empty()) return 0.0;
  time_duration busy(0, 0, 0);
  time_duration span(0, 0, 0);
  for (const auto& solution : solutions) {
    if (!solution || solution->getAllSchedules().empty()) continue;
    const std::vector<aps::Schedule*>& schedules = solution->getAllSchedules();
    for (const aps::Schedule* schedule : schedules) busy += planKpiProcessingTime(*schedule);
    // Only the first and last entries are read, so the span is right only while the plan lists its
    // schedules in time order.
    span += schedules.back()->endTime() - spanBegin(*schedules.front());
  }
  std::int64_t spanSeconds = planKpiSeconds(span);
  // Avoids a division by zero when the span is shorter than one second.
  if (spanSeconds == 0) spanSeconds = 1;
  // Dividing the sums weights long plans more: 3 busy hours of 4 and 1 of 6 give 4 / 10 = 0.4, not
  // the mean of the two ratios.
  return static_cast<double>(planKpiSeconds(busy)) / static_cast<double>(spanSeconds);
}

typedef std::map<std::string, const aps::OperationSchedule*> PlanKpiSchedulesById;

// From the first begin to the last end of the order's operations; with an
// operation the plan does not hold, from the sentinel to the plan's last end.
// Plan units list the operations of the input while plans hold their split
// parts (a candidate's own copies, under the same ids), so an operation the
// plan does not hold itself counts through its parts, all of which must be
// held.
time_duration planKpiLeadTime(const aps::WorkOrder& order, const PlanKpiSchedulesById& scheduleOf,
                              const ptime& sentinel, const ptime& latestEnd) {
  // The interval starts inside out, so the first schedule passed to `widen` sets both ends.
  ptime begin = latestEnd;
  ptime end = sentinel;
  bool any = false;
  const auto widen = [&begin, &end](const aps::OperationSchedule& schedule) {
    if (schedule.beginTime() < begin) begin = schedule.beginTime();
    if (schedule.endTime() > end) end = schedule.endTime();
  };
  for (const auto& unit : order.planUnits) {
    if (!unit) continue;
    for (const auto& operation : unit->operations) {
      if (!operation) continue;
      any = true;
      const auto found = scheduleOf.find(operation->getId());
      if (found != scheduleOf.end()) {
        widen(*found->second);
        continue;
      }
      const auto& parts = operation->getSplittedOperations();
      // One operation that is not held replaces the whole order's lead time with the distance from
      // the 1990 sentinel, which is decades long and outweighs real lead times.
      if (parts.empty()) return latestEnd - sentinel;
      for (const auto& part : parts) {
        const auto held = part ? scheduleOf.find(part->getId()) : scheduleOf.end();
        if (held == scheduleOf.end()) return latestEnd - sentinel;
        widen(*held->second);
      }
    }
  }
  return any ? end - begin : time_duration(0, 0, 0);
}

}  // namespace

// Sums how far each distinct operation ends after its due date; finishing early earns nothing
// back. Due at 10:00 and ending at 11:30 scores -1.5.
double KPICalculator4DueDateSatisfyMax::calculate(const Parameter& parameter) const {
  std::set<const aps::Operation*> operations;
  for (const aps::Schedule* schedule : planKpiDistinctSchedules(parameter)) {
    if (schedule->getOperation()) operations.insert(schedule->getOperation());
  }
  time_duration late(0, 0, 0);
  for (const aps::Operation* operation : operations) {
    if (!operation->getSchedule()) continue;
    const ptime due = operation->getEarlistDueDate();
    // A special due date, such as not-a-date-time, would turn the whole sum special, so the
    // operation is left out.
    if (due.is_special()) continue;
    const ptime end = operation->getSchedule()->endTime();
    if (due < end) late += end - due;
  }
  return -(static_cast<double>(planKpiSeconds(late)) / 3600.0);
}

double KPICalculator4LeadTimeMin::calculate(const Parameter& parameter) const {
  // Lies before real schedule ends, so the first schedule met raises `latestEnd` above it.
  const ptime sentinel(boost::gregorian::date(1990, 1, 1), time_duration(1, 1, 1));
  PlanKpiSchedulesById scheduleOf;
  ptime latestEnd = sentinel;
  for (const aps::Schedule* schedule : planKpiDistinctSchedules(parameter)) {
    const boost::shared_ptr<aps::OperationSchedule> operationSchedule = schedule->getOperationSchedule();
    if (!operationSchedule || !operationSchedule->getOperation()) continue;
    // The first schedule met for an operation id wins. A later one under the same id is skipped
    // before it can move `latestEnd`, so that value comes only from schedules in the map.
    if (!scheduleOf.emplace(operationSchedule->getOperation()->getId(), operationSchedule.get()).second) continue;
    if (operationSchedule->endTime() > latestEnd) latestEnd = operationSchedule->endTime();
  }
  time_duration total(0, 0, 0);
  if (parameter.workOrders) {
    for (const auto& order : *parameter.workOrders) {
      if (order) total += planKpiLeadTime(*order, scheduleOf, sentinel, latestEnd);
    }
  }
  // The hours pass through float, which keeps about seven significant digits; computing in double
  // would shift scores slightly.
  const float hours = static_cast<float>(planKpiSeconds(total)) / 3600.0f;
  return -static_cast<double>(hours);
}

double KPICalculator4MinimizeIdleTime::calculate(const Parameter& parameter) const {
  // The span opens with the plan's first schedule, so waiting before it costs nothing.
  return planKpiBusyRatio(parameter, [](const aps::Schedule& first) { return first.beginTime(); });
}

double KPICalculator4ResourceUtilizationMax::calculate(const Parameter& parameter) const {
  const ptime windowBegin = parameter.context && parameter.context->schedulingParameter
                                ? parameter.context->schedulingParameter->beginTime
                                : ptime();
  return planKpiBusyRatio(parameter, [&windowBegin](const aps::Schedule& first) {
    // Without a usable window begin the span opens at the first schedule. With a window from 08:00
    // and 3 busy hours from 09:00 to 12:00 the ratio is 3 / 4, while the idle-time measure gives
    // 1.
    return windowBegin.is_special() ? first.beginTime() : windowBegin;
  });
}

double KPICalculator4SwitchDur::calculate(const Parameter& parameter) const {
  time_duration total(0, 0, 0);
  for (const aps::Schedule* schedule : planKpiDistinctSchedules(parameter)) {
    // Everything that is not of the process type counts with its full duration.
    if (schedule->type() != aps::ScheduleTypeEnum::processSchedule) total += schedule->getDur();
  }
  return -static_cast<double>(planKpiSeconds(total));
}

}  // namespace algorithm
