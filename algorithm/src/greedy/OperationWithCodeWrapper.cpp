#include "algorithm/greedy/OperationWithCodeWrapper.h"

#include <boost/make_shared.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

// Points every routing link that names a copied operation at its copy.
void relinkToCopies(const boost::shared_ptr<std::vector<aps::Operation*>>& links,
                    const std::map<std::string, boost::shared_ptr<aps::Operation>>& copies) {
  if (!links) return;
  for (aps::Operation*& linked : *links) {
    if (!linked) continue;
    const auto found = copies.find(linked->getId());
    if (found != copies.end()) linked = found->second.get();
  }
}

}  // namespace

OperationWithCodeWrapper::OperationWithCodeWrapper(const std::vector<boost::shared_ptr<aps::Resource>>& resources,
                                                   const std::set<const aps::Operation*>* replanned) {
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
                                                            const std::set<const aps::Operation*>* replanned) {
  void* chunk = aps::ObjectPool<OperationWithCodeWrapper>::malloc();
  OperationWithCodeWrapper* made = nullptr;
  try {
    made = ::new (chunk) OperationWithCodeWrapper(context.resources, replanned);
  } catch (...) {
    aps::ObjectPool<OperationWithCodeWrapper>::discard(chunk);
    throw;
  }
  Ptr individual(made);
  individual->codes = cloneGenes ? OperationWithCode::cloneAll(genes) : genes;

  std::map<std::string, boost::shared_ptr<aps::Operation>> copies;
  std::map<std::string, boost::shared_ptr<aps::PlanUnit>> units;
  std::map<std::string, boost::shared_ptr<aps::WorkOrder>> orders;
  for (const OperationWithCode::Ptr& gene : individual->codes) {
    const boost::shared_ptr<aps::Operation> copy = gene->operation->clone(individual->solutions, false);
    gene->operation = copy;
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
  for (const auto& entry : copies) {
    relinkToCopies(entry.second->getPrev4Routing(), copies);
    relinkToCopies(entry.second->getNext4Routing(), copies);
  }
  return individual;
}

}  // namespace algorithm
