#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/TheWayToGetTimeBlockEnum.h"
#include "libkestrel/time/TimeSlot.h"
#include "objweave/ForeignKeyTraits.h"

namespace Json {
class Value;
}

namespace libkestrel {
struct StringIndent;
}

namespace kernel {
class ICounter;
}

namespace aps {

class CandidateResources;
class CustomerOrder;
class JsonSink;
class OperationAssignStrategy;
class OperationSchedule;
class Resource;
class Solution;

// The run-time face of an operation, the one planning works with: routing
// links, the current placement, failure reasons, time bounds, splitting into
// children and folding them back, copies for what-if passes, status,
// capacity counters and the result record. It adds no data; the run-time
// operation and its kinds implement it. Operations are always owned by shared
// pointers, so any of them can hand out a shared pointer to itself. The order
// of the virtual operations is part of the contract with its implementations.
class Operation : public IOperation, public boost::enable_shared_from_this<Operation> {
 public:
  // Planning status; the words are those of the input and result files.
  struct StatusEnum {
    enum Type { locked = 0, planned = 1, unplanned = 2, feedback = 3, timeToPlan = 4, complete = 5, processing = 6 };
    static const char* enum_str_info[];
    static constexpr int enum_str_info_len = 7;
  };

  // An operation of the input (the root of its split children), or a child
  // split off from one.
  enum Type { ORIGINAL_OPERATION = 0, SUB_OPERATION = 1 };

  ~Operation() override;

