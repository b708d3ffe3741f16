#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class DefaultOperationSelectStrategy;
class IOperationAssignHelper;
class IScheduleComparator;
class Operation;
class OperationSchedule;
class Resource;
class ResourceCompareStrategy;
class ScheduleComparator;
class SchedulingParameter;
template <class Strategy, class Interface>
class CompareWithWeight;
}  // namespace aps

namespace algorithm {

class OperationContinueRule;
class ResourceContinueRule;

// "resourceLedSchedulingSolver": fills one resource at a time. Where the
// list solver finds a resource for each operation, this one takes the first
// served resource and builds runs on it: a head operation in the header
// order, then at each step the candidate that continues the previous one
// best (continue values), placed tentatively with its unplaced neighbours
// when so configured; the candidates' placements are compared and the best
// is committed. A run ends at a resource limit, a gap of more than one
// minute, or when nothing more can be placed; the last operation of a run is
// cut or filled to the resource's continuous-production cycle. A resource
// is served until it has nothing left or a run on it places nothing, so the
// resources are served in the context's order: the resource comparator
// never vetoes, and only a veto would let a later resource go first.
//
// Every operation that is not itself a split part is pooled as one
// effective part holding its whole quantity; parts left unplaced are given
// back to their parents at the end. Cycle filling raises quantities (the
// plan may deliver more than demanded) and replaces the cleanup rule of the
// operation's entry for the resource; both stay. A cycle adjustment whose
// re-placement fails puts back what it changed, so the operation stays
// placed as it was.
//
// Unknown "schedulingStrategy" names are logged at ERROR and ignored; other
// configuration errors are the binding library's and end the run. An
// operation that cannot be placed is data: it stays unplaced, with the
// reasons the assign helper recorded, and the backlog work downstream of it
// in its routings is taken off the plan with "PREVIOUS_OR_NEXT_UN_SCHEDULED"
// (a later resource's run may have left a predecessor unplaced after an
// earlier run placed its successor). Single-threaded.
//
// Cost (benchmarks/ResourceLedSolverBenchmark.cpp), for c candidates of the
// served resource and a pool of P operations: the candidates are drawn from
// the pool once per resource, O(P); a run works on the solver's pending ids
// in place and hands back what it placed, O(r log P) for r placed; each
// step of a run places every remaining candidate tentatively, O(c)
// placements, because the step's best is the best of the placements
// themselves and every attempt leaves its failure reasons on the operation;
// a resource therefore costs O(c^2) placements. A trial that places no
// neighbour is searched only: it is neither committed to the plans nor
// taken off them again, unless the commit changes what the undo does not
// restore; whether a candidate is pending is a pointer look-up, O(1) on
// average, its id asked of the id set once per run. The continuation picks
// of a step are ordered once at its start, each extractor asked once per
// candidate, O(c log c) (a header sort re-sorts the list before each pick,
// and then each pick is its own walk, O(c)).
class ResourceLedSchedulingSolver : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  enum SchedulingStrategy { schedulingWithPrev = 0, schedulingWithNext = 1 };

  typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;
  typedef boost::shared_ptr<aps::OperationSchedule> SchedulePtr;

  // One run's work: the resource and the operations that may run on it.
  struct ResourceLedParam {
    boost::shared_ptr<aps::Resource> resource;
    std::list<aps::Operation*> operations;
  };

  // The placements that belong to one chosen operation: its own (best), the
  // predecessors placed before it and the successors (or, after a cycle
  // cut, the split-off part) placed after it. Committing and undoing are
  // idempotent per schedule, so a record can be undone after a partial
  // commit without touching a plan twice.
  struct MostSuitableSchedules {
    SchedulePtr best;
    std::vector<SchedulePtr> prevSchedules;
    std::vector<SchedulePtr> nextSchedules;

    void rollback();
    void rollbackFromCurrent();
    void select();
    std::vector<SchedulePtr> getAllSchedules() const;
  };

  ResourceLedSchedulingSolver();
  ~ResourceLedSchedulingSolver() override;

  void setBind(objweave::Binder* binder, bool decoding);
  // Plans forwards only: a context whose direction is "Reverse" is refused
  // before anything changes.
  void processSpec(aps::ApsContext* context) override;

  std::list<aps::Operation*> getOperations(const std::list<aps::Operation*>& pool, aps::Resource* resource) const;
  void retriveOperations(aps::ApsContext* context) const;
  std::map<std::string, boost::shared_ptr<aps::Resource>> getResource(aps::ApsContext* context) const;
  std::vector<ResourceLedParam> genResourceLedParam(aps::ApsContext* context) const;

