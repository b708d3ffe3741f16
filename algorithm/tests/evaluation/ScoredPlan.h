#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "fakes/HandSplitOperation.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/ProductExtra.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/Binder.h"
#include "testsupport/Times.h"

namespace evaluationtest {

// A run-time operation whose specs a test sets. Scenes place such
// operations whole, which a solver does only with split pieces; placing
// them takes no complaint.
class ScoredOperation : public fakes::HandSplitOperation {
 public:
  explicit ScoredOperation(const std::string& id) : HandSplitOperation(id) {}

  static boost::shared_ptr<ScoredOperation> make(const std::string& id) {
    auto made = boost::make_shared<ScoredOperation>(id);
    made->setRecord(boost::make_shared<aps::OperationImpl>(id));
    return made;
  }

  const std::vector<aps::Spec*>& getSpecs() const override { return specs; }
  void setSchedule(boost::shared_ptr<aps::OperationSchedule> schedule) override { schedule_ = std::move(schedule); }
  std::vector<aps::Spec*> specs;
};

// A finished plan built by hand for scoring: resources with plans over a
// month from the test day, work orders with products and plan units,
// operations of those units, and placements whose process piece is entered
// into the main resource's plan. The planning window begins at the test
// day's midnight. Everything is linked as loaders and solvers link it and
// lives as long as the plan.
class ScoredPlan {
 public:
  using ptime = boost::posix_time::ptime;
  using time_duration = boost::posix_time::time_duration;

  ScoredPlan() { context.schedulingParameter->beginTime = ptime(testsupport::testDay()); }

  boost::shared_ptr<aps::Resource> resource(const std::string& id, const std::string& group = "") {
    auto made = boost::make_shared<aps::Resource>(false);
    made->resourceId = id;
    made->groupId = group;
    made->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    made->availableTimes = aps::Schedule::Block(testsupport::onDay(-30, 0), testsupport::onDay(60, 0), 1);
    made->init(true);
    context.resources.push_back(made);
    return made;
  }

  // A work order making a product of that type, with cycle data when
  // `extra` is given.
  boost::shared_ptr<aps::WorkOrder> order(const std::string& id, aps::Product::Type type,
                                          boost::shared_ptr<aps::ProductExtra> extra = {}) {
    auto product = boost::make_shared<aps::Product>();
    product->productId = id + "-product";
    product->type = type;
    product->extra = std::move(extra);
    auto made = boost::make_shared<aps::WorkOrder>();
    made->id = id;
    made->product = product;
    context.workOrders.push_back(made);
    return made;
  }

  boost::shared_ptr<aps::PlanUnit> unit(const boost::shared_ptr<aps::WorkOrder>& order) {
    auto made = boost::make_shared<aps::PlanUnit>();
    made->id = order->id + "-" + std::to_string(order->planUnits.size());
    made->setWorkOrder(order);
    order->planUnits.push_back(made);
    return made;
  }

  // An operation of the context, in `unit` when given.
  boost::shared_ptr<ScoredOperation> operation(const std::string& id,
                                               const boost::shared_ptr<aps::PlanUnit>& unit = {}) {
    auto made = ScoredOperation::make(id);
    if (unit) {
      made->setPlanUnit(unit);
      unit->operations.push_back(made);
    }
    context.operations.push_back(made);
    return made;
  }

  // A split piece of `parent` in the parent's unit.
  boost::shared_ptr<aps::Operation> piece(const boost::shared_ptr<ScoredOperation>& parent, const std::string& id) {
    boost::shared_ptr<fakes::HandSplitOperation> child = parent->addChild(id, 1.0);
    child->setPlanUnit(parent->getPlanUnit());
    return child;
  }

  // Places `op` with its process piece over [begin, end) on `main` (and
  // `tools`), entered into main's plan unless `enter` is false. The piece's
  // one slot records `slotDur` with `units` (the span by default).
  boost::shared_ptr<aps::OperationSchedule> place(
      const boost::shared_ptr<aps::Operation>& op, const boost::shared_ptr<aps::Resource>& main, ptime begin, ptime end,
      std::vector<boost::shared_ptr<aps::Resource>> tools = {}, bool enter = true,
      time_duration slotDur = time_duration(boost::posix_time::not_a_date_time), unsigned long units = 1) {
    std::vector<boost::shared_ptr<aps::CandidateResource>> toolCandidates;
    for (const auto& tool : tools) toolCandidates.push_back(fakes::candidateOn(tool));
    auto placement = aps::TBQ_SharedNew<aps::OperationSchedule>(
        op.get(), aps::TBQ_SharedNew<aps::CandidateResources>(fakes::candidateOn(main), toolCandidates));
    aps::ProcessSchedule* process = placement->processSchedule(end - begin);
    process->setTimeBlock(aps::Schedule::Block({utility::TimeSlotWithEfficiency(
        begin, end, units, true, 1.0, boost::shared_ptr<std::string>(),
        slotDur.is_not_a_date_time() ? end - begin : slotDur, boost::shared_ptr<utility::TimeSlot>())}));
    op->setSchedule(placement);
    if (enter) main->getCurentSolution()->addSchedule(placement.get(), true);
    return placement;
  }

  aps::Spec* spec(const std::string& name, const Json::Value& value) {
    specs.push_back(std::make_unique<aps::Spec>());
    specs.back()->name = name;
    specs.back()->value = value;
    return specs.back().get();
  }

  std::vector<std::unique_ptr<aps::Spec>> specs;
  aps::ApsContext context;
};

}  // namespace evaluationtest