  virtual void setQuantity(double quantity) = 0;
  virtual void setPrev4Routing(Operation* prev) = 0;
  virtual void setPrev4Routings(const boost::shared_ptr<std::vector<Operation*>>& prevs) = 0;
  virtual const boost::shared_ptr<std::vector<Operation*>>& getPrev4Routing() const = 0;
  virtual void setNext4Routing(Operation* next) = 0;
  virtual void setNext4Routings(const boost::shared_ptr<std::vector<Operation*>>& nexts) = 0;
  virtual const boost::shared_ptr<std::vector<Operation*>>& getNext4Routing() const = 0;
  virtual const boost::shared_ptr<OperationSchedule>& getSchedule() const = 0;
  virtual bool isAllAssigned() const = 0;
  virtual void setSchedule(boost::shared_ptr<OperationSchedule> schedule) = 0;
  virtual void clearFailedReason() = 0;
  virtual Json::Value getFailedReason() const = 0;
  virtual void setFailedReason(const Json::Value& reasons) = 0;
  virtual void appendFailedReason(const Json::Value& reason) = 0;
  // Adds each reason of the list `more`, in order, unless an equal one is
  // held already (appendFailedReasonsOnce on the held reasons). Held reasons
  // that are not a list: std::invalid_argument, nothing changed.
  virtual void appendFailedReasons(const Json::Value& more);
  virtual bool getPreOrNextUnScheduled() const = 0;
  virtual void setPreOrNextUnScheduled(bool unscheduled) = 0;
  virtual std::vector<boost::shared_ptr<CandidateResource>> getCandidateResources(const Resource* resource) const = 0;
  virtual std::vector<boost::shared_ptr<CandidateResource>> getCandidateResources(
      std::set<std::string> resourceIds) const = 0;
  virtual boost::posix_time::ptime getEarliestStart() const = 0;
  virtual void setEarliestStart(const boost::posix_time::ptime& time) = 0;
  virtual boost::posix_time::ptime getLatestEnd() const = 0;
  virtual void setLatestEnd(const boost::posix_time::ptime& time) = 0;
  virtual const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const = 0;
  virtual void setLastScheduledInfo(const boost::shared_ptr<IOperation::LastScheduleInfo>& info) = 0;
  virtual const boost::shared_ptr<OperationSchedule>& getOrignalSchedule() const = 0;
  virtual void setOrignalSchedule(boost::shared_ptr<OperationSchedule> schedule) = 0;
  virtual TheWayToGetTimeBlockEnum::Type getTheWayToGetTimeBlock() const = 0;
  virtual int getUnitBatchSize(ScheduleTypeEnum::Type type, const Resource* resource,
                               boost::shared_ptr<OperationSchedule> schedule) const = 0;
  virtual void updateTimeBound(const boost::posix_time::ptime& earliestStart,
                               const boost::posix_time::ptime& latestEnd) = 0;
  virtual void updateEarliestStart(const boost::posix_time::ptime& time) = 0;
  virtual void updateLatestEnd(const boost::posix_time::ptime& time) = 0;
  virtual Json::Value dump(bool flag, const Operation* parent) const = 0;
  virtual void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const = 0;
  virtual bool hasTag(const std::string& tag) const = 0;
  virtual void addTag(const std::string& tag) = 0;
  virtual unsigned long getIndex() const = 0;
  virtual void setIndex(unsigned long index) = 0;
  virtual unsigned long getAssignedIndex() const = 0;
  virtual void setAssignedIndex(unsigned long index) = 0;
  virtual void assign(OperationSchedule* schedule) = 0;
  virtual boost::shared_ptr<Operation> split(double quantity) = 0;
  virtual boost::shared_ptr<Operation> splitWithEffective(double quantity) = 0;
  virtual bool updateSplit(const boost::shared_ptr<Operation>& child) = 0;
  virtual void addSplitOperation(const boost::shared_ptr<Operation>& child, bool flag) = 0;
  virtual double getLeftQuantity() const = 0;
  virtual void retrieveOperation(Operation* child, bool flag) = 0;
  virtual void retrieve(bool flag) = 0;
  virtual void makeTheSplitEffective(bool flag) = 0;
  virtual const std::vector<boost::shared_ptr<Operation>>& getSplittedOperations() const = 0;
  virtual const std::vector<boost::shared_ptr<Operation>>& getCancelledOperations() const = 0;
  virtual void addCancelledOperation(boost::shared_ptr<Operation> operation) = 0;
  virtual const boost::shared_ptr<std::string>& getParentOperation() const = 0;
  virtual boost::shared_ptr<Operation> getParentOperationPtr() const = 0;
  virtual Type getType() const = 0;
  virtual void setSplittedOperations(const std::vector<boost::shared_ptr<Operation>>& children, bool flag) = 0;
  virtual bool canSplit() const = 0;
  virtual boost::shared_ptr<Operation> clone(const std::map<std::string, boost::shared_ptr<Solution>>& solutions,
                                             bool flag) const = 0;
  virtual void setPlanUnit(boost::shared_ptr<PlanUnit> planUnit) = 0;
  virtual bool isOriginalOperation() const = 0;
  virtual boost::shared_ptr<CustomerOrder> getTopCustomerOrder() const = 0;
  virtual boost::shared_ptr<WorkOrder> getTopWorkOrder() const = 0;
  virtual void bindPrevRelation(Operation* prev, const boost::shared_ptr<std::vector<Operation*>>& prevs,
                                double quantity, bool flag1, bool flag2) const = 0;
  virtual void bindNextRelation(Operation* next, const boost::shared_ptr<std::vector<Operation*>>& nexts,
                                double quantity, bool flag1, bool flag2) const = 0;
  virtual void updateCandidateResources(const std::vector<boost::shared_ptr<CandidateResource>>& candidates) = 0;
  virtual std::vector<boost::shared_ptr<CandidateResource>>& getCandidateResource() = 0;
  virtual void setCandidateResource(const std::vector<boost::shared_ptr<CandidateResource>>& candidates) = 0;
  virtual StatusEnum::Type getStatus() const = 0;
  virtual void setStatus(StatusEnum::Type status) = 0;
  virtual bool getOutputStatus() const = 0;
  virtual void setOutputStatus(bool output) = 0;
  virtual void addCustomerOrder(const boost::shared_ptr<CustomerOrder>& order) = 0;
  virtual std::vector<boost::shared_ptr<CustomerOrder>> getCustomerOrders() const = 0;
  virtual boost::posix_time::ptime getEarlistDueDate() const = 0;
  virtual std::unordered_set<utility::TimeSlot::Tag> getBreakLimitTags() const = 0;
  virtual void setBreakLimitTags(const std::unordered_set<utility::TimeSlot::Tag>& tags) = 0;
  virtual void setExtraEarlistStart(const boost::shared_ptr<boost::posix_time::ptime>& time) = 0;
  virtual bool isPrevAssigned(const std::set<const Operation*>& ignored) const = 0;
  virtual bool needSchedule() const = 0;
  virtual void clearSplittedOperations() = 0;
  virtual const std::vector<boost::shared_ptr<kernel::ICounter>>& getCounters() const = 0;
  virtual void setCounters(const std::vector<boost::shared_ptr<kernel::ICounter>>& counters) = 0;
  virtual const bool& getRoundEarliestBegin() const = 0;
  virtual Operation* splitSubOperation(double quantity) = 0;
  virtual boost::shared_ptr<kernel::ICounter> getFirstIllegalCounter(const boost::posix_time::ptime& begin,
                                                                     const boost::posix_time::ptime& end) const = 0;
  virtual void increaseCounter(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) = 0;
  virtual void decreaseCounter(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) = 0;
  virtual void updateBreakLimitTags() = 0;
  virtual double getSplittedQuantity() const = 0;
  virtual std::pair<boost::posix_time::ptime, boost::posix_time::ptime> getNextEarliest(
      const Operation* next, CandidateResources* candidates) const = 0;
  virtual boost::posix_time::time_duration getGap(const Operation* next, CandidateResources* candidates,
                                                  bool flag) const = 0;
  virtual std::pair<boost::posix_time::ptime, boost::posix_time::ptime> getPrevLatest(
      const Operation* prev, CandidateResources* candidates) const = 0;
  virtual boost::shared_ptr<OperationAssignStrategy> getAssignStrategy() const = 0;
  virtual void setAssignStrategy(boost::shared_ptr<OperationAssignStrategy> strategy) = 0;

