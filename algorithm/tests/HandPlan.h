#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "fakes/HandSplitOperation.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm_test {

// A combination run built by hand: its record and its pieces come from a
// stand-in operation of the same id, which the run keeps alive, so the
// pieces are ordinary split children with a live parent.
class HandRun : public kernel::CombinationOperation {
 public:
  static boost::shared_ptr<HandRun> make(const std::string& id, double quantity, std::set<std::string> members) {
    auto run = boost::make_shared<HandRun>();
    run->shadow_ = fakes::HandSplitOperation::make(id, quantity);
    run->id_ = id;
    run->quantity_ = quantity;
    run->impl_ = boost::make_shared<aps::OperationImpl>(id);
    run->operationIds = std::move(members);
    return run;
  }

  // Tests that follow the order of the writer's steps read this.
  void updateTimeBound(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) override {
    if (trace) trace->push_back("bound " + id_);
    kernel::CombinationOperation::updateTimeBound(begin, end);
  }

  // A piece of the run, listed after the earlier ones.
  boost::shared_ptr<aps::Operation> addPiece(const std::string& id, double quantity) {
    const boost::shared_ptr<aps::Operation> piece = shadow_->addChild(id, quantity);
    piece->setIndex(splitted_operations_.size());
    splitted_operations_.push_back(piece);
    return piece;
  }

  std::vector<std::string>* trace = nullptr;

 private:
  boost::shared_ptr<fakes::HandSplitOperation> shadow_;
};

// A finished plan built by hand in a context: work orders with plan units,
// hand-split operations in them, pieces placed on one machine, combination
// records. Everything is linked the way the loaders and solvers link it
// (operation to plan unit to work order), and the context owns it all.
class HandPlan {
 public:
  using ptime = boost::posix_time::ptime;
  using time_duration = boost::posix_time::time_duration;

  HandPlan() : machine_(boost::make_shared<aps::Resource>(false)) { machine_->resourceId = "M1"; }

  boost::shared_ptr<aps::WorkOrder> order(const std::string& id, ptime due = ptime()) {
    auto made = boost::make_shared<aps::WorkOrder>();
    made->id = id;
    made->dueDate = due;
    context.workOrders.push_back(made);
    return made;
  }

  boost::shared_ptr<aps::PlanUnit> unit(const boost::shared_ptr<aps::WorkOrder>& order, const std::string& id) {
    auto made = boost::make_shared<aps::PlanUnit>();
    made->id = id;
    made->setWorkOrder(order);
    order->planUnits.push_back(made);
    return made;
  }

  // A top-level operation of the unit, in the context's operations and,
  // with `backlog`, in its backlog.
  boost::shared_ptr<fakes::HandSplitOperation> operation(const boost::shared_ptr<aps::PlanUnit>& unit,
                                                          const std::string& id, double quantity,
                                                          bool backlog = true) {
    auto made = fakes::HandSplitOperation::make(id, quantity);
    made->setPlanUnit(unit);
    unit->operations.push_back(made);
    context.operations.push_back(made);
    if (backlog) context.backlogOperations.push_back(made);
    return made;
  }

  // A split piece of `parent` of that quantity processed on the machine
  // from begin to end, with a setup before and a cleanup after when their
  // durations are given (a zero duration leaves an empty piece).
  boost::shared_ptr<aps::Operation> placedPiece(const boost::shared_ptr<fakes::HandSplitOperation>& parent,
                                                const std::string& id, double quantity, ptime begin, ptime end,
                                                time_duration setup = time_duration(boost::posix_time::not_a_date_time),
                                                time_duration cleanup = time_duration(boost::posix_time::not_a_date_time)) {
    const boost::shared_ptr<fakes::HandSplitOperation> piece = parent->addChild(id, quantity);
    piece->setSchedule(placement(piece.get(), begin, end, true, setup, cleanup));
    return piece;
  }

  // A placement of `op` as placedPiece makes it; `onMachine` false leaves
  // its pieces on no resource.
  boost::shared_ptr<aps::OperationSchedule> placement(
      aps::Operation* op, ptime begin, ptime end, bool onMachine = true,
      time_duration setup = time_duration(boost::posix_time::not_a_date_time),
      time_duration cleanup = time_duration(boost::posix_time::not_a_date_time)) {
    auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        op, aps::TBQ_SharedNew<aps::CandidateResources>(fakes::candidateOn(machine_),
                                                          std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    if (onMachine) process->assign2Resource(machine_.get());
    if (!setup.is_not_a_date_time()) {
      auto piece = aps::TBQ_SharedNew<aps::SetupSchedule>(setup);
      piece->setTimeBlock(aps::Schedule::Block(begin - setup, begin, 1));
      schedule->setupSchedule(piece.get());
    }
    if (!cleanup.is_not_a_date_time()) {
      auto piece = aps::TBQ_SharedNew<aps::CleanupSchedule>(cleanup);
      piece->setTimeBlock(aps::Schedule::Block(end, end + cleanup, 1));
      schedule->cleanupSchedule(piece.get());
    }
    return schedule;
  }

  void combination(const boost::shared_ptr<kernel::CombinationOperation>& run) {
    auto record = boost::make_shared<kernel::CombinationInfo>();
    record->combinationOperation = run;
    context.combinationInfos.push_back(record);
  }

  // The one machine every placement stands on, for tests that read its
  // code or specs.
  const boost::shared_ptr<aps::Resource>& machine() const { return machine_; }

  aps::ApsContext context;

 private:
  boost::shared_ptr<aps::Resource> machine_;
};

}  // namespace algorithm_test
