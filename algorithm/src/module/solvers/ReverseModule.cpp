/*
 * Runs the inherited rule solver while the context's resources are marked infinite, then gives
 * each original operation a fresh schedule summary. The capacity change is tied to a scope that
 * closes before any summary is built. Summaries are drawn from the process schedules of an
 * operation's split parts, both for the operations listed in the context and for those held by its
 * combination records.
 */
#include "algorithm/module/ReverseModule.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <boost/make_shared.hpp>
#include <exception>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

namespace {

// Infinite capacity for the life of the scope. `restore` gives it back on
// the normal path, where a failure may travel on; the destructor does so on
// the way out of an exception, where a second one cannot.
class InfiniteCapacity {
 public:
  explicit InfiniteCapacity(aps::ApsContext& context) : context_(context) {
    for (const boost::shared_ptr<aps::Resource>& resource : context_.resources) {
      if (resource) resource->setIsInfinity(true);
    }
  }
  ~InfiniteCapacity() {
    if (restored_) return;
    try {
      restore();
    } catch (const std::exception& error) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "reverseModule: resources not made finite again: " << error.what());
    }
  }
  InfiniteCapacity(const InfiniteCapacity&) = delete;
  InfiniteCapacity& operator=(const InfiniteCapacity&) = delete;

  void restore() {
    // Set before the loop, so if a resource throws here the destructor does not start a second
    // pass during unwinding.
    restored_ = true;
    for (const boost::shared_ptr<aps::Resource>& resource : context_.resources) {
      if (resource) resource->setIsInfinity(false);
    }
  }

 private:
  // Held by reference and read again on restore, so the context must outlive this scope.
  aps::ApsContext& context_;
  bool restored_ = false;
};

// Builds a new summary and replaces the old one even when no part has a process schedule, so
// results of an earlier run do not linger.
void summarise(aps::Operation& operation) {
  if (operation.getType() != aps::Operation::ORIGINAL_OPERATION) return;
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo> summary =
      boost::make_shared<aps::IOperation::LastScheduleInfo>();
  for (const boost::shared_ptr<aps::Operation>& part : operation.getSplittedOperations()) {
    if (!part || !part->getSchedule()) continue;
    const aps::WorkSchedule* process = part->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (!process) continue;
    const boost::posix_time::ptime begin = process->beginTime();
    const boost::posix_time::ptime end = process->endTime();
    // An unset time never competes: parts beginning at 10:00, unset and 08:00 give 10:00, then no
    // change, then 08:00.
    if (!begin.is_not_a_date_time() && (summary->processStart.is_not_a_date_time() || begin < summary->processStart)) {
      summary->processStart = begin;
    }
    if (!end.is_not_a_date_time() && (summary->processEnd.is_not_a_date_time() || end < summary->processEnd)) {
      summary->processEnd = end;
    }
  }
  operation.setLastScheduledInfo(summary);
}

}  // namespace

ReverseModule::ReverseModule() = default;
ReverseModule::~ReverseModule() = default;

void ReverseModule::processSpec(aps::ApsContext* context) {
  {
    InfiniteCapacity infinite(*context);
    ApsSolver4Rule::processSpec(context);
    // Called explicitly so that an error while restoring reaches the caller; left to the
    // destructor, it would only be logged.
    infinite.restore();
  }
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (operation) summarise(*operation);
  }
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context->combinationInfos) {
    if (record && record->combinationOperation) summarise(*record->combinationOperation);
  }
}

}  // namespace algorithm
