#pragma once

#include <cstdint>
#include <list>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsObject.h"
#include "kernel/strategy/PostProcessForSchedule.h"
#include "objweave/Object.h"

namespace Json {
class Value;
}

namespace objweave {
class Binder;
}

namespace aps {

struct AssignedResources;
class CacheForOperationSelection;
class CandidateResource;
class CandidateResources;
class IScheduleComparator;
class Operation;
class OperationAssignStrategy;
class OperationSchedule;
class PreProcessForSchedule;
class PreSplitForMainResourceWrapper;
class SchedulingParameter;

// The one entry through which an operation is placed. It enumerates the
// operation's main-plus-tool combinations, asks the pre-process step what to
// place on each, lets the injected assign strategy find a time for every
// candidate schedule, drops the candidates the comparator vetoes, ranks the
// rest with a stable merge (ties keep the order in which they were made, so
// a run is reproducible) and hands the best to the post-process step, which
// commits, refuses, or refuses with a retry allowed.
//
// Finding no time is data, not an error: each failing candidate appends a
// "TIME_NOT_FOUND" reason to the request's list and the operation stays
// unplaced. The helper keeps no state per operation and takes no lock; the
// steps, the comparator and the strategy it shares may be used by one
// placement at a time. `init` must run before the first placement.
class IOperationAssignHelper : public objweave::Object,
                               public boost::enable_shared_from_this<IOperationAssignHelper>,
                               public ApsObject {
 public:
  typedef boost::shared_ptr<CandidateResource> Candidate;
  typedef std::list<Candidate> Candidates;

  // One assignment request; nothing it points to is owned.
  struct Parameter {
    Parameter(Operation* operation, const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
              const AssignedResources* assignedResources);
    // The window is the scheduling parameter's horizon.
    Parameter(Operation* operation, const SchedulingParameter& scheduling, const AssignedResources* assignedResources);

    Operation* operation;
    // Only its main resource is consulted: combinations on another main
    // resource are never offered.
    const AssignedResources* assignedResources;
    boost::posix_time::ptime beginTime;
    boost::posix_time::ptime endTime;
    std::list<Operation*>* remainingOperations = nullptr;
    // A JSON array failure reasons are appended to; null records none.
    Json::Value* failedReasons = nullptr;
    boost::shared_ptr<CacheForOperationSelection> selectionCache;
    // Set by a post-process step that places a further operation inside
    // another placement, so the chain leaves committing to its outer run.
    bool nestedAssign = false;
    // A placement the shop floor reported: it stands where the report puts
    // it, whatever the links to the neighbours already placed or the line
    // rules say.
    bool reported = false;
    boost::posix_time::ptime extraBegin;
    boost::posix_time::ptime extraEnd;
  };

  // One ranked candidate: a pooled schedule and the operation the
  // pre-process step asked to place (which may differ from the request's).
  struct BestSchedule {
    boost::shared_ptr<OperationSchedule> schedule;
    boost::shared_ptr<Operation> operation;
  };

  // The "doNothing" pre-process step.
  IOperationAssignHelper();
  // The default post-process chain commits without making a split
  // effective; the kinds put their own chain in place.
  explicit IOperationAssignHelper(boost::shared_ptr<PreProcessForSchedule> preProcess);
  ~IOperationAssignHelper() override;

  // A new helper owned by the caller that shares this one's steps,
  // comparator and strategy.
  virtual IOperationAssignHelper* clone() const = 0;
  // True only when the post-process step accepted. An operation whose
  // placement is still committed is left as it is and answers false:
  // placing it again would orphan that placement on the timelines.
  virtual bool assign(const Parameter& parameter) const;
  // The best candidate over `mains`, set on its operation but neither
  // post-processed nor committed; empty when nothing could be placed.
  virtual BestSchedule genMostSuitableSchedule(const Parameter& parameter, const Candidates& mains) const;
  // "preProcess".
  virtual void setBind(objweave::Binder* binder, bool decoding);
  // The steps with the context, then the scheduling parameter's comparator
  // and assign strategy (the context must have a scheduling parameter).
  void init(ApsContext* context) override;
  virtual bool isSplitHelper() const;

  // Over the request operation's own main candidates.
  BestSchedule genMostSuitableSchedule(const Parameter& parameter) const;
  // The vetted candidates over `mains`, best first.
  std::list<BestSchedule> genSchedules(const Parameter& parameter, const Candidates& mains) const;
  // Post-processes the head of a ranked list (only the head); a refusal is
  // rolled back before this returns. An empty list answers Rejected.
  kernel::ProcessStatus selectBestSchedule(const std::list<BestSchedule>& ranked, const Parameter& parameter) const;

  void init(boost::shared_ptr<IScheduleComparator> comparator, boost::shared_ptr<OperationAssignStrategy> strategy);
  void setAssignStrategy(boost::shared_ptr<OperationAssignStrategy> strategy);

  boost::shared_ptr<PreProcessForSchedule> preProcess;
  boost::shared_ptr<PreSplitForMainResourceWrapper> preSplit;
  boost::shared_ptr<PostProcessForSchedule> postProcess;
  boost::shared_ptr<IScheduleComparator> comparator;
  boost::shared_ptr<OperationAssignStrategy> assignStrategy;

 protected:
  // Whether `later` goes ahead of `earlier`: only when the comparator prefers
  // it outright (0); equal, second-better and veto keep generation order.
  bool goesFirst(const BestSchedule& later, const BestSchedule& earlier) const;
  // Stable bottom-up merge sort of `list` in place.
  void rank(std::list<BestSchedule>& list) const;
  // Merges the ranked `from` into the ranked `into`; elements of `into` win
  // ties.
  void mergeRanked(std::list<BestSchedule>& into, std::list<BestSchedule>& from) const;
  // The "Post Process" object that the JSON names, created with this helper
  // as the foreign object "helper"; empty for JSON without members.
  boost::shared_ptr<PostProcessForSchedule> createPostProcess(const Json::Value& json);
  // The kinds' "postProcessors": a list of steps, or an object holding
  // "strategies", becomes one chain; `defaultSteps` when absent. Encoding
  // writes the current chain and leaves it in place. A "makeEffective" step
  // that leaves what it commits pending on the split kind, or that would
  // make it effective on the kind without split, is refused naming its
  // "justSetAssign".
  void bindPostProcessors(objweave::Binder* binder, const Json::Value& defaultSteps, bool splitKind);
};

}  // namespace aps
