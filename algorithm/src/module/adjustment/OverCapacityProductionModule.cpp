#include "algorithm/module/OverCapacityProductionModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <set>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/GreedySolver.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "module/plan/FailureReasonsKept.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"
#include "objweave/Binder.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

namespace {

bool overCapacityBlocks(aps::Operation& operation) {
  return operation.getLeftQuantity() != 0.0 && !operation.getCandidateResource().empty();
}

// The backlog operations that still block, in backlog order.
std::vector<const aps::Operation*> overCapacityBlocking(const aps::ApsContext& context) {
  const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;
  std::vector<const aps::Operation*> blocking;
  for (const boost::shared_ptr<aps::Operation>& operation : backlog) {
    if (operation && overCapacityBlocks(*operation)) blocking.push_back(operation.get());
  }
  return blocking;
}

// Whether a pass that raises by 1 + `extra` stays within the bound. The
// steps are decimal settings summed in binary, so the bound is met within a
// millionth of a step (at least a few units of the bound's last digit):
// "maxProcessEfficiency" 1.2 with "step" 0.2 allows its one pass although
// 1.2 - 1.0 falls just below 0.2 in binary.
bool overCapacityWithinBound(double extra, double maxProcessEfficiency, double step) {
  const double rounding = 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(maxProcessEfficiency));
  const double tolerance = std::max(std::abs(step) * 1e-6, rounding);
  return extra <= maxProcessEfficiency - 1.0 + tolerance;
}

// How many passes a configuration allows at the most (the loop may stop
// earlier, once nothing blocks) and the factor they compound to; counting
// stops one pass beyond the limit.
struct OverCapacityPasses {
  int count = 0;
  double raise = 1.0;
};

OverCapacityPasses overCapacityPassesAllowed(double maxProcessEfficiency, double step) {
  OverCapacityPasses passes;
  if (!(step > 0.0)) return passes;
  // The loop's own test, pass by pass, with the same repeated addition.
  const int limit = OverCapacityProductionModule::kMaxPasses;
  for (double extra = step; overCapacityWithinBound(extra, maxProcessEfficiency, step) && passes.count <= limit;
       extra += step) {
    ++passes.count;
    passes.raise *= 1.0 + extra;
  }
  return passes;
}

// Throws the binding error of a configuration that cannot raise, or that
// raises past either limit.
void overCapacityRefuseUnboundedRaises(double maxProcessEfficiency, double step) {
  std::ostringstream reason;
  if (!(step > 0.0)) {
    reason << step << " cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps added so far, "
                      "so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0";
    throw objweave::ParseErrorException("step", reason.str());
  }
  const OverCapacityPasses passes = overCapacityPassesAllowed(maxProcessEfficiency, step);
  if (passes.count == 0) {
    reason << maxProcessEfficiency << " with \"step\" " << step << " allows no pass: the first would raise a slot's "
           << "efficiency " << 1.0 + step << "-fold, more than \"maxProcessEfficiency\"; give at least 1 + \"step\"";
    throw objweave::ParseErrorException("maxProcessEfficiency", reason.str());
  }
  reason << step << " with \"maxProcessEfficiency\" " << maxProcessEfficiency;
  if (passes.count > OverCapacityProductionModule::kMaxPasses) {
    reason << " allows more than " << OverCapacityProductionModule::kMaxPasses
           << " passes, each a whole re-plan of the backlog: raise more per pass or lower \"maxProcessEfficiency\"";
    throw objweave::ParseErrorException("step", reason.str());
  }
  if (passes.raise > OverCapacityProductionModule::kMaxRaise) {
    reason << " allows " << passes.count << " passes whose raises compound to " << passes.raise
           << " times a slot's efficiency, more than " << OverCapacityProductionModule::kMaxRaise
           << ": work would be planned in next to no time; raise less per pass or lower \"maxProcessEfficiency\"";
    throw objweave::ParseErrorException("step", reason.str());
  }
}

// Whether every placed process piece of the backlog that holds at least a
// second of work (its duration at nominal speed) keeps at least a second of
// slot time: the result writes times to the second, so a piece raised below
// that would be written without time, as placed.
bool overCapacityPiecesKeepTheirTime(const aps::ApsContext& context) {
  const boost::posix_time::time_duration second = boost::posix_time::seconds(1);
  for (const aps::Operation* operation : distinctBacklog(context)) {
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (!piece) continue;
      const boost::shared_ptr<aps::OperationSchedule>& placement = piece->getSchedule();
      if (!placement || !placement->hasAssignedResources()) continue;
      const aps::WorkSchedule* process = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
      if (!process || !process->getTimeBlock() || process->getDur() < second) continue;
      boost::posix_time::time_duration worked(0, 0, 0);
      for (const utility::TimeSlotWithEfficiency& slot : process->getTimeBlock()->getTimeBlock().time_slots_) {
        if (slot.valid) worked += slot.end_time_ - slot.begin_time_;
      }
      if (worked < second) return false;
    }
  }
  return true;
}

// The movable split pieces of the backlog, each once: a piece that stands
// for steps of several operations (a linked line placed as one group) is a
// piece of each of them, and is taken down and put back once.
std::vector<aps::Operation*> movableBacklogPieces(const aps::ApsContext& context) {
  const FrozenWork frozen(context);
  std::vector<aps::Operation*> pieces;
  std::unordered_set<const aps::Operation*> listed;
  for (aps::Operation* operation : distinctBacklog(context)) {
    for (aps::Operation* piece : frozen.movablePieces(*operation)) {
      if (listed.insert(piece).second) pieces.push_back(piece);
    }
  }
  return pieces;
}

