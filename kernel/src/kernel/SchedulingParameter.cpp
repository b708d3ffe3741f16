/*
 * Binds a scheduling parameter to and from JSON and passes its direction on to the strategies it
 * holds. Decoding reads the strategies and the time window, then stores a new direction and hands
 * that one shared value to the selection and assign strategies; setDirection repeats this last
 * step. init gives the selection strategy its best match from the resource comparator, so both
 * must be in place before it runs.
 */
#include "kernel/kernel/SchedulingParameter.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>

#include "ParameterStrategyHooks.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"

namespace aps {

const char* DirectionEnum::enum_str_info[] = {"Positive", "Reverse"};

SchedulingParameter::SchedulingParameter()
    : beginTime(boost::gregorian::date(1990, 1, 1)), endTime(boost::gregorian::date(9999, 1, 1)) {}

SchedulingParameter::~SchedulingParameter() = default;

void SchedulingParameter::init(ApsContext*) {
  parameter_hooks::handBestMatch(sortStrategyForResource.get(), sortStrategyForOperation.get());
}

void SchedulingParameter::setBind(objweave::Binder* binder, bool) {
  typedef objweave::EnumHelper<DirectionEnum> DirectionWord;
  // Encoding writes the assign strategy, the window and the direction, but neither of the two sort
  // strategies.
  const bool encoding = dynamic_cast<objweave::JsonEncodeBinder*>(binder->getBinderImp()) != nullptr;
  if (encoding) {
    binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, assignStrategyForOperation);
    binder->bind("beginTime", beginTime, &beginTime);
    binder->bind("endTime", endTime, &endTime);
    // An unset direction is written as Positive.
    DirectionWord word(scheduleDirection ? *scheduleDirection : DirectionEnum::Positive);
    binder->bind("scheduleDirection", word, &word);
    return;
  }

  boost::shared_ptr<IScheduleComparator> resourceSort = bindResourceComparator(binder, "sortStrategyForResource");
  boost::shared_ptr<DefaultOperationSelectStrategy> operationSort =
      parameter_hooks::bindOperationSort(binder, "sortStrategyForOperation");
  if (operationSort) sortStrategyForOperation = operationSort;
  binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, assignStrategyForOperation);
  binder->bind("beginTime", beginTime, &beginTime);
  binder->bind("endTime", endTime, &endTime);
  static const DirectionWord kPositive(DirectionEnum::Positive);
  DirectionWord direction;
  binder->bind("scheduleDirection", direction, &kPositive);
  // Thrown before the resource sort and the direction are replaced, so those two keep their old
  // values; the operation sort and the window may already have changed.
  if (!assignStrategyForOperation) {
    throw objweave::ParseErrorException("assignStrategyForOperation", "not found");
  }

  // An absent key clears the resource sort, whereas the operation sort above keeps its strategy.
  sortStrategyForResource = resourceSort;
  scheduleDirection = boost::make_shared<DirectionEnum::Type>(direction.getValue());
  handDirectionToStrategies();
}

void SchedulingParameter::setDirection(DirectionEnum::Type direction) {
  // Makes a new object instead of writing through the old pointer, so the strategies have to be
  // handed the new one.
  scheduleDirection = boost::make_shared<DirectionEnum::Type>(direction);
  handDirectionToStrategies();
}

void SchedulingParameter::handDirectionToStrategies() {
  parameter_hooks::initOperationSort(sortStrategyForOperation.get(), scheduleDirection);
  if (assignStrategyForOperation) assignStrategyForOperation->init(scheduleDirection);
}

// Fills only missing sort strategies. A strategy taken over is shared with the other parameter, so
// a later setDirection here initialises it for both.
void SchedulingParameter::merge(SchedulingParameter& other) {
  if (!sortStrategyForOperation) sortStrategyForOperation = other.sortStrategyForOperation;
  if (!sortStrategyForResource) sortStrategyForResource = other.sortStrategyForResource;
}

}  // namespace aps
