#pragma once

#include <list>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/OperationWrapper.h"

namespace aps {

class CandidateResources;

// Several operations that a multi-pack machine runs at the same time on one
// set of resources, placed as one run-time operation. The group answers the
// static questions with its first member's record and candidates, takes its
// window as the intersection of the members' windows and its processing
// time from whoever formed the group; once placed, every member gets its own
// copy of the placement, so results and plans keep speaking of the real
// operations. The group keeps no placement of its own.
//
// The member list must not be empty and every member must be a run-time
// operation; members are retrieved and made effective as split children.
class OperationGroup : public OperationWrapper {
 public:
  // A member and the resources it is to be placed on.
  struct OperationWithCandidateResources {
    boost::shared_ptr<Operation> operation;
    boost::shared_ptr<CandidateResources> candidateResources;
  };

  OperationGroup(const std::list<OperationWithCandidateResources>& members,
                 const boost::posix_time::time_duration& processDur);
  ~OperationGroup() override;

  boost::shared_ptr<boost::posix_time::time_duration> getProcessDur() const override;
  // Commits one copy of `groupSchedule` per member: the same setup and
  // cleanup blocks, the process block with one unit per slot, and the
  // pieces' extra information. The group schedule needs all three pieces.
  void assign(OperationSchedule* groupSchedule) override;
  // Retrieves every member from its root, whatever the flag.
  void retrieve(bool unlink) override;
  void makeTheSplitEffective(bool relink) override;

  const std::list<OperationWithCandidateResources>& getMembers() const { return members_; }

 private:
  std::list<OperationWithCandidateResources> members_;
  boost::posix_time::time_duration process_dur_;
};

}  // namespace aps
