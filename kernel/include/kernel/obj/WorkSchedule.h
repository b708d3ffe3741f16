#pragma once

#include <set>
#include <string>

#include <json/value.h>

#include "kernel/obj/Schedule.h"
#include "kernel/utility/DeepCopyPtr.h"

namespace aps {

class JsonSink;

// One piece of a placement that occupies resources for a stretch of working
// time (setup, processing, cleanup, buffer). Besides the schedule's time it
// keeps a free-form extra object in which switch-over and post-processing
// steps leave attributes of the piece; this class decides how the extra is
// set, merged and reset, because several steps write the same members and
// must not undo each other: merging appends lists and keeps the smaller
// integer, resetting overwrites. The four time bounds are written by the
// owning placement after it is placed and only read here.
class WorkSchedule : public Schedule {
 public:
  WorkSchedule();
  explicit WorkSchedule(const boost::posix_time::time_duration& dur);
  ~WorkSchedule() override;

  boost::posix_time::ptime getEarlistBeginTime() const override { return earlist_begin_; }
  boost::posix_time::ptime getLatestEndTime() const override { return latest_end_; }
  boost::posix_time::ptime getEarlistEndTime() const override { return earlist_end_; }
  boost::posix_time::ptime getLatestBeginTime() const override { return latest_begin_; }
  void setEarlistBeginTime(const boost::posix_time::ptime& t) { earlist_begin_ = t; }
  void setEarlistEndTime(const boost::posix_time::ptime& t) { earlist_end_ = t; }
  void setLatestBeginTime(const boost::posix_time::ptime& t) { latest_begin_ = t; }
  void setLatestEndTime(const boost::posix_time::ptime& t) { latest_end_ = t; }

  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::workSchedule; }
  boost::shared_ptr<Schedule> clone() const override;
  // The piece's result record; needs the time block and the operation.
  // Built through `writeRecord`.
  Json::Value dump() const override;
  // The same record written into `out` as one object.
  void writeRecord(JsonSink& out) const;
  std::string dumpAsRaw() const override;
  void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const override;

  // A null value changes nothing.
  void setExtra(const std::string& key, const Json::Value& value);
  void setExtra(const Json::Value& value);
  Json::Value getExtra(const std::string& key) const;
  Json::Value getExtra() const;
  void clearExtra();
  void mergeExtra(const Json::Value& other);
  void resetExtra(const Json::Value& other);

  // The resource part of the result record: every resource that is not a
  // dummy, by id, with the operation-on-resource record the owning
  // placement chose for it ("operationOnResourceIds", "assignedResources").
  // A resource no candidate of the placement names (a fixed piece) is
  // written without a record id, as is every resource of a piece without
  // an owning placement.
  void dumpResource(const std::set<Resource*>& resources, Json::Value& out) const;

  // The extra first, then the schedule's part; `target` must exist.
  void copy(boost::shared_ptr<WorkSchedule> target) const;

  // "extra" (absent keeps the current one), then the schedule's keys.
  void setBind(objweave::Binder* binder, bool decoding);

 protected:
  // A pooled piece of the kind T holding a copy of this one.
  template <class T>
  boost::shared_ptr<Schedule> cloneAs() const;

 private:
  friend class PlanSnapshot;

  // Null until something is stored: most placed pieces carry no extra, and
  // a value held in line cost each of them 40 bytes. Read through
  // valueOrEmpty(), a null value when none is held.
  DeepCopyPtr<Json::Value> extra_;
  boost::posix_time::ptime earlist_begin_;
  boost::posix_time::ptime earlist_end_;
  boost::posix_time::ptime latest_begin_;
  boost::posix_time::ptime latest_end_;
};

}  // namespace aps