// What a pass starts from, put back when the pass leaves the plan worse:
// every resource's calendar, the movable split pieces of the backlog with
// their placements, what each backlog operation placed, and the failure
// reasons of both (a pass rewrites them).
class PlanBeforePass {
 public:
  explicit PlanBeforePass(const aps::ApsContext& context) : placed_(context), reasons_(context) {
    for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
      if (resource) calendars_.emplace_back(resource, resource->availableTimes);
    }
    for (aps::Operation* piece : movableBacklogPieces(context)) pieces_.push_back(piece->shared_from_this());
  }

  // Whether the plan is no worse: it places at least as much of every
  // backlog operation, and raised no piece below a second.
  bool keptUp(const aps::ApsContext& context) const {
    return placed_.placesAsMuch() && overCapacityPiecesKeepTheirTime(context);
  }

  // Takes the pass's movable pieces down, gives every resource its calendar
  // and the free time it leaves back, and puts the kept pieces back.
  void restore(const aps::ApsContext& context) const {
    for (aps::Operation* piece : movableBacklogPieces(context)) takeDownSplitPiece(*piece);
    for (const auto& kept : calendars_) {
      kept.first->availableTimes = kept.second;
      if (kept.first->getCurentSolution()) kept.first->getCurentSolution()->resetTimeBlocks();
    }
    for (const boost::shared_ptr<aps::Operation>& piece : pieces_) putBackSplitPiece(*piece);
    reasons_.giveBack();
  }

 private:
  PlacedBacklog placed_;
  std::vector<std::pair<boost::shared_ptr<aps::Resource>, aps::Resource::Block>> calendars_;
  std::vector<boost::shared_ptr<aps::Operation>> pieces_;
  FailureReasonsKept reasons_;
};

}  // namespace

OverCapacityProductionModule::OverCapacityProductionModule()
    : helper_(boost::make_shared<aps::OperationAssignHelperWithSplit>()),
      solver_(boost::make_shared<ApsSolver4Rule>(helper_)) {}

OverCapacityProductionModule::~OverCapacityProductionModule() = default;

void OverCapacityProductionModule::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("maxProcessEfficiency", maxProcessEfficiency, &maxProcessEfficiency);
  binder->bind("step", step, &step);
  if (decoding) overCapacityRefuseUnboundedRaises(maxProcessEfficiency, step);
}

void OverCapacityProductionModule::processSpec(aps::ApsContext* context) {
  // Binding refuses a "step" that cannot raise; a module made without binding
  // keeps the default of none, whose passes never reach the bound: a pass
  // that changes nothing ends the loop instead.
  const bool growing = step > 0.0;
  std::vector<const aps::Operation*> blocking = growing ? std::vector<const aps::Operation*>()
                                                        : overCapacityBlocking(*context);
  for (double extra = step;; extra += step) {
    if (isAllAssigned(context)) return;
    if (!overCapacityWithinBound(extra, maxProcessEfficiency, step)) return;
    if (1.0 + extra <= 0.0) return;
    const PlanBeforePass before(*context);
    updateResourceEfficiency(context, extra);
    unassignedOperations(context);
    solver_->processSpec(context);
    if (!before.keptUp(*context)) {
      before.restore(*context);
      return;
    }
    if (growing) continue;
    std::vector<const aps::Operation*> after = overCapacityBlocking(*context);
    if (after == blocking) return;
    blocking.swap(after);
  }
}

bool OverCapacityProductionModule::isAllAssigned(aps::ApsContext* context) const {
  return overCapacityBlocking(*context).empty();
}

void OverCapacityProductionModule::unassignedOperations(aps::ApsContext* context) const {
  std::vector<aps::Operation*> frozenPieces;
  GreedySolver::movableSubOperations(*context, &frozenPieces);
  const std::set<const aps::Operation*> frozen(frozenPieces.begin(), frozenPieces.end());

  const std::list<boost::shared_ptr<aps::Operation>> backlog = context->backlogOperations;
  for (const boost::shared_ptr<aps::Operation>& operation : backlog) {
    if (!operation) continue;
    // A copy: every piece given back leaves the list.
    const std::vector<boost::shared_ptr<aps::Operation>> pieces = operation->getSplittedOperations();
    for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
      if (!piece || frozen.count(piece.get())) continue;
      const boost::shared_ptr<aps::OperationSchedule> placement = piece->getSchedule();
      if (placement && !placement->getAssignedResources().empty()) {
        // The neighbours it carried switch pieces into may be off the plan
        // already: nothing is handed back to them.
        placement->setCarriedSetup({});
        placement->setCarriedCleanup({});
        placement->setUnAssigned(false);
      }
      piece->retrieve(true);
    }
  }
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (resource && resource->getCurentSolution()) resource->getCurentSolution()->resetTimeBlocks();
  }
}

void OverCapacityProductionModule::updateResourceEfficiency(aps::ApsContext* context, double extra) const {
  const double factor = 1.0 + extra;
  const std::unordered_set<utility::TimeSlot::Tag> noTags;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (!resource) continue;
    aps::Resource::Block::TimeSlotsType raised;
    raised.reserve(resource->availableTimes.time_slots_.size());
    for (const utility::TimeSlotWithEfficiency& slot : resource->availableTimes.time_slots_) {
      raised.push_back(slot.newFromThis(slot.begin_time_, slot.end_time_, slot.blockCount, slot.isValid(noTags),
                                        slot.dur, factor * slot.efficiency));
    }
    resource->availableTimes = aps::Resource::Block(std::move(raised));
  }
}

}  // namespace algorithm
