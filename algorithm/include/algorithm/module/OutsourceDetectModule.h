#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class IScheduleComparator;
class OperationAssignHelperWithSplit;
class ResourceCompareStrategy;
template <class Strategy, class Interface>
class CompareWithWeight;
}  // namespace aps

namespace algorithm {

class FrozenWork;

// "outsourceDetectModule": after a solve, moves late work towards the
// resources tagged for outsourcing. A plan unit's last operation is a
// candidate when one of its split pieces ends at or after its work order's
// due date and one of its candidate resources carries "tag". For each
// candidate a depth-first search re-places a chain of operations that ends
// in it: the chain is taken down and placed again from its earliest
// operation forwards, each operation whole with splitting, with the
// resource order "sortStrategyForResource" (by default the earliest
// available resource, outsourcing resources included); while the last
// operation is still late the chain grows through its routing
// predecessors, and a predecessor that did not help is followed by the
// last one with a later latest end. Each re-placement pass draws a
// progress bar of one step per chain element (`ProgressDisplay`).
//
// It plans on a clone of the context with its own resource order, so the
// context's scheduling parameter keeps its comparator; the clone shares the
// plans, so the re-placements are the context's. Every chain tried is
// placed anew whether or not it helped. Every placement waits for the
// predecessor work its share pairs with: the rest of an operation takes
// the last units of each backlog routing predecessor (pieces take an
// operation's units in split order), so while some of those units have no
// piece on the plan the rest is not placed; it stays off the plan with
// "PREVIOUS_OR_NEXT_UN_SCHEDULED", as a forward solve leaves it, instead of
// starting at the horizon ahead of work that has not begun. The placed
// shares it pairs with bound it through the kernel's routing windows. A
// re-placement that places less of a chain operation than the plan it
// replaced (a step left without room before a successor already placed
// elsewhere) does not stand: the chain's plan is put back, with one WARN,
// and the chain counts as still late. Frozen pieces (on a resource's fixed
// timeline) stay where they are. Times compare by their tick counts, so a
// time that is not a date-time is later than every real time.
//
// Cost: a pass keeps, judges and restores only its chain's operations and
// their pieces, so a run grows with the chains it tries and their
// placements, not with the whole plan once per chain
// (BM_OutsourceGeneratedPlant).
class OutsourceDetectModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> ResourceComparator;
  typedef std::vector<aps::Operation*> Chain;

  OutsourceDetectModule();
  ~OutsourceDetectModule() override;

  // "tag" (default "outsource"); "sortStrategyForResource" ({"strategies":
  // [...]} of resource compare strategies), read when decoding only.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // Installs the resource order in `parameter` and copies it into the
  // module's own parameter and assign helper.
  void resetSchedulingParameter(aps::SchedulingParameter& parameter);
  // The late last operations of the plan units that may go outside, in
  // work-order and plan-unit order.
  std::vector<aps::Operation*> getReassignOperationsNew(const aps::ApsContext& context) const;
  // A split piece, in split order, ends at or after its work order's due
  // date; a piece without a placement ends the test with false, and a piece
  // without a work order is not late.
  static bool isLate(const aps::Operation* operation);
  bool hasOutsource(aps::Operation* operation) const;
  // Pushes `operation` on the chain, re-places the chain and, while the
  // chain's first operation stays late, searches its predecessors; leaves
  // the chain and the count as it found them and answers the count.
  int depthProcess(aps::Operation* operation, Chain& chain, int& depth);
  // Re-places the chain from its earliest operation on; -1 when the first
  // operation is still late or the plan was put back, 0 otherwise.
  int scheduleOperations(const Chain& chain);

  std::string tag = "outsource";
  boost::shared_ptr<ResourceComparator> sortStrategyForResource;

 private:
  aps::Operation* selectNext(std::list<aps::Operation*>& work,
                             const std::unordered_set<aps::Operation*>& pending) const;
  void place(aps::Operation* operation) const;
  // Whether the rest of `operation` pairs with units of a backlog routing
  // predecessor that no piece places.
  bool waitsForUnplacedBacklog(const aps::Operation& operation) const;
  // The chain's backlog operations, each once, in backlog order.
  std::vector<aps::Operation*> backlogOf(const Chain& chain) const;

  boost::shared_ptr<aps::OperationAssignHelperWithSplit> assignHelper_;
  aps::SchedulingParameter schedulingParameter_;
  // The frozen work of the run; null outside a run.
  std::unique_ptr<FrozenWork> frozen_;
  // The backlog of the run with each operation's place in it; empty
  // outside a run.
  std::unordered_map<const aps::Operation*, std::size_t> backlog_;
};

}  // namespace algorithm
