/*
 * Locks the operations named in a JSON file and offers two further preparation passes. One resets
 * the minimum duration to the predecessors where a product handed over carries a time constraint.
 * The other computes switch times between products for the resources that have switch tables, one
 * thread per resource, stores them sorted in those tables, and then installs the calculator used
 * for placement. That second pass first gathers one operation per product and resource, so the
 * pairwise work grows with the number of products, not of operations.
 */
#include "algorithm/module/Data4QEBPlastic.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForMaxSum.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/Resource.h"

#include "kernel/obj/Operation.h"
#include "objweave/JsonBind.h"
#include "objweave/objweave.h"

namespace algorithm {

void Data4QEBPlastic::setBind(objweave::Binder* binder, bool) {
  const std::string defaultName = "lockedSequenceOperations.json";
  binder->bind("lockedSequenceOperations", lockedSequenceOperations, &defaultName);
}

void Data4QEBPlastic::processSpec(aps::ApsContext* context) { processLockedSequenceOperations(context); }

// The grouping in the file has no effect here: the sets {A, B} and {B, C} simply lock A, B and C.
// Ids that match no operation are ignored, and operations not named keep their status.
void Data4QEBPlastic::processLockedSequenceOperations(aps::ApsContext* context) const {
  const std::string path = (boost::filesystem::path(context->inputFolder) / lockedSequenceOperations).string();
  boost::system::error_code ignored;
  // The file is optional. With the error code overload, a path that cannot be examined counts as
  // absent instead of throwing.
  if (!boost::filesystem::exists(path, ignored)) return;

  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<std::set<std::string>>> sequences(
      bind.decodeFile<std::vector<std::set<std::string>>>(path));
  std::set<std::string> locked;
  for (const std::set<std::string>& sequence : *sequences) locked.insert(sequence.begin(), sequence.end());

  for (aps::Operation* operation : context->getAllOperations()) {
    if (locked.count(operation->getId())) operation->setStatus(aps::Operation::StatusEnum::locked);
  }
}

namespace {

typedef std::map<aps::Resource*, std::vector<aps::Operation*>> Data4QEBRepresentatives;

// Per resource with switch tables, the first operation of each work-order
// product, in context order.
Data4QEBRepresentatives collectProductRepresentatives(aps::ApsContext* context) {
  std::map<aps::Resource*, std::set<const aps::Product*>> seen;
  Data4QEBRepresentatives representatives;
  for (const auto& operation : context->getOperations()) {
    std::set<aps::Resource*> taken;
    for (const auto& candidate : operation->getMainCandidateResources()) {
      const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : nullptr;
      if (!resource || !resource->switchDur) continue;
      // Products are told apart by pointer, separately for each resource. If O1 and O2 make P and
      // O3 makes Q, and all three can run on R, then R gets O1 and O3.
      if (!seen[resource.get()].insert(operation->getWorkOrderProduct().get()).second) continue;
      if (taken.insert(resource.get()).second) representatives[resource.get()].push_back(operation);
    }
  }
  return representatives;
}

// Fills the list for ordered pairs, since going from a to b is evaluated apart from going from b
// to a: three operations give six calculator calls. This runs on several threads at once with one
// shared calculator, so getSwitchTime has to tolerate concurrent calls, while the probes and the
// list are local to the call. The write to productSwitches takes no lock and relies on resources
// not sharing a SwitchDur.
void fillProductSwitchList(aps::Resource* resource, const std::vector<aps::Operation*>& operations,
                           const aps::ISwitchingTimeCalculator& calculator, const boost::posix_time::ptime& begin) {
  const boost::shared_ptr<aps::SwitchDur> tables = resource->switchDur;
  // Probes re-pointed for every pair; owned by shared pointers because a
  // schedule links its pieces to itself through one.
  const auto prev = boost::make_shared<aps::OperationSchedule>(nullptr);
  const auto next = boost::make_shared<aps::OperationSchedule>(nullptr);
  auto list = boost::make_shared<std::vector<boost::shared_ptr<aps::SwitchDur::ProductSwitch>>>();
  for (aps::Operation* a : operations) {
    prev->setOperation(a);
    for (aps::Operation* b : operations) {
      if (a == b) continue;
      next->setOperation(b);
      aps::ISwitchingTimeCalculator::Parameter parameter;
      parameter.prev = prev.get();
      parameter.next = next.get();
      parameter.switchDur = tables.get();
      // The same time is used for the whole list, so its entries do not depend on where a pair
      // later lands in the plan.
      parameter.time = begin;
      boost::shared_ptr<aps::SwitchDur::Result> result = calculator.getSwitchTime(parameter);
      // A pair without a result gets no entry, so the list can be shorter than n * (n - 1).
      if (!result) continue;
      auto entry = boost::make_shared<aps::SwitchDur::ProductSwitch>();
      entry->prev = a->getWorkOrderProduct().get();
      entry->next = b->getWorkOrderProduct().get();
      entry->result = std::move(result);
      list->push_back(std::move(entry));
    }
  }
  std::sort(list->begin(), list->end(), aps::SwitchDur::ProductPtrCompare());
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "resource:" << resource->resourceId << " operatoins count:"
                                                           << operations.size() << " switch count:" << list->size());
  // Assigned last, once complete and sorted: an exception further up leaves the table with its
  // previous list.
  tables->productSwitches = list;
}

}  // namespace

