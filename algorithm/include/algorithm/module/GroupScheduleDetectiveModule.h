#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
class Resource;
class Schedule;
}  // namespace aps

namespace kernel {
class CombinationOperation;
}

namespace algorithm {

class PreProcess4CombinationProduction;

// "groupScheduleDetectiveModule": combination production found in a first
// plan. After a solve it looks at each furnace resource, in the context's
// order, for runs of operations placed one right after another whose begins
// lie within "maxGroupDur" (a "%H:%M:%S" text; absent: equal begins) of the
// run's first operation and which together make up a combination of
// "groupOperations.json" in the input folder (the combination file format of
// "preProcess4CombinationProduction"; unlike that module, it keeps a
// combination whose members the first plan placed wholly, since those are
// the runs it looks for). Each such run becomes its combination operation,
// routed in place of its members; then the whole plan is taken down and
// planned again by "solver" (default {"solver4Rule":{}}) in three passes.
// Locked operations and frozen pieces (those on a resource's fixed
// timeline) stay where they are and the rest is planned around them; a
// combination with a member that holds frozen work is not formed, since it
// would make that work a second time. The passes dump under
// the module's folder + "/" + solver name + "/without_dumo/", "/dumo/" and
// "/final/": first everything but the coating ("膜系") operations, then the
// coating operations alone, by priority and then by the earliest end of a
// placed predecessor, with the "Last" assign strategy, then the rest once
// more. The plan found is the candidate: when the re-plan places fewer
// units of a backlog operation than it did (a member counts its share of
// what its combination placed), or leaves one short of units with no
// reason it did not lack before, the plan found is put back whole (routing,
// backlog, combination records, every piece on its placement, reasons) and
// a WARN line says so.
//
// Matching is greedy: a furnace's operations are walked in plan order, each
// one trying the combinations that list its (parent) id, larger first; a
// follower joins while it is a member of the combination, is not locked and
// begins within the span of the leader; a try that stays incomplete gives
// its followers back. The rebuilt backlog lists each operation once.
//
// The context's dump directory and the scheduling parameter's
// operation-selection and assign strategies are given back on every exit,
// an exception of a pass included. Nothing is caught: binding errors
// ("maxGroupDur" not a text: "error: jv=...", or negative: no run could
// lie within it) come from setBind, errors of the file (see
// "preProcess4CombinationProduction" for the records it refuses), the
// kernel and the passes travel up. Runs on the chain's thread.
class GroupScheduleDetectiveModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  using Combination = boost::shared_ptr<kernel::CombinationOperation>;
  using CombinationIndex = std::map<std::string, std::list<Combination>>;
  // Furnace resources in the context's order, each with its placed
  // operations in plan order.
  using PlacedOperations = std::vector<std::pair<aps::Resource*, std::vector<aps::Operation*>>>;
  using Solver = libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext>;

  GroupScheduleDetectiveModule();
  ~GroupScheduleDetectiveModule() override;

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The placements' change-over links of every split piece (of the
  // operations and of the combination records) are forgotten; the
  // placements stay.
  void clearCarried(aps::ApsContext* context) const;
  // Each placed, unlocked piece tells its parent where it went (process
  // begin, end, main resource); each combination record's first piece tells
  // its combination.
  void setLastScheduledInfo(aps::ApsContext* context) const;
  void processGroup(aps::ApsContext* context) const;
  // Every resource finite again with an empty timeline but for what stays
  // placed.
  void resetResource(aps::ApsContext* context) const;
  // The routing predecessors of `op`, depth first, then `op` with its placed
  // pieces, one line each.
  void dumpPrevs(const aps::Operation* op, std::stringstream& out) const;

  // Member id to the loaded combinations that list it, more members first.
  // A combination with a member that holds frozen work, or placed work
  // upstream of frozen work, is left out.
  CombinationIndex getCombinations(aps::ApsContext* context) const;
  PlacedOperations transformNeedOperations(aps::ApsContext* context) const;
  // The operations the schedules place, each once, in order.
  std::vector<aps::Operation*> toOperations(const std::vector<aps::Schedule*>& schedules) const;
  bool canGroup(const std::vector<aps::Operation*>& group, const aps::Operation* op) const;
  bool inGroupRange(const std::vector<aps::Operation*>& group, const aps::Operation* op) const;
  // The combinations the plan realises, in the order found, each with the
  // leader's placement as its last-schedule record.
  std::vector<Combination> transformToCombinationOperations(const PlacedOperations& placed,
                                                            const CombinationIndex& index) const;
  // Takes down every placement of the combinations, their members and the
  // backlog operations that are not locked, frozen pieces (on a resource's
  // fixed timeline of `context`) and the placed pieces of the operations
  // upstream of them along the routing excepted, and lists what is to be planned
  // again: the combinations, then the backlog operations that are no
  // members, each once.
  std::list<boost::shared_ptr<aps::Operation>> toBacklogs(
      aps::ApsContext* context, std::vector<Combination>& combinations,
      const std::list<boost::shared_ptr<aps::Operation>>& backlog) const;

  const boost::shared_ptr<boost::posix_time::time_duration>& getMaxGroupDur() const { return maxGroupDur_; }
  const boost::shared_ptr<Solver>& getSolver() const { return solver_; }

 private:
  boost::shared_ptr<boost::posix_time::time_duration> maxGroupDur_;
  boost::shared_ptr<Solver> solver_;
  boost::shared_ptr<PreProcess4CombinationProduction> preProcess_;
};

}  // namespace algorithm
