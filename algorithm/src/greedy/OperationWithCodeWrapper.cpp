#include "algorithm/greedy/OperationWithCodeWrapper.h"

#include <set>
#include <vector>

#include <boost/make_shared.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

namespace {

// A pointer to `shared`'s comparator that counts on a holder of its own: the
// holder keeps `shared` alive, and copies of the result change the holder's
// count only. Empty stays empty.
boost::shared_ptr<OperationWithCode::ResourceComparator> heldOnce(
    const boost::shared_ptr<OperationWithCode::ResourceComparator>& shared) {
  if (!shared) return shared;
  const boost::shared_ptr<boost::shared_ptr<OperationWithCode::ResourceComparator>> holder =
      aps::TBQ_SharedNew<boost::shared_ptr<OperationWithCode::ResourceComparator>>(shared);
  return boost::shared_ptr<OperationWithCode::ResourceComparator>(holder, shared.get());
}

}  // namespace

void OperationWithCodeWrapper::relink(const boost::shared_ptr<std::vector<aps::Operation*>>& links,
                                      const std::map<std::string, boost::shared_ptr<aps::Operation>>& copies) {
  if (!links) return;
  for (aps::Operation*& linked : *links) {
    if (!linked) continue;
    const auto found = copies.find(linked->getId());
    if (found != copies.end()) linked = found->second.get();
  }
}

OperationWithCodeWrapper::OperationWithCodeWrapper(const std::vector<boost::shared_ptr<aps::Resource>>& resources,
                                                   const FixedWork* fixed) {
  const std::set<const aps::Operation*>* replanned = fixed ? &fixed->replanned : nullptr;
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    const boost::shared_ptr<aps::Solution> plan = aps::TBQ_SharedNew<aps::Solution>(resource.get(), true);
    if (replanned && !replanned->empty()) {
      const std::vector<aps::Schedule*> fixed = plan->getAllSchedules();
      for (aps::Schedule* schedule : fixed) {
        if (schedule && schedule->getOperation() && replanned->count(schedule->getOperation())) {
          plan->removeSchedule(schedule, false);
        }
      }
    }
    solutions[resource->resourceId] = plan;
  }
}

OperationWithCodeWrapper::Ptr OperationWithCodeWrapper::clone(const OperationWithCode::List& genes,
                                                            const aps::ApsContext& context, bool cloneGenes,
                                                            const FixedWork* fixed) {
  void* chunk = aps::ObjectPool<OperationWithCodeWrapper>::malloc();
  OperationWithCodeWrapper* made = nullptr;
  try {
    made = ::new (chunk) OperationWithCodeWrapper(context.resources, fixed);
  } catch (...) {
    aps::ObjectPool<OperationWithCodeWrapper>::discard(chunk);
    throw;
  }
  Ptr individual(made);
  if (!cloneGenes) individual->codes = genes;
  individual->codes.reserve(genes.size());

  std::map<std::string, boost::shared_ptr<aps::Operation>> copies;
  std::map<std::string, boost::shared_ptr<aps::PlanUnit>> units;
  std::map<std::string, boost::shared_ptr<aps::WorkOrder>> orders;
  // The genes' comparators, each held once by this individual: a cloned
  // gene points at its source's comparator through the individual's own
  // holder, so the count that gene copies and frees change is the
  // individual's, not the one every worker's copies share.
  boost::shared_ptr<OperationWithCode::ResourceComparator> comparator;
  for (std::size_t k = 0; k < genes.size(); ++k) {
    const boost::shared_ptr<aps::Operation> copy = genes[k]->operation->clone(individual->solutions, false);
    // A cloned gene is made with its copy: it never holds the source's
    // operation, whose count other workers change too.
    if (cloneGenes) {
      const boost::shared_ptr<OperationWithCode::ResourceComparator>& shared = genes[k]->resourceStrategy;
      if (comparator.get() != shared.get()) comparator = heldOnce(shared);
      individual->codes.push_back(aps::TBQ_SharedNew<OperationWithCode>(*genes[k], copy, comparator));
    } else {
      individual->codes[k]->operation = copy;
    }
    copies[copy->getId()] = copy;
    const boost::shared_ptr<aps::PlanUnit> unit = copy->getPlanUnit();
    if (!unit) continue;
    boost::shared_ptr<aps::PlanUnit>& unitCopy = units[unit->id];
    if (!unitCopy) {
      const boost::shared_ptr<aps::WorkOrder> order = unit->getWorkOrder();
      if (!order) continue;
      boost::shared_ptr<aps::WorkOrder>& orderCopy = orders[order->id];
      if (!orderCopy) {
        orderCopy = aps::TBQ_SharedNew<aps::WorkOrder>(*order);
        individual->workOrders.push_back(orderCopy);
      }
      unitCopy = aps::TBQ_SharedNew<aps::PlanUnit>(*unit);
      orderCopy->replacePU(unitCopy);
    }
    unitCopy->replaceOperation(copy);
    copy->setPlanUnit(unitCopy);
  }
  if (fixed) {
    for (aps::Operation* frozen : fixed->frozen) individual->holdCopyOf(*frozen);
    for (const auto& entry : individual->fixedCopies) copies.emplace(entry.first, entry.second);
  }
  for (const auto& entry : copies) {
    relink(entry.second->getPrev4Routing(), copies);
    relink(entry.second->getNext4Routing(), copies);
  }
  return individual;
}

void OperationWithCodeWrapper::holdCopyOf(aps::Operation& frozen) {
  const boost::shared_ptr<aps::OperationSchedule> original = frozen.getSchedule();
  if (!original) return;
  const boost::shared_ptr<aps::Operation> copy = frozen.clone(solutions, true);
  const boost::shared_ptr<aps::OperationSchedule> placed = copy->getSchedule();
  if (!placed) return;
  // A copy of a placement leaves its pieces unassigned, and the kernel asks
  // the pieces whether a neighbour is placed: the copy's process piece is
  // assigned below as the original's is. Its switch pieces stay as the copy
  // made them, for the placements around it rebuild and reassign those.
  const aps::WorkSchedule* process = original->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  std::set<aps::Resource*> on = original->aps::Schedule::getAssignedResources();
  if (process) {
    const std::set<aps::Resource*> own = process->getAssignedResources();
    on.insert(own.begin(), own.end());
  }
  for (const auto& plan : solutions) {
    aps::Resource* resource = plan.second->getResource();
    std::vector<aps::Schedule*> listed;
    for (aps::Schedule* schedule : plan.second->getAllSchedules()) {
      if (schedule && schedule->getOperation() == &frozen) listed.push_back(schedule);
    }
    if (listed.empty() && !on.count(resource)) continue;
    for (aps::Schedule* schedule : listed) plan.second->removeSchedule(schedule, false);
    if (!plan.second->addSchedule(placed.get(), false)) continue;
    aps::WorkSchedule* twin = placed->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (process && twin && process->getAssignedResources().count(resource) &&
        !twin->getAssignedResources().count(resource)) {
      twin->assign2Resource(resource);
    }
    if (original->aps::Schedule::getAssignedResources().count(resource) &&
        !placed->aps::Schedule::getAssignedResources().count(resource)) {
      placed->aps::Schedule::assign2Resource(resource);
    }
  }
  fixedCopies[copy->getId()] = copy;
}

}  // namespace algorithm
