#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/function/function_fwd.hpp>
#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace aps {
class ApsContext;
class IEvaluationFunction;
class Operation;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

class AdjustValidator;
class PlanUnitsKept;
class TrialCheckpoint;
namespace adjustment_anchors {
class PlantIndex;
}

// Base of the local search's optimisers: each tries to move a badly scored
// operation to another place in the sequence of its main resource's plan.
// A trial asks the adjustment engine to place the operation directly after
// a neighbour (at the start of the resource without one) and re-plans what
// that disturbs; the trial is kept only when every operation of the
// sequence is still placed and ends by its latest end, every validator
// agrees, the optimiser's own score of the operation rises strictly and the
// search's mean over the plan gains more than "minIncrease" percent. A kept
// trial makes the new placements the operations' checkpoints; a rejected
// one leaves the plan exactly as the trial found it: the plans the sequence
// may touch are kept before the trial (every placement, setup and cleanup,
// the neighbours' changeovers, frozen pieces, tool bookings, counters) and
// put back without asking for free capacity, with the state the engine
// changed for re-planning (frozen tag, status, extra earliest start,
// quantity, failure reasons, last-placement record) as it was.
//
// Settings: "maxSearchCount" (10), "minIncrease" (0.0), "validators" (kinds
// of `AdjustValidatorModules`), then the keys of the optimiser's own scorer
// (`genEvaluationFunction`), read from the same object. Trials, walks and
// `init` run on the search's thread and change the plan without locks;
// `adjustable` is asked from concurrent scoring tasks and must only read.
class OptimizerBase : public objweave::Object {
 public:
  typedef std::vector<boost::shared_ptr<aps::Operation>> Sequence;
  typedef Sequence::iterator Position;
  typedef Sequence::reverse_iterator ReversePosition;

  // An operation located in the sequence of distinct operations of its main
  // resource's plan (plan order, an operation with several pieces listed at
  // its first). Copies share the sequence and walk on their own.
  struct OperationWithContainer {
    boost::shared_ptr<Sequence> operations;
    // At the first operation with the located operation's id; the end when
    // the plan holds none.
    Position position;
    // Its `canSwap` filters `next`.
    const OptimizerBase* owner = nullptr;
    boost::shared_ptr<aps::Operation> operation;

    // One place on, past the positions the owner's `canSwap` refuses; empty
    // (and at the end) once the sequence is used up.
    boost::shared_ptr<aps::Operation> next();
    // One place back; empty at the first position, which it does not leave.
    boost::shared_ptr<aps::Operation> prev();
  };

  // A forward or reverse stretch of a located operation's sequence, which
  // the copy of the location keeps alive; `operation` is the one at `begin`
  // (empty for an empty range).
  template <class It>
  struct IteratorRangeWithContainer {
    OperationWithContainer container;
    It begin;
    It end;
    boost::shared_ptr<aps::Operation> operation;
  };
  typedef IteratorRangeWithContainer<Position> ForwardRange;
  typedef IteratorRangeWithContainer<ReversePosition> ReverseRange;

  OptimizerBase();
  ~OptimizerBase() override;

  // "maxSearchCount", "minIncrease", "validators", then the own scorer's keys.
  void setBind(objweave::Binder* binder, bool decoding);

