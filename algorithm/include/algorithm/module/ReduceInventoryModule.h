#pragma once

#include <array>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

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

namespace algorithm {

class TakenOffPlacements;

// "reduceInventoryModule": work in process on a glass line, cut down after a
// plan is made. Glass that waits between cutting and the coating, laminating
// or insulating lines costs rack space, so the module moves work back
// towards the operations that consume it and then closes the gaps it left:
//
// 1. Reduce: the "complete", non-coating predecessors of the backlog's split
//    pieces (optionally only those of backlog operations carrying one of
//    "operationTags") are taken off one at a time and placed again backwards
//    by "reverseAdjustSolver", each held to the resources it stood on
//    (ResourcesLimitAssigned_) and ordered by its last-schedule record. Their
//    backlog successors count as fixed meanwhile (status "feedback").
// 2. Continue: on every resource whose first placement is tagged "镀膜",
//    "夹层" or "中空" (in that order of preference), the "complete" operations
//    not tagged "已配对" are taken off with all their routing successors and
//    placed again forwards in the order they stood, pieces of one order ("id
//    before #") kept together, each preferring its old resources.
// 3. Adjust: on "GH" lines (resource code) whose plan ends with a linked
//    group (OperationGroupV2), the group pieces that lead on to coating are
//    moved in front of the others, but never so far that a piece they pass
//    would end after its routing followers begin, and the line is placed
//    again in that order.
//
// Stages 2 and 3 place forwards whatever the run's direction: a line is
// placed again behind the work that feeds it, and the context's strategies
// get the context's direction back afterwards. Frozen work (a piece on a
// resource's fixed timeline) is never taken off, by any stage. Work that
// a stage takes off and cannot place again goes back where it stood (stage
// 1 one operation at a time, stages 2 and 3 the whole line), so the module
// never leaves unplaced what it found placed.
//
// The module chooses no time and no resource: every placement is made by a
// solver run on a clone of the context, which shares its operations and
// plans; a context without a scheduling parameter (no "confLoader" ran) is
// refused with a std::runtime_error before anything changes. Nothing is
// caught: a failing stage or solver passes its exception on, and the
// candidate lists narrowed by stage 1 are given back however it ends; work
// already taken off when a solver throws stays off. A class name that no
// register holds, in the configured or the built-in solver, fails while the
// configuration is read. With the
// context's debug flag the context is dumped before and after each stage
// under "/1_reduce/", "/2_continue/" and "/3_adjust/".
//
// Cost: stage 1 runs one solve per moved operation, and every run of
// "solver4Rule" first tables all plan units of the context, so stage 1 grows
// with moved operations times plan units (benchmarks/
// ReduceInventoryBenchmark.cpp: 10^3 moved on 10^4 operations in about a
// third of a second). Stages 2 and 3 make one clone and one solve per
// resource. The routing walks expand each operation once per walk, so a
// routing whose branches meet again costs its size, not its number of paths.
class ReduceInventoryModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

  // Operations by id, byte-wise; equal ids are one key.
  struct OperationCompareById {
    bool operator()(const aps::Operation* a, const aps::Operation* b) const;
  };
  typedef std::set<aps::Operation*, OperationCompareById> OperationSet;
  typedef std::list<boost::shared_ptr<aps::Operation>> OperationList;

  // The built-in "reverseAdjustSolver": "solver4Rule" backwards over a fixed
  // wide horizon, resources by "lastScheduled", operations by
  // "lastStartTimeForOperation" latest first, placements only marked
  // assigned.
  static const char* const kReverseAdjustSolver;
  // The re-placement of stages 2 and 3: "solver4Rule" on the clone's own
  // parameter, placements only marked assigned.
  static const char* const kReAssignSolver;

  ReduceInventoryModule();
  ~ReduceInventoryModule() override;