void Data4QEBPlastic::preProcessMinGapDurForOperations(aps::ApsContext* context) const {
  for (const auto& operation : context->getOperations()) {
    std::map<std::string, const aps::InputProduct*> inputs;
    // When two inputs name the same product, emplace keeps the first, and just that one's
    // constraint is looked at below.
    for (const auto& input : operation->getInputItems()) inputs.emplace(input->productId, input.get());
    const boost::shared_ptr<std::vector<aps::Operation*>>& predecessors = operation->getPrev4Routing();
    if (!predecessors) continue;
    bool marked = false;
    for (const aps::Operation* predecessor : *predecessors) {
      for (const auto& output : predecessor->getOutputItems()) {
        const auto input = inputs.find(output->productId);
        // A constraint on either side of the handover is enough. The break leaves the outputs of
        // this predecessor alone; the remaining predecessors are still scanned, but nothing clears
        // the mark again.
        if (input != inputs.end() && (input->second->minTimeConstraint || output->minTimeConstraint)) {
          marked = true;
          break;
        }
      }
    }
    if (marked) operation->resetMinDurWithPrev();
  }
}

void Data4QEBPlastic::preProcessSwitchDur(aps::ApsContext* context) const {
  const Data4QEBRepresentatives representatives = collectProductRepresentatives(context);
  const boost::shared_ptr<aps::ISwitchingTimeCalculator> pairs = makePairCalculator();
  const boost::posix_time::ptime begin = context->beginTime();
  // Sized before the first thread starts, so the slot pointers stay valid; a worker writes to its
  // own slot, which needs no lock.
  std::vector<std::exception_ptr> failures(representatives.size());
  std::vector<std::thread> workers;
  // A worker that cannot start, or one that fails, must not leave the
  // others running unjoined (that ends the process): join, then report.
  auto joinAll = [&workers] {
    for (std::thread& worker : workers)
      if (worker.joinable()) worker.join();
  };
  try {
    std::size_t slot = 0;
    for (const auto& entry : representatives) {
      std::exception_ptr* failure = &failures[slot++];
      // The map entry and the calculator are captured by reference and must outlive the worker,
      // which joining before this function returns or throws ensures. The slot pointer is copied
      // because the loop variable is gone by the next round.
      workers.emplace_back([&entry, &pairs, begin, failure] {
        try {
          fillProductSwitchList(entry.first, entry.second, *pairs, begin);
        } catch (...) {
          *failure = std::current_exception();
        }
      });
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "xxx");
    }
  } catch (...) {
    joinAll();
    throw;
  }
  joinAll();
  // Exceptions cannot cross a thread boundary by themselves, so they are raised again here. If
  // several workers failed, the first in map order is reported and the others are dropped.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  // Reached just when the lists were built without failure; otherwise the global calculator stays
  // as it was.
  aps::CalculatorMgr::instance().switchingTimeCalculator = makePlacementCalculator();
}

// Used while the product lists are being filled, whereas makePlacementCalculator supplies the one
// left installed afterwards.
boost::shared_ptr<aps::ISwitchingTimeCalculator> Data4QEBPlastic::makePairCalculator() const {
  return boost::make_shared<SwitchingTimeCalculatorForMaxSum>();
}

boost::shared_ptr<aps::ISwitchingTimeCalculator> Data4QEBPlastic::makePlacementCalculator() const {
  return boost::make_shared<SwitchingTimeCalculatorForMaxSum>();
}

}  // namespace algorithm
