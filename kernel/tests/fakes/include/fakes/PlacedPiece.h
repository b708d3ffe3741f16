#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace fakes {

// A planned stand-in operation that belongs to a work order (or to none),
// for the timelines' rules, which read the order's specs.
class OrderedOperation : public PlannedOperation {
 public:
  explicit OrderedOperation(std::string id = "op", boost::shared_ptr<aps::WorkOrder> order = {})
      : PlannedOperation(std::move(id)), workOrder(std::move(order)) {}

  boost::shared_ptr<aps::WorkOrder> workOrder;
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder; }
};

// A candidate on `resource` (which must live in a shared pointer) with its
// own record.
inline boost::shared_ptr<aps::CandidateResource> candidateOn(const boost::shared_ptr<aps::Resource>& resource,
                                                            boost::shared_ptr<aps::CandidateResourceImpl> record = {}) {
  if (!record) record = boost::make_shared<aps::CandidateResourceImpl>();
  record->resourceId = resource->resourceId;
  return boost::make_shared<aps::CandidateResource>(record, resource);
}

// One work piece of a placement, linked to its placement the way the engine
// links them, so that timelines can reach the combination and its main
// candidate through the piece.
struct PlacedPiece {
  boost::shared_ptr<aps::OperationSchedule> placement;
  boost::shared_ptr<aps::Schedule> piece;

  aps::Schedule* get() const { return piece.get(); }
};

// A piece of kind Piece occupying [begin, end) with duration `dur` (the
// span by default), placed with `main` and `tools`; without a main
// candidate the piece stays unplaced (a placement needs one).
template <class Piece>
PlacedPiece placePiece(aps::Operation* op, const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                       boost::shared_ptr<aps::CandidateResource> main,
                       std::vector<boost::shared_ptr<aps::CandidateResource>> tools = {},
                       boost::posix_time::time_duration dur = boost::posix_time::not_a_date_time) {
  PlacedPiece placed;
  if (main) {
    placed.placement = boost::make_shared<aps::OperationSchedule>(
        op, boost::make_shared<aps::CandidateResources>(std::move(main), tools));
  }
  placed.piece = boost::make_shared<Piece>(dur.is_not_a_date_time() ? end - begin : dur);
  placed.piece->setOperation(op);
  placed.piece->setTimeBlock(aps::Schedule::Block({utility::TimeSlotWithEfficiency(
      begin, end, 1, true, 1.0, boost::shared_ptr<std::string>(), boost::posix_time::time_duration(0, 0, 0),
      boost::shared_ptr<utility::TimeSlot>())}));
  if (placed.placement) placed.piece->setOperationSchedule(placed.placement);
  return placed;
}

}  // namespace fakes