  // One run; the operations it placed.
  std::set<aps::Operation*> scheduling(ResourceLedParam param, const aps::ApsContext* context,
                                       std::set<std::string> pendingIds) const;
  MostSuitableSchedules selectMostSuitableOperation(aps::Operation* previous, ResourceLedParam& param,
                                                    const aps::ApsContext* context,
                                                    const std::set<std::string>& pendingIds, bool isContinue) const;
  aps::Operation* getHead(std::list<aps::Operation*>& candidates, aps::Operation* previous) const;
  aps::Operation* getContinue(std::list<aps::Operation*>& candidates, aps::Operation* previous) const;
  // The candidates in the order in which repeated `getContinue` calls on
  // the list would take them, ending where `getContinue` would answer null.
  std::list<aps::Operation*> continueOrder(const std::list<aps::Operation*>& candidates,
                                           aps::Operation* previous) const;
  bool canContinue(const std::list<aps::Operation*>& run, const aps::Resource* resource) const;
  // The trial of one candidate with the neighbours it brings; its caller
  // rolls it back before anything else is placed.
  MostSuitableSchedules genMostSuitableSchedules(aps::Operation* operation, boost::shared_ptr<aps::Resource>& resource,
                                                 const boost::shared_ptr<aps::SchedulingParameter>& parameter,
                                                 const std::set<std::string>& pendingIds) const;
  bool schedulingPrev(aps::Operation* operation, std::vector<SchedulePtr>& placed,
                      const std::set<std::string>& pendingIds,
                      const boost::shared_ptr<aps::SchedulingParameter>& parameter) const;
  bool schedulingNext(aps::Operation* operation, std::vector<SchedulePtr>& placed,
                      const std::set<std::string>& pendingIds,
                      const boost::shared_ptr<aps::SchedulingParameter>& parameter) const;
  boost::shared_ptr<aps::IOperationAssignHelper> genHelper(boost::shared_ptr<aps::SchedulingParameter> parameter) const;
  // Cuts or fills the run's last operation to the resource's cycle.
  bool adjustLastOperationIfNeed(std::list<aps::Operation*>& run, MostSuitableSchedules& record,
                                 aps::Resource* resource,
                                 const boost::shared_ptr<aps::SchedulingParameter>& parameter,
                                 const std::set<std::string>& pendingIds) const;

  bool has(SchedulingStrategy strategy) const { return schedulingStrategies.count(strategy) != 0; }

  std::string resourceGroup;
  boost::shared_ptr<std::set<std::string>> resourceIds;
  std::set<SchedulingStrategy> schedulingStrategies;
  boost::shared_ptr<OperationContinueRule> operationContinueRule;
  std::vector<boost::shared_ptr<ResourceContinueRule>> resourceContinueRules;
  boost::shared_ptr<WeightedComparator> resourceSelectionStrategy;
  boost::shared_ptr<WeightedComparator> resourceSelectionStrategyForHeader;
  boost::shared_ptr<WeightedComparator> resourceSelectionsForContinueOperation;
  // Only its comparator list and their walk are used: the header order.
  boost::shared_ptr<aps::DefaultOperationSelectStrategy> operationSortStrategyForHeader;
  boost::shared_ptr<aps::ScheduleComparator> bestScheduleComparatorForHeader;

 private:
  // One run as `scheduling`, on the caller's pending ids instead of a copy;
  // the ids it erases are appended to `erased` when given.
  std::set<aps::Operation*> runOn(ResourceLedParam param, const aps::ApsContext* context,
                                  std::set<std::string>& pendingIds, std::vector<std::string>* erased) const;

  // The placement of `operation` alone on `resource` (any candidate when
  // null) within the parameter's horizon, not committed; null when nothing
  // fits, the operation keeping why.
  SchedulePtr searchOn(aps::Operation* operation, aps::Resource* resource,
                       const boost::shared_ptr<aps::SchedulingParameter>& parameter) const;
  // Places `operation` alone on `resource` within the parameter's horizon;
  // committed, or null.
  SchedulePtr placeOn(aps::Operation* operation, aps::Resource* resource,
                      const boost::shared_ptr<aps::SchedulingParameter>& parameter) const;
  // A trial that its caller undoes at once with nothing placed in between:
  // the placement `placeOn` would find, left uncommitted with the operation
  // as the undo would leave it, so the trial skips the commit and the undo
  // on the plans. Committed as by `placeOn` where the undo would not restore
  // all the commit changes. Null when nothing fits, the reasons kept.
  SchedulePtr tryOn(aps::Operation* operation, aps::Resource* resource,
                    const boost::shared_ptr<aps::SchedulingParameter>& parameter) const;

  // The helper of the running processSpec: made once, since making one
  // decodes its post-process chain and the helper keeps no state between
  // placements. Null outside a run; a placement then makes its own.
  mutable boost::shared_ptr<aps::IOperationAssignHelper> runHelper_;

  // The running run's answers to whether an operation's id is pending, so
  // that a step asks the id set once per operation and run. Null outside a
  // run.
  struct PendingAnswers;
  mutable PendingAnswers* pendingAnswers_ = nullptr;

  bool pending(const aps::Operation* operation, const std::set<std::string>& pendingIds) const;
};

}  // namespace algorithm
