/*
 * Holds what the kinds of schedule share: the time block, the static duration, the assigned
 * resources and the link to an operation. Changes to the times through the setters first ask the
 * frozen-work guard about each assigned resource, so assignment decides what is protected. Reading
 * from a file goes through setBind, which checks the slots and builds a new time block from them.
 * Most time accessors expect a time block to exist, and hasTimes tells whether it exists and is
 * filled.
 */
#include "kernel/obj/Schedule.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/Binder.h"

namespace aps {

// Shared by all schedules. setBind adds to it when reading and when writing, and nothing here
// takes an id out again.
std::set<std::string> Schedule::schedule_operations_id_;

namespace {

// A schedule read from a file has an operation id before it has an
// operation; messages name whichever is known.
std::string operationIdOf(const Operation* op, const boost::shared_ptr<std::string>& id) {
  if (op) return op->getId();
  return id ? *id : std::string();
}

}  // namespace

Schedule::Schedule(Operation* op) : operation_(op), static_dur_(0, 0, 0) {}

Schedule::Schedule(const boost::posix_time::time_duration& dur)
    : time_block_(boost::make_shared<TimeBlock4FixedDur>(dur)), static_dur_(0, 0, 0) {}

Schedule::~Schedule() = default;

const boost::posix_time::ptime& Schedule::beginTime() const { return time_block_->getTimeBlock().beginTime(); }

const boost::posix_time::ptime& Schedule::endTime() const { return time_block_->getTimeBlock().endTime(); }

std::vector<Schedule*> Schedule::getPrev4Routing() const { return {}; }

std::vector<Schedule*> Schedule::getNext4Routing() const { return {}; }

// A second assignment to the same resource throws and leaves the set as it was, so each assignment
// needs a matching removeResource before the next.
void Schedule::assign2Resource(Resource* resource) {
  if (!assigned_resources_.insert(resource).second) {
    const std::string code = operation_ ? operation_->getCode() : operationIdOf(nullptr, operation_id_);
    throw std::runtime_error(code + " has assign to " + resource->resourceCode + " before!");
  }
}

// Unlike a double assignment, removing a resource that is not assigned is only logged, so callers
// undoing work are not interrupted.
void Schedule::removeResource(Resource* resource) {
  const auto found = assigned_resources_.find(resource);
  if (found == assigned_resources_.end()) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "remove resource:" << resource->resourceId << " for schedule:"
                                                                     << operationIdOf(operation_, operation_id_)
                                                                     << " not found!");
    return;
  }
  assigned_resources_.erase(found);
}

void Schedule::init() {}

boost::posix_time::time_duration Schedule::getDur() const { return time_block_->getDur(); }

boost::shared_ptr<TimeBlock4FixedDur> Schedule::getTimeBlock() const { return time_block_; }

// The caller gets a copy and may assign or remove resources while iterating over it.
std::set<Resource*> Schedule::getAssignedResources() const {
  return std::set<Resource*>(assigned_resources_.begin(), assigned_resources_.end());
}

bool Schedule::hasAssignedResources() const { return !assigned_resources_.empty(); }

double Schedule::getQuantity() const { return operation_->getQuantity(); }

std::vector<WorkSchedule*> Schedule::getWorkSchedules() const { return {}; }

void Schedule::setDynamicDur(const boost::posix_time::time_duration& dur) {
  refuseFrozenChange("re-size");
  time_block_->setDur(dur);
}

// The value is recorded in every case, but it becomes the block's duration only while no times are
// set; a schedule that already has times keeps its current duration.
void Schedule::setStaticDur(const boost::posix_time::time_duration& dur) {
  static_dur_ = dur;
  if (time_block_->getTimeBlock().empty()) time_block_->setDur(dur);
}

void Schedule::setTimeBlock(const Block& block) {
  refuseFrozenChange("move");
  time_block_->setTimeBlock(block);
}

void Schedule::setTimeBlock(Block&& block) {
  refuseFrozenChange("move");
  time_block_->setTimeBlock(std::move(block));
}

