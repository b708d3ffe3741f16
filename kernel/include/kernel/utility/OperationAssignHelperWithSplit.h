#pragma once

#include <list>
#include <unordered_set>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "libkestrel/time/TimeSlot.h"

namespace aps {

class PostProcessForSchedule;
class PreProcessForSchedule;

// "withSplit": places an operation in pieces. Each pass cuts, for every
// usable main candidate, a piece of at most that candidate's batch size from
// the quantity still to place, ranks the pieces of all candidates together
// (each candidate's list is ranked once and merged, not re-sorted) and
// post-processes the best; passes repeat until nothing is left. A request
// for a piece placed earlier first folds that piece, and the following
// pieces of the same parent last placed on the same resources, back into
// the parent, so the parent is placed anew as a whole.
//
// Passes are bounded: a run of passes refused with a retry that changes
// nothing ends unplaced with a reason instead of spinning, and an accepted
// pass that does not lower the quantity (a chain that commits without making
// the split effective) ends the assignment, since cutting again would only
// place the same quantity twice.
class OperationAssignHelperWithSplit : public IOperationAssignHelper {
 public:
  // Consecutive passes refused with a retry after which the operation is
  // given up.
  static constexpr unsigned kMaxRetries = 10;

  // "doNothing" before, a single "makeEffective" step after.
  OperationAssignHelperWithSplit();
  OperationAssignHelperWithSplit(boost::shared_ptr<PreProcessForSchedule> pre,
                                 boost::shared_ptr<PostProcessForSchedule> post);
  explicit OperationAssignHelperWithSplit(boost::shared_ptr<PostProcessForSchedule> post);
  // With a bare post-process step, which refuses every placement.
  explicit OperationAssignHelperWithSplit(boost::shared_ptr<PreProcessForSchedule> pre);

  using IOperationAssignHelper::init;

  IOperationAssignHelper* clone() const override;
  bool assign(const Parameter& parameter) const override;
  // As the kind without split, with [{"makeEffective":{}}] as the default
  // chain, so a committed piece is made effective.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // The base init, then the post-process steps once more.
  void init(ApsContext* context) override;
  bool isSplitHelper() const override { return true; }

  // The operation to place: the request's, or for a split piece its parent
  // after folding the piece (and its followers) back.
  Operation* getAvailableOperatin(const Parameter& parameter) const;
  // Folds back the following pieces of `piece`'s parent from `remaining`
  // that were last placed on the same resources, removing them from it.
  void mergeNextOperation(Operation* piece, std::list<Operation*>& remaining) const;
  // One pass: a piece per usable main candidate, the best post-processed.
  kernel::ProcessStatus assignSubOperation(Operation* operation,
                                           const std::list<boost::shared_ptr<CandidateResource>>& mains,
                                           Parameter& working, const AssignedResources* assigned,
                                           const std::unordered_set<utility::TimeSlot::Tag>& tags,
                                           const boost::shared_ptr<IOperation::LastScheduleInfo>& last,
                                           Json::Value* failedReasons) const;
};

}  // namespace aps
