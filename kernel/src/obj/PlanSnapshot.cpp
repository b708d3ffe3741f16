/*
 * Records the planning state around a set of operations and later puts it back. The constructor
 * walks outwards from the operations to resources, from their timelines to pieces, and from those
 * to placements and further operations, collecting each object once before copying its state.
 * Plans, pieces, placements and operations are remembered by pointer and their fields written back
 * into the same objects, while timelines are cloned. restore() first checks that nothing unknown
 * was placed meanwhile, then writes resources, placements, pieces and operations in that order. It
 * hands its clones over, so it works once.
 */
#include "kernel/obj/PlanSnapshot.h"

#include <set>
#include <stdexcept>
#include <utility>

#include <boost/container/flat_set.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/utility/DeepCopyPtr.h"

namespace aps {

namespace {

std::unique_ptr<kernel::SchedulesContainer> copyOf(const std::unique_ptr<kernel::SchedulesContainer>& timeline) {
  return timeline ? timeline->clone() : std::unique_ptr<kernel::SchedulesContainer>();
}

}  // namespace

// State of one resource. The plan is kept both by pointer and by content, because its timeline can
// change while the Solution object stays the same.
struct PlanSnapshot::Plan {
  Resource* resource = nullptr;
  // Null for a resource nothing shares (the context keeps it alive).
  boost::shared_ptr<Resource> held;
  boost::shared_ptr<Solution> plan;
  std::unique_ptr<kernel::SchedulesContainer> timeline;
  // Kept by pointer, unlike the timelines beside it, which are clones.
  boost::shared_ptr<Solution::Block> free;
  std::unique_ptr<kernel::SchedulesContainer> fixed;
  std::unique_ptr<kernel::SchedulesContainer> backup;
};

// Field values of one schedule piece. The piece itself is not copied: restore() writes these
// values back into the same object, so pointers to it keep their meaning.
struct PlanSnapshot::Piece {
  Schedule* piece = nullptr;
  // Null for a piece nothing shares (its owner keeps it alive).
  boost::shared_ptr<Schedule> held;
  boost::container::flat_set<Resource*> resources;
  // Weak, so this record alone does not keep the placement alive.
  boost::weak_ptr<OperationSchedule> owner;
  Operation* operation = nullptr;
  // A separate copy, so a change made inside the piece's own block does not reach it. Null when
  // the piece had no block.
  boost::shared_ptr<TimeBlock4FixedDur> times;
  boost::posix_time::time_duration staticDur;
  // Work pieces only.
  bool work = false;
  DeepCopyPtr<Json::Value> extra;
  boost::posix_time::ptime earliestBegin, earliestEnd, latestBegin, latestEnd;
};

// State of one placement beyond what its Piece entry holds; a placement is itself a schedule and
// gets both entries.
struct PlanSnapshot::Placement {
  boost::shared_ptr<OperationSchedule> placement;
  boost::shared_ptr<CandidateResources> candidates;
  // Holding the parts here keeps them alive when the placement drops them in the meantime, so the
  // raw pointers in their Piece entries stay valid until restore().
  boost::shared_ptr<SetupSchedule> setup;
  boost::shared_ptr<ProcessSchedule> process;
  boost::shared_ptr<CleanupSchedule> cleanup;
  boost::posix_time::time_duration bufferBefore, bufferAfter;
  bool placeholder = false;
  std::unique_ptr<OperationSchedule::SwitchPieces> switches;
  std::unique_ptr<OperationSchedule::CommittedWork> committed;
};

// What one operation pointed to: its placement, its saved placement, and the plan each of its
// candidate resources had.
struct PlanSnapshot::Held {
  Operation* operation = nullptr;
  // Null for an operation nothing shares (its owner keeps it alive).
  boost::shared_ptr<Operation> shared;
  boost::shared_ptr<OperationSchedule> placement;
  boost::shared_ptr<OperationSchedule> saved;
  std::vector<std::pair<boost::shared_ptr<CandidateResource>, boost::shared_ptr<Solution>>> candidatePlans;
};

PlanSnapshot::PlanSnapshot(const std::vector<Operation*>& operations) {
  // The resources: those the operations may use, then those the placements
  // on them stand on, whose plans a switch piece swapped into a neighbour
  // changes too.
  std::vector<Resource*> resources;
  // The set tells whether a resource was met before and the vector keeps the order of discovery,
  // so the order of work does not depend on addresses. Operations, pieces and placements are
  // collected the same way.
  std::set<Resource*> seenResources;
  const auto addResource = [&](Resource* resource) {
    if (resource && seenResources.insert(resource).second) resources.push_back(resource);
  };
  std::vector<Operation*> met;
  std::set<Operation*> seenOperations;
  const auto addOperation = [&](Operation* operation) {
    if (operation && seenOperations.insert(operation).second) met.push_back(operation);
  };
  for (Operation* operation : operations) {
    addOperation(operation);
    for (const boost::shared_ptr<CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (candidate) addResource(candidate->resource().get());
    }
    if (const boost::shared_ptr<OperationSchedule>& placement = operation->getSchedule()) {
      for (Resource* resource : placement->getAssignedResources()) addResource(resource);
    }
  }
  // The count is fixed before the loop because addResource appends to the list being walked. With
  // 2 named resources whose neighbours stand on 3 more, the loop visits 2 and the list ends with
  // 5; the neighbours of those 3 are not followed. Access by index also survives a reallocation of
  // the vector, which iterators would not.
  const std::size_t named = resources.size();
  for (std::size_t r = 0; r < named; ++r) {
    const boost::shared_ptr<Solution>& plan = resources[r]->getCurentSolution();
    if (!plan || !plan->getSchedulesContainer()) continue;
    for (Schedule* piece : plan->getAllSchedules()) {
      for (Resource* resource : piece->getAssignedResources()) addResource(resource);
      // The placement that owns a piece may use more resources than the piece does, so its
      // resources are added as well.
      if (const boost::shared_ptr<OperationSchedule> owner = piece->getOperationSchedule()) {
        for (Resource* resource : owner->getAssignedResources()) addResource(resource);
      }
    }
  }

  // Their plans and timelines, and every piece they list.
  std::vector<Schedule*> pieces;
  std::set<Schedule*> seenPieces;
  const auto addPiece = [&](Schedule* piece) {
    if (piece && seenPieces.insert(piece).second) pieces.push_back(piece);
  };
  plans_.reserve(resources.size());
  for (Resource* resource : resources) {
    Plan kept;
    kept.resource = resource;
    // lock() yields null for a resource that no shared pointer owns, where shared_from_this()
    // would throw.
    kept.held = resource->weak_from_this().lock();
    kept.plan = resource->getCurentSolution();
    if (kept.plan) {
      kept.timeline = copyOf(kept.plan->timeline_);
      kept.free = kept.plan->free_;
      if (kept.plan->timeline_) {
        for (Schedule* piece : kept.plan->timeline_->getSchedules()) addPiece(piece);
      }
    }
    kept.fixed = copyOf(resource->fixed_);
    kept.backup = copyOf(resource->backup_);
    // A fixed piece need not be in the current plan, so this timeline is walked too; addPiece
    // drops those already met.
    if (resource->fixed_) {
      for (Schedule* piece : resource->fixed_->getSchedules()) addPiece(piece);
    }
    plans_.push_back(std::move(kept));
  }

  // The placements of those pieces and of the operations, and their
  // operations.
  std::vector<OperationSchedule*> placements;
  std::set<OperationSchedule*> seenPlacements;
  const auto addPlacement = [&](const boost::shared_ptr<OperationSchedule>& placement) {
    if (placement && seenPlacements.insert(placement.get()).second) placements.push_back(placement.get());
  };
  for (Schedule* piece : std::vector<Schedule*>(pieces)) {
    addOperation(piece->getOperation());
    addPlacement(piece->getOperationSchedule());
  }
  // This also catches operations whose placement is on none of the timelines walked above.
  for (Operation* operation : std::vector<Operation*>(met)) addPlacement(operation->getSchedule());
  placements_.reserve(placements.size());
  for (OperationSchedule* placement : placements) {
    Placement kept;
    kept.placement = placement->getShared();
    kept.candidates = placement->candidate_resources_;
    kept.setup = placement->setup_schedule_;
    kept.process = placement->process_schedule_;
    kept.cleanup = placement->cleanup_schedule_;
    kept.bufferBefore = placement->buffer_before_;
    kept.bufferAfter = placement->buffer_after_;
    kept.placeholder = placement->placeholder_;
    if (placement->committed_) kept.committed.reset(new OperationSchedule::CommittedWork(*placement->committed_));
    // The placement and its parts must be listed before the loop over pieces below, or their times
    // and resources would not be recorded.
    addPiece(placement);
    addPiece(kept.setup.get());
    addPiece(kept.process.get());
    addPiece(kept.cleanup.get());
    if (placement->switches_) {
      kept.switches.reset(new OperationSchedule::SwitchPieces(*placement->switches_));
      // Pieces carried or replaced by a switch are held apart from the placement's current setup
      // and cleanup, so they are listed by themselves.
      for (const boost::shared_ptr<Schedule>* piece :
           {&kept.switches->carriedCleanup, &kept.switches->carriedSetup, &kept.switches->replacedCleanup,
            &kept.switches->replacedSetup}) {
        addPiece(piece->get());
      }
    }
    addOperation(placement->getOperation());
    placements_.push_back(std::move(kept));
  }

  pieces_.reserve(pieces.size());
  for (Schedule* piece : pieces) {
    Piece kept;
    kept.piece = piece;
    kept.held = piece->weak_from_this().lock();
    kept.resources = piece->assigned_resources_;
    kept.owner = piece->operation_schedule_;
    kept.operation = piece->operation_;
    if (piece->time_block_) kept.times = boost::make_shared<TimeBlock4FixedDur>(*piece->time_block_);
    kept.staticDur = piece->static_dur_;
    // These fields exist only on work pieces. The flag remembers that the cast succeeded, which
    // lets restore() use a static cast.
    if (const auto* work = dynamic_cast<const WorkSchedule*>(piece)) {
      kept.work = true;
      kept.extra = work->extra_;
      kept.earliestBegin = work->earlist_begin_;
      kept.earliestEnd = work->earlist_end_;
      kept.latestBegin = work->latest_begin_;
      kept.latestEnd = work->latest_end_;
    }
    pieces_.push_back(std::move(kept));
  }

  // The list of operations is complete only here, since the loop over placements could still add
  // to it.
  held_.reserve(met.size());
  for (Operation* operation : met) {
    Held kept;
    kept.operation = operation;
    kept.shared = operation->weak_from_this().lock();
    kept.placement = operation->getSchedule();
    kept.saved = operation->getOrignalSchedule();
    for (const boost::shared_ptr<CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (candidate) kept.candidatePlans.emplace_back(candidate, candidate->getSolution());
    }
    held_.push_back(std::move(kept));
  }
}

PlanSnapshot::~PlanSnapshot() = default;

// Throws before the first change when the snapshot was used already or when a resource now carries
// work of an operation it did not keep. The second refusal leaves restored_ false, so the call can
// be repeated once that work is gone.
void PlanSnapshot::restore() {
  if (restored_) throw std::logic_error("a plan snapshot is restored once");
  // Work placed in between by an operation it did not keep could be given
  // neither its plans nor its placement back: refused before any change.
  std::set<const Operation*> kept;
  for (const Held& held : held_) kept.insert(held.operation);
  for (const Plan& plan : plans_) {
    const boost::shared_ptr<Solution>& now = plan.resource->getCurentSolution();
    if (!now || !now->getSchedulesContainer()) continue;
    for (const Schedule* piece : now->getAllSchedules()) {
      const Operation* operation = piece->getOperation();
      // Pieces without an operation pass this check.
      if (operation && !kept.count(operation)) {
        throw std::logic_error("plan snapshot: operation:" + operation->getId() + " was placed on resource:" +
                               plan.resource->resourceId + " after the snapshot, which did not keep it");
      }
    }
  }
  restored_ = true;
  for (Plan& kept : plans_) {
    Resource& resource = *kept.resource;
    // The clones are moved out, not copied, so afterwards the snapshot has no timelines left to
    // give.
    resource.fixed_ = std::move(kept.fixed);
    resource.backup_ = std::move(kept.backup);
    // Written straight to the field: setCurentSolution() would put the plan through the
    // frozen-work check first.
    resource.solution_ = kept.plan;
    if (kept.plan) kept.plan->restoreState(std::move(kept.timeline), kept.free);
  }
  for (Placement& kept : placements_) {
    OperationSchedule& placement = *kept.placement;
    placement.candidate_resources_ = kept.candidates;
    placement.setup_schedule_ = kept.setup;
    placement.process_schedule_ = kept.process;
    placement.cleanup_schedule_ = kept.cleanup;
    placement.buffer_before_ = kept.bufferBefore;
    placement.buffer_after_ = kept.bufferAfter;
    placement.placeholder_ = kept.placeholder;
    placement.switches_ = std::move(kept.switches);
    placement.committed_ = std::move(kept.committed);
  }
  for (Piece& kept : pieces_) {
    Schedule& piece = *kept.piece;
    piece.assigned_resources_ = kept.resources;
    piece.operation_schedule_ = kept.owner;
    piece.operation_ = kept.operation;
    // The piece receives the saved copy, not the block object it had before, so a pointer to the
    // old block no longer shows the piece's time.
    piece.time_block_ = kept.times;
    piece.static_dur_ = kept.staticDur;
    if (kept.work) {
      auto& work = static_cast<WorkSchedule&>(piece);
      work.extra_ = kept.extra;
      work.earlist_begin_ = kept.earliestBegin;
      work.earlist_end_ = kept.earliestEnd;
      work.latest_begin_ = kept.latestBegin;
      work.latest_end_ = kept.latestEnd;
    }
  }
  for (const Held& kept : held_) {
    Operation& operation = *kept.operation;
    // Unlike the steps above, this one goes through setters, and calls them only where the value
    // differs.
    if (operation.getSchedule() != kept.placement) operation.setSchedule(kept.placement);
    if (operation.getOrignalSchedule() != kept.saved) operation.setOrignalSchedule(kept.saved);
    for (const auto& candidate : kept.candidatePlans) {
      // A candidate without a plan had none to lose; setting none would
      // also drop its resource.
      if (candidate.second && candidate.first->getSolution() != candidate.second) {
        candidate.first->setSolution(candidate.second);
      }
    }
  }
}

// Lists the operations given to the constructor first, each once and in their order, then those
// found through neighbouring pieces and placements. The result can therefore be longer than the
// list passed in.
std::vector<Operation*> PlanSnapshot::operations() const {
  std::vector<Operation*> kept;
  kept.reserve(held_.size());
  for (const Held& held : held_) kept.push_back(held.operation);
  return kept;
}

}  // namespace aps