// The pointer is kept rather than the block copied, so a later setTimeBlock here also shows to
// anyone else holding that block.
void Schedule::setTimeBlock4FixedDur(boost::shared_ptr<TimeBlock4FixedDur> block) {
  refuseFrozenChange("move");
  time_block_ = std::move(block);
}

// A schedule assigned to no resource passes without a question. Callers run this before they touch
// the block, so a guard that throws leaves the times unchanged.
void Schedule::refuseFrozenChange(const char* action) const {
  for (const Resource* resource : assigned_resources_) frozen_work::refuse(*resource, *this, action);
}

bool Schedule::hasTimes() const { return time_block_ && !time_block_->getTimeBlock().empty(); }

// Special totals are settled first: positive infinity is valid, while negative infinity and
// not-a-date-time are not. An ordinary total must be greater than zero.
bool Schedule::isValid() const {
  if (!time_block_) return false;
  const boost::posix_time::time_duration total = time_block_->getTimeBlock().getTotalDur();
  if (total.is_special()) return total.is_pos_infinity();
  return total > boost::posix_time::time_duration(0, 0, 0);
}

void Schedule::setOperationSchedule(boost::weak_ptr<OperationSchedule> owner) {
  operation_schedule_ = std::move(owner);
}

boost::shared_ptr<OperationSchedule> Schedule::getOperationSchedule() const { return operation_schedule_.lock(); }

// The target gets its own time block, so moving one schedule does not move the other. Its
// operation, operation id and owning placement are left as they are, and the fields are replaced
// without asking the frozen-work guard.
void Schedule::copy(boost::shared_ptr<Schedule> target) const {
  Schedule& to = *target;
  if (&to.assigned_resources_ != &assigned_resources_) to.assigned_resources_ = assigned_resources_;
  to.static_dur_ = static_dur_;
  if (time_block_) {
    to.time_block_ = boost::make_shared<TimeBlock4FixedDur>(*time_block_);
  } else {
    to.time_block_.reset();
  }
}

void Schedule::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("operationId", operation_id_);
  if (operation_id_) schedule_operations_id_.insert(*operation_id_);

  std::vector<utility::TimeSlotWithEfficiency> slots;
  if (!decoding && time_block_) slots = time_block_->getTimeBlock().time_slots_;
  binder->bind("occupyTime", slots, nullptr);
  if (!decoding) return;
  // The slots are the time the piece's own work holds. The "frozen" tag
  // keeps calendar time for frozen work: on these slots it would hide the
  // piece's time from its resource and from the result it is written to.
  for (utility::TimeSlotWithEfficiency& slot : slots) slot.tags.reset(utility::TimeSlot::frozen);

  // The overlap check below compares neighbours only and therefore depends on this order.
  std::stable_sort(slots.begin(), slots.end(),
                   [](const utility::TimeSlotWithEfficiency& a, const utility::TimeSlotWithEfficiency& b) {
                     return a < b;
                   });
  // Overlapping slots would count the same time twice wherever the schedule
  // is entered, so they are refused here rather than corrupting a plan.
  for (std::size_t i = 1; i < slots.size(); ++i) {
    // Slots that merely touch pass: 08-10 followed by 10-12 is accepted, while 08-10 followed by
    // 09-11 throws.
    if (slots[i].begin_time_ < slots[i - 1].end_time_) {
      throw objweave::ParseErrorException(
          "occupyTime", "slots overlap: [" + libkestrel::time2str(slots[i - 1].begin_time_) + "," +
                            libkestrel::time2str(slots[i - 1].end_time_) + "] and [" +
                            libkestrel::time2str(slots[i].begin_time_) + "," +
                            libkestrel::time2str(slots[i].end_time_) + "]");
    }
  }
  Block block{std::move(slots)};
  // The total is read before the block is moved away in the next statement. The new block is
  // filled directly, not through this class's setTimeBlock, so the frozen-work guard is not asked
  // while reading.
  time_block_ = boost::make_shared<TimeBlock4FixedDur>(block.getTotalDur());
  time_block_->setTimeBlock(std::move(block));
}

std::set<std::string> Schedule::getOperationsId() { return schedule_operations_id_; }

}  // namespace aps
