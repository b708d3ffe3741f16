/*
 * Scores a grouped candidate by particular members, found by the ending of their parent's id. One
 * rule takes the priority from such a member's record, the other compares the process durations of
 * two of them. Both go through leadMember, which skips members without an operation or parent.
 */
#include "algorithm/strategy/resource/ResourceCompareByGroupMembers.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <string>
#include <vector>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter text, and
  // compare would throw on that position.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The last member whose parent's id ends in `suffix`, with its candidate
// record (null when the group chose it none).
struct Lead {
  const aps::Operation* operation = nullptr;
  const aps::CandidateResourceImpl* record = nullptr;
};

// The lead holds plain pointers, so the member list has to stay alive while it is used; both
// callers keep it as a local.
Lead leadMember(const std::vector<aps::Operation::GroupMember>& members, const std::string& suffix) {
  Lead lead;
  for (const aps::Operation::GroupMember& member : members) {
    if (!member.operation) continue;
    const boost::shared_ptr<aps::Operation> parent = member.operation->getParentOperationPtr();
    if (parent && endsWith(parent->getId(), suffix)) {
      lead = {member.operation.get(), mainRecordOf(member.candidateResources.get())};
    }
  }
  return lead;
}

}  // namespace

double ResourceCompareByPriority::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::CandidateResourceImpl* record = mainRecordOf(candidate);
  int priority = record ? record->priority : 0;
  if (const aps::Operation* operation = candidate.getOperation()) {
    const std::vector<aps::Operation::GroupMember> members = operation->getGroupMembersWithCandidates();
    if (!members.empty()) {
      Lead lead = leadMember(members, "#GH");
      // The second suffix is tried only when no member matches the first. A first match without a
      // record still blocks it, and the candidate's own priority then stands.
      if (!lead.operation) lead = leadMember(members, "#MB");
      if (lead.record) priority = lead.record->priority;
    }
  }
  return static_cast<double>(priority);
}

double ResourceCompareByGroupGapDur::getCompareValue(const CompareParameter& parameter) const {
  const aps::Operation* operation = parameter.schedule->getOperation();
  if (!operation) return 0.0;
  const std::vector<aps::Operation::GroupMember> members = operation->getGroupMembersWithCandidates();
  const Lead gh = leadMember(members, "#GH");
  const Lead mb = leadMember(members, "#MB");
  if (!gh.record || !mb.record) return 0.0;
  const boost::posix_time::time_duration g = gh.record->processDuration.calDur(gh.operation->getQuantity());
  const boost::posix_time::time_duration m = mb.record->processDuration.calDur(mb.operation->getQuantity());
  const double excess = wholeSeconds(m - g);
  // Only a surplus of m over g costs anything: 900 against 600 seconds gives -300, while 500
  // against 600 gives 0.
  return excess > 0 ? -excess : 0.0;
}

}  // namespace algorithm
