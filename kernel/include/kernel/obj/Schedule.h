#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include <boost/container/flat_set.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "kernel/obj/ScheduleTypeEnum.h"
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/Object.h"

namespace Json {
class Value;
}

namespace libkestrel {
struct StringIndent;
}

namespace objweave {
class Binder;
}

namespace aps {

class Operation;
class OperationSchedule;
class Resource;
class TimeBlock4FixedDur;
class WorkSchedule;

// Anything that occupies resources in time: the placement of an operation
// and the work pieces it is made of. It decides what every such thing shares
// (its operation, its owning placement, the resources it is entered on, its
// occupied time with a duration, and the duration its own rules give it) so
// that plans and timelines can hold all of them through one pointer.
//
// Two durations are kept apart on purpose: the static one is what the
// schedule takes by its own rules, the dynamic one (held by the time block)
// is what it takes where it was placed, after neighbours changed it. A
// placed schedule keeps its dynamic duration when the static one changes.
//
// The operation and the resources are referred to, never owned; the owning
// placement is a weak link so that pieces never keep their owner alive.
class Schedule : public objweave::Object, public boost::enable_shared_from_this<Schedule> {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;

  explicit Schedule(Operation* op);
  explicit Schedule(const boost::posix_time::time_duration& dur);
  ~Schedule() override;

  // The time block must exist and hold at least one slot.
  virtual const boost::posix_time::ptime& beginTime() const;
  virtual const boost::posix_time::ptime& endTime() const;
  virtual std::vector<Schedule*> getPrev4Routing() const;
  virtual std::vector<Schedule*> getNext4Routing() const;
  virtual boost::posix_time::ptime getEarlistBeginTime() const = 0;
  virtual boost::posix_time::ptime getLatestEndTime() const = 0;
  virtual boost::posix_time::ptime getEarlistEndTime() const = 0;
  virtual boost::posix_time::ptime getLatestBeginTime() const = 0;
  // Throws std::runtime_error when `resource` is already assigned.
  virtual void assign2Resource(Resource* resource);
  // Logs an ERROR and changes nothing when `resource` is not assigned.
  virtual void removeResource(Resource* resource);
  virtual void init();
  virtual ScheduleTypeEnum::Type type() const = 0;
  virtual boost::shared_ptr<Schedule> clone() const = 0;
  virtual boost::posix_time::time_duration getDur() const;
  virtual Json::Value dump() const = 0;
  virtual std::string dumpAsRaw() const = 0;
  virtual void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const = 0;
  virtual boost::shared_ptr<TimeBlock4FixedDur> getTimeBlock() const;
  virtual std::set<Resource*> getAssignedResources() const;
  // Whether getAssignedResources() would be non-empty, without building it.
  virtual bool hasAssignedResources() const;
  virtual double getQuantity() const;
  // The work pieces a placement is made of, in the order setup, process,
  // cleanup; a piece has none. Plans enter a placement piece by piece.
  virtual std::vector<WorkSchedule*> getWorkSchedules() const;

  // The three need a time block. setDynamicDur, like the setTimeBlock calls
  // below, refuses (refuseFrozenChange) to re-size or move frozen work.
  void setDynamicDur(const boost::posix_time::time_duration& dur);
  void setStaticDur(const boost::posix_time::time_duration& dur);
  const boost::posix_time::time_duration& getStaticDur() const { return static_dur_; }

  // Replace the slots of the existing time block; the duration stays.
  void setTimeBlock(const Block& block);
  void setTimeBlock(Block&& block);
  void setTimeBlock4FixedDur(boost::shared_ptr<TimeBlock4FixedDur> block);
  // A time block whose slots add up to more than nothing.
  bool isValid() const;
  // A time block with at least one slot, zero-length ones included.
  bool hasTimes() const;
  // Throws FrozenWorkViolation (FrozenWorkGuard.h) when this belongs to
  // frozen work on a resource it is entered on and no permit covers it;
  // `action` says what the caller is about to do. O(1) while unassigned.
  void refuseFrozenChange(const char* action) const;

  Operation* getOperation() const { return operation_; }
  void setOperation(Operation* op) { operation_ = op; }
  void setOperationSchedule(boost::weak_ptr<OperationSchedule> owner);
  boost::shared_ptr<OperationSchedule> getOperationSchedule() const;
  const boost::shared_ptr<std::string>& getOperationId() const { return operation_id_; }

  // Resources, static duration and a copy of the time block go to `target`;
  // operation, owner and operation id do not.
  void copy(boost::shared_ptr<Schedule> target) const;

  // Reads "operationId" (optional) and "occupyTime" (required; slots must
  // not overlap). The time block's duration becomes the slots' total.
  void setBind(objweave::Binder* binder, bool decoding);

  // Every operation id a schedule has read, for the whole process.
  static std::set<std::string> getOperationsId();

 protected:
  // Keeps and puts back the members below.
  friend class PlanSnapshot;

  // A sorted vector: a placement holds one resource or two, and a tree node
  // per resource (with a set head twice a vector's) cost a plan of 10^5
  // operations about ten megabytes. It iterates in the same pointer order as
  // the set the getter hands out.
  boost::container::flat_set<Resource*> assigned_resources_;
  boost::weak_ptr<OperationSchedule> operation_schedule_;
  Operation* operation_ = nullptr;
  boost::shared_ptr<TimeBlock4FixedDur> time_block_;
  boost::posix_time::time_duration static_dur_;
  boost::shared_ptr<std::string> operation_id_;

  static std::set<std::string> schedule_operations_id_;
};

}  // namespace aps
