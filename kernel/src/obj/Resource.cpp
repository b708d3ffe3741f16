/*
 * Manages a resource's settings, its current plan and its fixed placements. setBind() fills the
 * settings in an order that matters: infinity decides the batch size, the batch size shapes the
 * calendar, and fixed placements are checked before the old ones are replaced. Installing a plan,
 * fixing it, editing the fixed timeline and taking a schedule down each ask frozen_work first, so
 * a refusal comes before the change. getCount() turns a schedule into the capacity units it takes
 * here.
 */
#include "kernel/obj/Resource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/SpecList.h"
#include "kernel/obj/SpecReq.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/obj/TimeRangeRecord.h"
#include "kernel/obj/WorkingTime.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"
#include "objweave/Binder.h"

namespace aps {

std::atomic<unsigned long> Resource::index(0);

namespace {

struct DurationLogicWord {
  const char* word;
  Resource::DurationLogic value;
};

// The accepted words for the duration logic keys; the comparison is exact, including case.
const DurationLogicWord kDurationLogicWords[] = {
    {"Max", Resource::Max},       {"Min", Resource::Min},         {"Average", Resource::Average},
    {"MainResource", Resource::MainResource}, {"ToolResource", Resource::ToolResource},
    {"Dynamic", Resource::Dynamic}, {"Static", Resource::Static},
};

// A word outside the table would leave a logic nobody chose; it is refused
// with the key, like any other enumeration word.
void bindDurationLogic(objweave::Binder* binder, const std::string& key, const std::string& fallback,
                       Resource::DurationLogic& logic) {
  // The fallback goes through the same lookup as a bound word, so it has to be in the table too.
  std::string word;
  binder->bind(key, word, &fallback);
  for (const DurationLogicWord& entry : kDurationLogicWords) {
    if (word == entry.word) {
      logic = entry.value;
      return;
    }
  }
  throw objweave::ParseErrorException(key, "duration logic value is [" + word + "]");
}

}  // namespace

void Resource::ContinuousProductionCycle::setBind(objweave::Binder* binder, bool) {
  binder->bind("continuousProductionDur", continuousProductionDur, nullptr);
  binder->bind("switchDur", switchDur, nullptr);
  binder->bind("toleranceDur", toleranceDur, nullptr);
}

// Creates an empty-handed plan at once, so solution_ is set before the other methods use it.
Resource::Resource(bool isDummy) : bufferTimeAfter(0, 0, 0), bufferTimeBefore(0, 0, 0), dummy(isDummy) {
  init(false);
}

Resource::~Resource() = default;

int Resource::getType() const { return SINGLE; }

void Resource::init(bool initialise) { solution_ = TBQ_SharedNew<Solution>(this, initialise); }

// The check is skipped when the plan is cleared or the same plan is set again, since neither
// installs a different one.
void Resource::setCurentSolution(const boost::shared_ptr<Solution>& solution) {
  if (solution && solution != solution_) frozen_work::refuseInstall(*this, *solution);
  solution_ = solution;
}

void Resource::setSolutionAsFixed() {
  frozen_work::refuseInstall(*this, *solution_);
  // Fixes a clone, so later changes to the plan's timeline do not move the fixed one.
  fixed_ = solution_->getSchedulesContainer()->clone();
}

// The resource keeps ownership. The pointer is valid only until fixed_ is replaced, as
// setSolutionAsFixed() and setBind() do, and is null when there is no fixed timeline.
kernel::SchedulesContainer* Resource::editFixedSchedules() {
  frozen_work::refuseFixedEdit(*this);
  return fixed_.get();
}

void Resource::setIsInfinity(bool infinite) {
  // Set before the reset, so the reset runs under the new value.
  infinity = infinite;
  solution_->resetTimeBlocks();
}

bool Resource::takes(ScheduleTypeEnum::Type type) const {
  return subTaskTypes.count(objweave::EnumHelper<ScheduleTypeEnum>(type)) != 0;
}

namespace {

// The whole capacity units a share of `units` takes on a resource with a sum
// limit: a started unit takes a whole one, so fractional pieces together
// never hold more than the limit. The tolerance keeps a product's rounding
// (3 x 0.1) from taking one more.
std::size_t sumUnits(double units) {
  // Written as a negated comparison so that NaN also yields 0, as do negative amounts, before
  // anything is converted to an unsigned type. Past this line, 3.0000000004 becomes 3 where a
  // plain ceil would give 4, and 2.3 becomes 3.
  if (!(units > 1e-6)) return 0;
  return static_cast<std::size_t>(std::ceil(units - 1e-6));
}

}  // namespace

std::size_t Resource::getCount(const Schedule& schedule) const {
  // An infinite resource answers before the operation is looked at, so a schedule not yet linked
  // is accepted here.
  if (infinity) return 0;
  const Operation* op = schedule.getOperation();
  if (!op) {
    // A placement read from a file before it is linked to its operation has
    // no batch size yet; counting it as anything would be a guess.
    throw std::logic_error("resource:" + resourceId + " cannot count a schedule without operation (operationId:" +
                           (schedule.getOperationId() ? *schedule.getOperationId() : std::string()) + ")");
  }
  // With a unit batch size of 2 and a quantity of 1.25, TASK_NUM_LIMIT counts 2 whatever the
  // quantity, while SUM_LIMIT counts 2 x 1.25 = 2.5, rounded up to 3.
  const int unit = op->getUnitBatchSize(schedule.type(), this, schedule.getOperationSchedule());
  switch (overlapType) {
    case TASK_NUM_LIMIT:
      return static_cast<std::size_t>(static_cast<long>(unit));
    case SUM_LIMIT:
      return sumUnits(static_cast<double>(unit) * schedule.getQuantity());
    default:
      throw std::runtime_error(" resource:" + resourceCode + "OverlapType error");
  }
}

void Resource::removeSchedule(Schedule* schedule) {
  // Comes first so that a refusal leaves both the schedule and the plan as they were.
  frozen_work::refuse(*this, *schedule, "take down");
  schedule->removeResource(this);
  // The resource is released above already; a second release would only log
  // a false "not found".
  solution_->removeSchedule(schedule, false);
}

// A binary search, so specReqs must be sorted by this same comparator; setBind() does that, and
// code that adds entries has to keep the order. Returns all matches, or an empty vector, as
// pointers the caller does not own.
std::vector<SpecReq*> Resource::findSpecs(const SpecKey& key) const {
  const auto range = std::equal_range(specReqs.begin(), specReqs.end(), &key, SpecKey::Comparator());
  return std::vector<SpecReq*>(range.first, range.second);
}

// A throw partway leaves the fields bound so far at their new values, but the old fixed placements
// stay until the new ones have passed their checks.
void Resource::setBind(objweave::Binder* binder, bool decoding) {
  const bool no = false;
  const bool yes = true;
  binder->bind("resourceId", resourceId, nullptr);
  binder->bind("resourceCode", resourceCode, &resourceCode);
  binder->bind("groupId", groupId, &groupId);
  binder->bind("bufferTimeBefore", bufferTimeBefore, &bufferTimeBefore);
  binder->bind("bufferTimeAfter", bufferTimeAfter, &bufferTimeAfter);
  binder->bind("bottleneckResource", bottleneckResource, &no);
  binder->bind("line", line, &line);
  binder->bind("available", available, &yes);
  binder->bind("observeLineRules", observeLineRules, &observeLineRules);
  binder->bind("tags", tags, &tags);
  objweave::EnumHelper<ResourceTypeEnum> role(resourceType);
  const objweave::EnumHelper<ResourceTypeEnum> mainRole(ResourceTypeEnum::mainResource);
  binder->bind("resourceType", role, &mainRole);
  resourceType = role.getValue();
  bindDurationLogic(binder, "processDurationLogic", "MainResource", processDurationLogic);
  bindDurationLogic(binder, "setupandCleanupDurationLogic", "MainResource", setupandCleanupDurationLogic);
  bindDurationLogic(binder, "dynamicSetupandCleanupDurationLogic", "Static", dynamicSetupandCleanupDurationLogic);

  // Only collected here; turning the slots into availableTimes has to wait for the final batch
  // size.
  std::vector<utility::TimeSlotWithEfficiency> calendar;
  binder->bind("availableTimes", calendar, nullptr);
  binder->bind("infinity", infinity, &no);

  binder->bind("maxBatchSize", maxBatchSize, &maxBatchSize);
  // An infinite resource gets the largest value whatever was bound. Otherwise 0 is raised to 1 and
  // logged, so a finite resource always has room for one.
  if (infinity) {
    maxBatchSize = std::numeric_limits<unsigned long>::max();
  } else if (maxBatchSize == 0) {
    maxBatchSize = 1;
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "Resource:" << resourceCode << " maxBatchSize is 0!");
  }