  // "operationTags" (absent: no filter; [] selects none) and
  // "reverseAdjustSolver" (one member naming a "Module"; absent: the
  // built-in one, made only when none is set yet).
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // ---- selection ----------------------------------------------------------
  // The backlog's top-level operations by id; of equal ids the first stays.
  OperationSet getBacklogOperationsSet(aps::ApsContext* context) const;
  // The operations stage 1 moves back, each once in order of first reach,
  // with one INFO line "reduce_backlog_operations size:<n>". Clears the
  // carried switch pieces of every split piece of the context first.
  OperationList getReduceOperations(aps::ApsContext* context, const OperationSet& backlog) const;
  // Appends `operation` to `result` when it is "complete" and not there yet;
  // `backlog` and `walk` are not consulted.
  void getPrevBacklogOperations(const boost::shared_ptr<aps::Operation>& operation, const OperationSet& backlog,
                                OperationList& result, bool walk) const;
  // Every routing successor of `operation`, each once (CoatingWalks.h).
  void getNextOperations(aps::Operation* operation, std::vector<aps::Operation*>& out) const;
  // Whether `schedule`'s operation leads on to a coating operation.
  bool isDumo(const aps::Schedule* schedule) const;
  // Last-schedule records of the operations' current placements
  // (LastScheduleRecords.h).
  void refreshLashScheduleInfo(const OperationList& operations) const;

  // ---- stage 2 ------------------------------------------------------------
  // The resources whose first placement is tagged "镀膜", "夹层", "中空", in
  // that order, each in the first group its tags name, in context order.
  typedef std::array<std::vector<boost::shared_ptr<aps::Resource>>, 3> ContinueGroups;
  static ContinueGroups getContinueResources(aps::ApsContext* context);
  void processContinue(aps::ApsContext* context) const;
  void processContinueByResources(aps::ApsContext* context,
                                  const std::vector<boost::shared_ptr<aps::Resource>>& resources) const;
  // The part of the id before the first "#" (the whole id without one).
  static std::string groupKey(const aps::Operation& operation);
  // Each run of equal keys made adjacent where its key first occurs: at each
  // position the next operation of the same key is swapped into the
  // following place (A#1 B#1 A#2 B#2 A#3 gives A#1 A#2 A#3 B#2 B#1).
  static void groupByKey(std::vector<aps::Operation*>& operations);
  // Takes each operation and every routing successor off the plan, each
  // once, recording its resources and keeping its placement as original.
  // Frozen work (a piece on a resource's fixed timeline) stays and is not
  // listed; the walk goes on past it.
  std::vector<aps::Operation*> unAssignOperations(const aps::ApsContext& context,
                                                  std::vector<aps::Operation*> operations) const;
  // Places the operations again in the given order, forwards whatever the
  // context's direction, in one solver run on a clone; every operation must
  // hold a last-schedule record. When the run leaves any operation taken off
  // by unAssignOperations unplaced, every one of them goes back to the
  // placement it was taken from.
  void reAssignOperations(aps::ApsContext* context, std::vector<aps::Operation*> operations) const;

  // ---- stage 3 ------------------------------------------------------------
  void adjustQMG(aps::ApsContext* context) const;
  std::vector<aps::Resource*> getAdjustResources(aps::ApsContext* context) const;
  // The process pieces of groups on the resource, plan order, "已配对" left out.
  std::vector<aps::Schedule*> getAdjustSchedules(const aps::Resource* resource) const;
  // Coating-bound pieces in front of the others, each stopped by a piece
  // whose tracked end is no real time or would pass the begin of the
  // routing followers of its placement (its operation schedule's).
  void adjustSchedules(std::vector<aps::Schedule*>& schedules) const;
  void reAssignSchedules(aps::ApsContext* context, std::vector<aps::Schedule*> schedules) const;

  const boost::shared_ptr<std::vector<std::string>>& getOperationTags() const { return operationTags_; }
  const boost::shared_ptr<Solver>& getReverseAdjustSolver() const { return reverseAdjustSolver_; }
  void setReverseAdjustSolver(boost::shared_ptr<Solver> solver) { reverseAdjustSolver_ = std::move(solver); }

 private:
  // Throws std::runtime_error naming the module when the context has no
  // scheduling parameter (no "confLoader" ran): a clone could not copy it.
  static void requireSchedulingParameter(const aps::ApsContext& context);
  bool qualifies(const aps::Operation& operation) const;
  void reduce(aps::ApsContext* context, const OperationSet& backlog, const OperationList& reduced) const;
  void placeAgain(aps::ApsContext* context, const std::vector<aps::Operation*>& operations,
                  const TakenOffPlacements& takenOff) const;

  boost::shared_ptr<std::vector<std::string>> operationTags_;
  boost::shared_ptr<Solver> reverseAdjustSolver_;
};

}  // namespace algorithm
