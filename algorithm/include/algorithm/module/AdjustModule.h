#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "algorithm/module/Adjustment4Operation.h"
#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class IOperationAssignHelper;
class Operation;
class OperationAssignStrategy;
class SchedulingParameter;
}  // namespace aps

namespace algorithm {

// "adjustmentModule": applies a planner's moves ("adjustmentForOperation.json"
// in the input folder) to a finished plan. A move disturbs the operations
// after the gap it leaves and after the place it fills; those runs are taken
// off their resources, given process starts one hour apart in the wanted
// order, pinned to the resources they are to keep, and placed again by a
// list solver that takes them by that start and prefers those resources.
// The local search uses `adjust`, one move at a time, on modules it makes
// without settings.
//
// Locked work and frozen pieces that no move names stay where they are; the
// rest is placed around them. The production-line rule is set aside only while the module
// re-plans and handed back afterwards, also when the step fails. A bad move
// file (malformed, unknown key, id that names nothing) fails the step before
// any operation is taken off. Without a move (no file, an empty list, a link
// to nothing) the step changes nothing: the plan is written as the step
// before left it.
class AdjustModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef std::vector<aps::Operation*> Operations;

  AdjustModule();
  ~AdjustModule() override;

  // "adjustmentForOperationFileName", "assignStrategyForOperation" (a member
  // named exactly "last" or "Last" gives a default last-assignable
  // strategy), "solver" (a module of the binder's register).
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // Applies one move in `context` and places what it disturbs there. False
  // when an operation of the move's runs ends unplaced. With `replanned`,
  // it receives the operations taken off and placed again, in placing order:
  // the only ones whose placements the move changed.
  bool adjust(const Adjustment4Operation& move, aps::ApsContext* context, Operations* replanned = nullptr) const;

  // The moves of the file, in file order; empty pointer when there is no file.
  boost::shared_ptr<std::vector<Adjustment4Operation>> loadAdjustments(aps::ApsContext* context) const;

  // The operations a move disturbs, in re-planning order: the source run,
  // then the target run (or the one run of a move within a resource).
  // O(r log r) in the runs' length r, plus one walk of at most the plant's
  // operations to find the move's anchors by id (stopping at the last found).
  Operations getAdjustOperations(const Adjustment4Operation& move, aps::ApsContext* context,
                                 std::set<aps::Operation*>& adjusted) const;
  // Prepares a run to be placed from `begin` in its order, adds it to
  // `adjusted` and answers it.
  Operations toBacklogs(const Operations& run, const boost::posix_time::ptime& begin,
                        std::set<aps::Operation*>& adjusted) const;
  void resetOriginalInfo(const Operations& run, const boost::posix_time::ptime& begin,
                         const std::set<aps::Operation*>& adjusted) const;

  // Places the operations with the module's solver on `context` itself.
  void assignOperationsV2(const Operations& operations, aps::ApsContext* context) const;
  // The same on a clone of `context` whose window begins at `begin`; the
  // solver's dumps go under "/" + index + "/".
  void assignOperations(const Operations& operations, aps::ApsContext* context, const boost::posix_time::ptime& begin,
                        unsigned long index) const;

  // Split children without a schedule get a placeholder one from their
  // last-plan information (in no resource's plan).
  void createProcessSchedule(aps::ApsContext* context) const;
  // Every scheduled operation records where its schedule stands now.
  void setLastScheduledInfo(aps::ApsContext* context) const;
  void eraseFromResources(const Operations& operations,
                          const std::set<aps::Operation*>& movedLocked = std::set<aps::Operation*>()) const;

  const std::string& getFileName() const { return adjustmentForOperationFileName; }
  const boost::shared_ptr<aps::OperationAssignStrategy>& getAssignStrategy() const {
    return assignStrategyForOperation;
  }
  const boost::shared_ptr<libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext>>& getSolver() const {
    return solver;
  }
  bool isConfigured() const { return configured; }

 private:
  // The moves of the file as read, their anchors not yet checked; empty
  // pointer when there is no file (a link to nothing is said in a WARN).
  boost::shared_ptr<std::vector<Adjustment4Operation>> readAdjustments(aps::ApsContext* context) const;
  // Refuses a move whose anchor names no placed operation, with the file and
  // the move's key path (objweave::ParseErrorException).
  void checkAnchors(const std::vector<Adjustment4Operation>& moves, aps::ApsContext* context) const;
  // A record to be written, and "planned" read as "complete", so the solver
  // takes the operation as work to place again.
  static void markForReplanning(aps::Operation& operation);
  // The parameter the solver reads; a chain without one (no "confLoader"
  // before) is a configuration error, found before anything is taken off.
  static aps::SchedulingParameter& parameterOf(const aps::ApsContext& context);
  // The step's re-plan of the moves' runs; `leftOff` receives the operations
  // it left with work unplaced (a handed-back piece stands for its parent).
  void replan(aps::ApsContext* context, std::vector<const aps::Operation*>& leftOff);

  std::string adjustmentForOperationFileName;
  boost::shared_ptr<aps::IOperationAssignHelper> moduleAssignHelper;
  boost::shared_ptr<libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext>> solver;
  boost::shared_ptr<aps::OperationAssignStrategy> assignStrategyForOperation;
  bool configured = false;
};

}  // namespace algorithm
