#pragma once

#include <list>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/obj/CombinedOperation.h"
#include "kernel/obj/OperationWrapper.h"

namespace algorithm {

// Operations on a linked line (resources sharing a connection id) run
// start-to-start and end-to-end, so they are placed as one: this group
// stands for a chain of member pieces, one per operation of the chain, and
// is placed like any split child on the union of the members' candidates.
// The placement it gets is handed to every member, each on its own chosen
// resources, so plans and results keep speaking of the real operations.
//
// The chain is ordered by routing: the head has no predecessor among the
// members. Static questions are answered by a copy of the head member that
// stands in the routing for the whole chain (its predecessors are the
// head's, its successors the tail's). A resource that several members list
// gets one candidate that counts one more unit batch per extra member; the
// group works on its own copy of that candidate's record, so members'
// durations never change by being grouped.
class OperationGroupV2 : public aps::OperationWrapper, public CombinedOperation {
 public:
  struct OperationWithCandidateResources {
    boost::shared_ptr<aps::Operation> operation;
    boost::shared_ptr<aps::CandidateResources> candidateResources;
  };
  typedef std::pair<boost::posix_time::ptime, boost::posix_time::ptime> TimePair;

  explicit OperationGroupV2(const std::list<OperationWithCandidateResources>& members);
  ~OperationGroupV2() override;

  void init();
  void generatorCandidateResources();
  void refresh() override;
  // Each member gets a fresh empty schedule on its own candidates.
  void initSchedule();
  std::size_t getGroupCount() const { return current_operations_.size(); }
  const std::list<OperationWithCandidateResources>& getMembers() const { return current_operations_; }
  const boost::shared_ptr<aps::CandidateResources>& getGroupCandidateResources() const { return candidates_of_group_; }

  // CombinedOperation
  boost::shared_ptr<aps::CandidateResources> getCandidateResources(const aps::Operation* parent) const override;
  using aps::OperationWrapper::getCandidateResources;

  // The latest release of the members: they all begin when the group does.
  boost::posix_time::ptime getOriginalEarliestStart() const override;
  boost::shared_ptr<boost::posix_time::time_duration> getProcessDur() const override;
  void assign(aps::OperationSchedule* schedule) override;
  void setSchedule(boost::shared_ptr<aps::OperationSchedule> schedule) override;
  void retrieve(bool unlink) override;
  void makeTheSplitEffective(bool relink) override;
  TimePair getNextEarliest(const aps::Operation* next, aps::CandidateResources* nextCandidates) const override;
  boost::posix_time::time_duration getGap(const aps::Operation* next, aps::CandidateResources* nextCandidates,
                                          bool transportOnly) const override;
  TimePair getPrevLatest(const aps::Operation* prev, aps::CandidateResources* candidates) const override;
  Json::Value dump(bool withSchedules, const aps::Operation* parent) const override;
  // Written as `dump` says: a group's record is its own, not a run-time
  // operation's.
  void writeOwnRecord(aps::JsonSink& out, bool withSchedules, const aps::Operation* parent,
                      const RecordOverrides& overrides) const override {
    aps::Operation::writeOwnRecord(out, withSchedules, parent, overrides);
  }
  void writeRecords(aps::JsonSink& out, bool withSchedules, const aps::Operation* parent) const override {
    aps::Operation::writeRecords(out, withSchedules, parent);
  }

  std::vector<boost::shared_ptr<aps::Operation>> getGroupMembers() const override;
  std::vector<GroupMember> getGroupMembersWithCandidates() const override;

  // One step of the gap fold: the running gap `r` after a member's `g`.
  static boost::posix_time::time_duration foldGap(const boost::posix_time::time_duration& r,
                                                  const boost::posix_time::time_duration& g);

 private:
  // A copy of the group's schedule on the member's own candidates.
  void handOver(const OperationWithCandidateResources& member) const;

  std::list<OperationWithCandidateResources> current_operations_;
  boost::shared_ptr<boost::posix_time::time_duration> process_dur_;
  boost::shared_ptr<aps::Operation> head_copy_;
  boost::shared_ptr<aps::CandidateResources> candidates_of_group_;
};

}  // namespace algorithm