  // The member operations, in their order, of an operation that stands for
  // several operations placed together; empty for every other operation (a
  // group is never empty). Kernel code that must look inside such a group
  // (fulfilment links, result dumps) asks this instead of knowing the group
  // classes, which live in the algorithm library and override it.
  virtual std::vector<boost::shared_ptr<Operation>> getGroupMembers() const;

  // A group member with the candidate resources the group chose for it;
  // resource selection reads a member's own record (priority, durations)
  // rather than the group's union of candidates.
  struct GroupMember {
    boost::shared_ptr<Operation> operation;
    boost::shared_ptr<CandidateResources> candidateResources;
  };
  // The members as getGroupMembers lists them, each with its candidates. A
  // group that does not override this lists its members without candidates.
  virtual std::vector<GroupMember> getGroupMembersWithCandidates() const;

  // What a caller sets over an operation's own values in its result
  // record: a child's parent, a combination piece's index and share.
  struct RecordOverrides {
    const std::string* parentId = nullptr;
    const unsigned long* index = nullptr;
    const double* quantity = nullptr;
  };
  // The operation's own result record, as the first record of `dump` has
  // it with `overrides` set over it, written into `out` as one object. The
  // result file is written through this and `writeRecords`; an operation
  // that only overrides `dump` is written as its `dump` says.
  virtual void writeOwnRecord(JsonSink& out, bool withSchedules, const Operation* caller,
                              const RecordOverrides& overrides) const;
  // Every record `dump` gives, each written into `out` (an open array).
  virtual void writeRecords(JsonSink& out, bool withSchedules, const Operation* caller) const;

  // The failure reason of one candidate combination: the code with the
  // resource codes of the main candidate (when given) and of each tool.
  static Json::Value getFailedReasons(std::string type, boost::shared_ptr<CandidateResource> main,
                                      std::vector<boost::shared_ptr<CandidateResource>> tools);
};

}  // namespace aps

// Moves and other records name their operations by the operation's id.
template <>
struct objweave::ForeignKeyTraits<aps::Operation> {
  static std::string keyOf(const aps::Operation& operation) { return operation.getId(); }
};
