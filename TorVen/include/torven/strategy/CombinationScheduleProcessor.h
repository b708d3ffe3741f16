#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PostProcessForSchedule.h"
#include "kernel/utility/CommittedAhead.h"

namespace Json {
class Value;
}

namespace aps {
class CandidateResource;
class IOperationAssignHelper;
}  // namespace aps

namespace torven {

// "combinationSchedule": operations named together in one group of
// "operations" are produced side by side on one production line. When the
// helper has placed a piece of a group member on a resource carrying
// "resourceTag", one partner of the first group naming the piece's family,
// among those whose routing predecessors are all placed, goes through the
// same helper at once, its main resources limited to tagged ones of the
// piece's line (its tools stay as they are), starting no earlier than the
// piece's processing begin.
// No partner, or one that cannot be placed, refuses the piece (1); a partner
// that can only start later is taken off again and the piece is sent back
// with the partner's begin as its extra earliest start (2); either way
// "PARALLEL_PRODUCTION_NOT_MEET" is recorded. The nested placement of the
// partner is recognised by its family key and accepted at once.
//
// The piece goes on the plan before its partner is placed (the chain's
// commit step then leaves it as it is), so that the partner stands beside
// it and never takes its time on its own resource; a refusal anywhere in
// the chain takes back the piece and the partner alike, so nothing the step
// placed stays.
//
// `init` registers each complete group with the process-wide relation
// store, each group once however often the step is initialised. It refuses
// a backward plan ("scheduleDirection" "Reverse") with a std::runtime_error
// before anything is placed: a partner placed with the piece would stand
// before its own successors are placed, which a backward plan places first.
// "maxCombinationDur" and "withoutSplit" are read and kept only. The helper
// is the foreign object "helper"; not owned. One placement at a time, on
// the helper's thread; nothing is locked.
class CombinationScheduleProcessor : public aps::PostProcessForSchedule {
 public:
  // Gives the operation its saved candidate list back when the last holder
  // lets go.
  class AutoRollbackMainResource {
   public:
    explicit AutoRollbackMainResource(aps::Operation* operation);
    ~AutoRollbackMainResource();
    AutoRollbackMainResource(const AutoRollbackMainResource&) = delete;
    AutoRollbackMainResource& operator=(const AutoRollbackMainResource&) = delete;

   private:
    aps::Operation* operation_;
    std::vector<boost::shared_ptr<aps::CandidateResource>> saved_;
  };

  CombinationScheduleProcessor();
  ~CombinationScheduleProcessor() override;

  // The foreign object "helper", then "maxCombinationDur" (9999:09:09),
  // "operations" (required), "resourceTag" (required), "withoutSplit".
  void setBind(objweave::Binder* binder, bool decoding) override;
  kernel::ProcessStatus process(const Parameter& parameter) override;
  void init(aps::ApsContext* context) override;
  // Split partners lose their placement with the neighbours' switch pieces
  // restored; whole ones the split children this step placed (what stood on
  // the plan before, frozen work among it, stays); the piece committed here
  // leaves the plan.
  void rollback() override;
  void makeEffective() override;

  kernel::ProcessStatus assignLeftOperations(std::list<aps::Operation*>* left, aps::Operation* piece,
                                             Json::Value* reasons);
  // The partner's main candidates cut to tagged resources of the piece's
  // line, its tool candidates kept; empty (and the list left whole) when no
  // main candidate is such a resource.
  boost::shared_ptr<AutoRollbackMainResource> limitResource(aps::Operation* partner,
                                                            const aps::Operation* piece) const;
  // Split partners lose their placement without the neighbours' switch
  // pieces restored; whole ones the pieces this step placed.
  void unassignOperations(const std::vector<aps::Operation*>& operations) const;

  const std::string& getResourceTag() const { return resourceTag; }
  const std::vector<std::set<std::string>>& getOperations() const { return operations; }
  const boost::posix_time::time_duration& getMaxCombinationDur() const { return maxCombinationDur; }
  bool getWithoutSplit() const { return withoutSplit; }
  const std::set<std::string>& getCurrentProcessedOperations() const { return current_processed_operations_; }

 private:
  std::string resourceTag;
  std::vector<std::set<std::string>> operations;
  boost::posix_time::time_duration maxCombinationDur;
  aps::IOperationAssignHelper* helper = nullptr;
  bool withoutSplit = false;
  std::set<std::string> current_processed_operations_;
  // The groups already handed to the relation store.
  std::set<std::vector<const aps::Operation*>> registeredGroups_;
  kernel::CommittedAhead ahead_;
  // For each whole partner placed since the last commit, the pieces of it
  // that stood on the plan before this step placed it; they stay.
  std::map<const aps::Operation*, std::set<const aps::Operation*>> standing_;

  void takeBackWhole(aps::Operation& whole) const;
};

}  // namespace torven