  objweave::EnumHelper<TheWayToGetTimeBlockEnum> way(theWayToGetTimeBlock);
  const objweave::EnumHelper<TheWayToGetTimeBlockEnum> anywhere(TheWayToGetTimeBlockEnum::anywhere);
  binder->bind("theWayToGetTimeBlock", way, &anywhere);
  theWayToGetTimeBlock = way.getValue();
  // Needs maxBatchSize after the correction above: a finite resource bound with 0 is normalised
  // with 1.
  availableTimes = Block(WorkingTime::normalize(calendar, maxBatchSize));
  binder->bind("variableWorkingHours", variableWorkingHours, &variableWorkingHours);
  binder->bind("subTaskTypes", subTaskTypes, &subTaskTypes);

  // Raw pointers that this method owns until they move into shared pointers below. If binding
  // throws halfway, the placements already created are deleted here and the error passes on.
  std::vector<Schedule*> bound;
  try {
    binder->bindDynamicTypeImp("fixedSchedules", bound, static_cast<const Json::Value*>(nullptr));
  } catch (...) {
    for (Schedule* schedule : bound) delete schedule;
    throw;
  }
  // From here on the shared pointers free the new placements if a later step throws.
  std::vector<boost::shared_ptr<Schedule>> fixed(bound.begin(), bound.end());
  for (const auto& schedule : fixed) {
    // Each fixed placement must name its operation and occupy some time; one bad entry refuses the
    // whole list.
    if (!schedule->getOperationId()) {
      throw std::runtime_error("资源:[" + resourceId + "]存在占位为没有工序id的情况!");
    }
    if (!schedule->getTimeBlock() || schedule->getTimeBlock()->getTimeBlock().empty()) {
      throw std::runtime_error("资源:[" + resourceId + "]存在占位为没有占用时间的情况!");
    }
  }