  // Tries moves of `operation`; `best` is the search's mean score, raised by
  // an accepted trial. The base tries nothing and answers true.
  virtual bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                        double& best) const;
  // True when every validator lets the operation move.
  virtual bool adjustable(const boost::shared_ptr<aps::Operation>& operation) const;
  // Prepares the validators for a run, in list order, indexes the plant's
  // operations by id for the trials' anchors (O(n) once per run) and keeps
  // the plan units and their table for the trials' list solver (O(u log u)
  // once per run).
  virtual void init(const aps::ApsContext* context);
  // The own scorer, bound from the optimiser's settings; never null.
  virtual boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const = 0;
  // Whether `candidate` may stand as a neighbour of `operation`; the base
  // accepts every one.
  virtual bool canSwap(const boost::shared_ptr<aps::Operation>& candidate,
                       const boost::shared_ptr<aps::Operation>& operation,
                       const boost::shared_ptr<aps::Operation>& reference) const;
  // From the operation to the end of its sequence.
  virtual ForwardRange getIteratorRange(const OperationWithContainer& located) const;
  // Empty in the base.
  virtual ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const;
  // The first position of the range whose operation passes `canSwap` with
  // the range's first operation as reference; the range's end when none.
  virtual Position getNextOperation(const ForwardRange& range, const boost::shared_ptr<aps::Operation>& operation) const;
  virtual ReversePosition getPrevOperation(const ReverseRange& range,
                                           const boost::shared_ptr<aps::Operation>& operation) const;

  // Locates a placed operation (schedule, main candidate and plan required).
  OperationWithContainer getOperationInfo(const aps::Operation* operation) const;
  // The routing predecessor whose placement ends last, the first listed of
  // equal ends; null without a placed predecessor.
  const aps::Operation* getPrevOperation(const aps::Operation* operation) const;

  // One trial: `operation` after `neighbour` (at the start of its resource
  // when empty) on its main resource. `operations` is the located sequence
  // (numberSequence), every one with a checkpoint; `best` is the search's
  // mean by `evaluation`. True when the trial is kept.
  // Cost: the anchors' ids looked up in the index `init` made of the
  // context (O(1); without one, a walk over the plant's n operations), the
  // list solver's set-up (O(1) with the plan units `init` kept; without
  // them O(u log u) over the plant's u plan units), re-planning the run of
  // m operations from the earlier anchor to the end of the resource, and
  // keeping the plans it may touch before it: O(t) for the t schedules on
  // the plans of the sequence's candidates and of the placements on them,
  // the same again when the trial is rejected and they are put back.
  bool adjust(boost::shared_ptr<aps::Operation> operation, boost::shared_ptr<aps::Operation> neighbour,
              aps::ApsContext* context, std::vector<aps::Operation*> operations, double& best,
              aps::IEvaluationFunction* evaluation) const;

  // Walks back from the operation: a trial with its present predecessor,
  // then one place earlier each time, then one without neighbour once past
  // the first; at most "maxSearchCount" + 1 trials. False at once for the
  // first operation.
  bool optimizerPrev(OperationWithContainer located, aps::ApsContext* context, double& best,
                     aps::IEvaluationFunction* evaluation) const;
  // Walks forward: a trial after each later operation `next` reaches, at
  // most "maxSearchCount" trials, none for the last operation.
  bool optimizerNext(OperationWithContainer located, aps::ApsContext* context, double& best,
                     aps::IEvaluationFunction* evaluation) const;
  // Locates the operation, walks back, and forward when nothing was kept.
  bool optimizerPrevThenNext(aps::Operation* operation, aps::ApsContext* context, double& best,
                             aps::IEvaluationFunction* evaluation) const;

  // (1 - after / before) x 100: the gain, in percent, of a score whose
  // magnitude is a penalty or a cost. Shrinking magnitude is a gain for
  // either sign; not a number whenever the quotient is.
  static double relativeGain(double before, double after);
  // The latest end the trials test against: one calendar year after the
  // window's end (a month's last day stays its month's last day), the last
  // representable instant when that year cannot be represented; special
  // values stay as they are.
  static boost::posix_time::ptime trialLimit(const boost::posix_time::ptime& windowEnd);

  // ---- cloned re-planning (OptimizerBaseCloning.cpp) -------------------------
  //
  // A second move engine that leaves the live operations and their plans
  // alone: it re-plans copies of a group of operations on copies of the plans
  // they may use and hands each result that passes the checks to a decision
  // function, growing the group along the main resource's sequence.

  typedef std::list<boost::shared_ptr<aps::Operation>> OperationList;
  // Operations by id: the copies already planned in the candidate being built.
  typedef std::map<std::string, boost::shared_ptr<aps::Operation>> OperationsById;
  // Stretches of sequences still to be re-planned.
  typedef std::list<ForwardRange> TailRanges;
  typedef boost::function<bool(const OperationWithContainer& located, aps::ApsContext* context,
                               const OperationsById& known, const TailRanges& tails)>
      Decision;

  // Planned copies with their ids and a score.
  struct OperationsWithScore {
    OperationList operations;
    OperationsById operationsById;
    double score = 0.0;
  };

  // Copies of the listed operations, in list order, each bound to copies of
  // the plans its and the known operations' candidates stand on, without
  // the listed operations' present placements. Routing links to a listed or
  // known operation lead to the copy or the known one.
  OperationList cloneOperations(const OperationList& operations, const OperationsById& known) const;
  // The listed operations by id, with placed copies of the known operations
  // whose ids they do not hold, every one bound to the plans the listed ones
  // stand on; routing links re-pointed among them. Two listed operations with
  // one id are an error naming it.
  static OperationsById getNewOperations(OperationList& operations, const OperationsById& known);
  // Copies of the operations re-planned by the rule solver on copied plans
  // (with `exchange` the copy at `position` and the last change places
  // first); empty unless more than `position` + 1 operations are given and
  // every copy is placed, ends in time for its successors and passes every
  // validator. The context's backlog is put back however the run ends; its
  // resource ranking ("lastScheduled") and assign strategy (earliest free
  // time) stay installed.
  OperationList generatorSolution(const OperationList& operations, aps::ApsContext* context,
                                  const OperationsById& known, bool exchange, std::int32_t position) const;
  // Grows a group from the located operation along `getIteratorRange`
  // (`getReverseIteratorRange`), re-planning it after each new member, and
  // asks `decide` first with the inputs as given, then with every plan found
  // and the rest of the range as the last tail. True as soon as `decide` is;
  // false when the walk meets a known operation, has made "maxSearchCount"
  // trials or runs out. The backward walk plans without the known copies.
  bool generatorForewardSolution(const OperationWithContainer& located, aps::ApsContext* context,
                                 OperationsById known, TailRanges tails, const Decision& decide) const;
  bool generatorBackwardSolution(const OperationWithContainer& located, aps::ApsContext* context,
                                 OperationsById known, TailRanges tails, const Decision& decide) const;
  // The operations of every tail range, in order, re-planned as one group;
  // empty when there are none or they cannot be planned.
  OperationList processTailOperations(const TailRanges& tails, aps::ApsContext* context,
                                      const OperationsById& known) const;
  // Re-plans copies of the operations with the record's operations as known
  // ones and adds the planned copies to the record. A plan that fails clears
  // the record and gives it the lowest score; an empty list changes nothing.
  bool autoAdjust(const OperationList& operations, aps::ApsContext* context, OperationsWithScore& record) const;

  std::uint64_t getMaxSearchCount() const { return maxSearchCount; }
  double getMinIncrease() const { return minIncrease; }
  const boost::shared_ptr<aps::IEvaluationFunction>& getEvaluationFunction() const { return evaluationFunction; }
  const std::vector<boost::shared_ptr<AdjustValidator>>& getValidators() const { return validators; }

 protected:
  // The located sequence as the list a trial takes, each operation numbered
  // by its position (0, 1, ...) as priority; the numbering stays.
  static std::vector<aps::Operation*> numberSequence(const OperationWithContainer& located);
  // Every operation of the list is placed, on every resource its placement
  // names, and ends by its latest end under `trialLimit` of the window's end.
  static bool endsInTime(const std::vector<aps::Operation*>& operations, const aps::ApsContext* context);
  // Every validator, in order, accepts the operations' placements.
  bool validated(const std::vector<aps::Operation*>& operations) const;
  // Puts back everything `checkpoint` kept before the trial on the sequence
  // `operations` (INFO lines before and after, counting the sequence). It
  // asks no free capacity, so it cannot be refused. Answers false.
  static bool rollback(const std::vector<aps::Operation*>& operations, TrialCheckpoint& checkpoint);
  // The operations' present placements become their checkpoints.
  static void keepPlacements(const std::vector<aps::Operation*>& operations);

  std::uint64_t maxSearchCount = 10;
  double minIncrease = 0.0;
  boost::shared_ptr<aps::IEvaluationFunction> evaluationFunction;
  std::vector<boost::shared_ptr<AdjustValidator>> validators;
  // The plant's operations by id as `init` found them.
  std::shared_ptr<const adjustment_anchors::PlantIndex> anchors;
  // The plant's plan units and their sort table as `init` found them.
  std::shared_ptr<const PlanUnitsKept> planUnits;
};

}  // namespace algorithm
