#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace objweave {
class Binder;
class Object;
}  // namespace objweave

namespace aps {
class OperationSchedule;
class Schedule;
}  // namespace aps

namespace kernel {

// A resource's timeline: the schedules placed on it in time order and the
// rule that decides where a further schedule fits. It computes no free time:
// the owning plan keeps that and passes it into every query, so one timeline
// kind serves any calendar. A timeline holds schedules by plain pointer and
// never frees one; it has exactly one owner, which deletes it through this
// interface.
class SchedulesContainer {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;

  // A position in a timeline, valid while the timeline is unchanged.
  class Node {
   public:
    virtual std::unique_ptr<Node> next() const = 0;
    virtual std::unique_ptr<Node> prev() const = 0;
    virtual aps::Schedule* get() const = 0;
    virtual bool isEnd() const = 0;
    virtual ~Node();
  };

  // Reads the kind's own keys from the resource record; the base has none.
  virtual void setBind(objweave::Binder* binder, bool decoding);
  virtual ~SchedulesContainer();
  virtual bool isBlockAvailable(const Block& free, const Block& wanted, const aps::Schedule* schedule) const = 0;
  virtual Block getNextTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                                 const aps::Schedule* schedule) const = 0;
  virtual Block getPrevTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                                 const aps::Schedule* schedule) const = 0;
  virtual Block getTimeBlockByBegin(const boost::posix_time::ptime& t, const Block& free,
                                    const aps::Schedule* schedule) const = 0;
  virtual Block getTimeBlockByEnd(const boost::posix_time::ptime& t, const Block& free,
                                  const aps::Schedule* schedule) const = 0;
  // False when the schedule was not listed.
  virtual bool removeSchedule(aps::Schedule* schedule) = 0;
  virtual std::unique_ptr<Node> addSchedule(aps::Schedule* schedule) = 0;
  virtual void clear() = 0;
  virtual std::unique_ptr<SchedulesContainer> clone() const = 0;
  virtual const std::vector<aps::Schedule*>& getSchedules() const = 0;
  // Whether nothing is listed; the base lays the list out.
  virtual bool isEmpty() const;
  // Whether `schedule` itself is listed; the base walks the laid-out list.
  virtual bool lists(const aps::Schedule* schedule) const;
  virtual void preprocess(boost::function<void(aps::Schedule*&)> f) = 0;
  // Takes a rule for the kind (batch limits); the base ignores it.
  virtual void addRule(boost::shared_ptr<objweave::Object> rule);
  virtual std::pair<aps::OperationSchedule*, aps::OperationSchedule*> getNeighbor(
      const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const = 0;
};

}  // namespace kernel