  bindSpecReqList(binder, "specReqs", specReqs);
  // findSpecs() relies on this order.
  std::stable_sort(specReqs.begin(), specReqs.end(), SpecKey::Comparator());
  bindSpecList(binder, "specs", specs);
  std::stable_sort(specs.begin(), specs.end(), SpecKey::Comparator());

  std::string overlap;
  const std::string taskLimit = "TASK_NUM_LIMIT";
  binder->bind("overlapType", overlap, &taskLimit);
  if (overlap == "TASK_NUM_LIMIT") {
    overlapType = TASK_NUM_LIMIT;
  } else if (overlap == "SUM_LIMIT") {
    overlapType = SUM_LIMIT;
  } else {
    throw std::runtime_error(" resource:" + resourceCode + "OverlapType error, current value is:" + overlap);
  }

  // The old timeline points into the old fixed placements: drop it first.
  fixed_ = kernel::SchedulesContainerFactory::create(this);
  fixedSchedules = std::move(fixed);
  for (const auto& schedule : fixedSchedules) {
    schedule->assign2Resource(this);
    // The timeline is given a raw pointer; fixedSchedules is what keeps the placement alive.
    fixed_->addSchedule(schedule.get());
  }

  binder->bind("continuousProductionCycles", continuousProductionCycles, &continuousProductionCycles);
  // Sorting puts equal durations side by side, so comparing neighbours is enough to find
  // duplicates. Durations of 8, 10 and 8 hours become 8, 8, 10 and are noticed at i = 1.
  // Duplicates are logged once and kept, in their bound order.
  std::stable_sort(continuousProductionCycles.begin(), continuousProductionCycles.end(),
                   [](const ContinuousProductionCycle& a, const ContinuousProductionCycle& b) {
                     return a.continuousProductionDur < b.continuousProductionDur;
                   });
  for (std::size_t i = 1; i < continuousProductionCycles.size(); ++i) {
    if (continuousProductionCycles[i].continuousProductionDur ==
        continuousProductionCycles[i - 1].continuousProductionDur) {
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(),
                     "continuousProductionCycles :continuousProductionDur hasDuplicates! ");
      break;
    }
  }
  (void)decoding;
}

void Resource::gain_slots(const std::vector<TimeRangeRecord>& records,
                          std::vector<utility::TimeSlotWithEfficiency>& out, boost::posix_time::ptime day) {
  WorkingTime::gainSlots(records, out, day);
}

void Resource::gain_slots(boost::posix_time::time_duration windowBegin, boost::posix_time::time_duration windowEnd,
                          std::vector<TimeRange> ranges, std::vector<utility::TimeSlotWithEfficiency>& out,
                          boost::posix_time::ptime day) {
  // ranges arrived by value, so the caller's list stays untouched whatever happens to it here.
  WorkingTime::gainSlots(windowBegin, windowEnd, ranges, out, day);
}

}  // namespace aps
