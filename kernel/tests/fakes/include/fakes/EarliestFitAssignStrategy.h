#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ScheduleAssignHelper.h"

namespace fakes {

// An assign strategy standing in for the forward placement: it puts the
// candidate's process piece at the earliest time free on every resource of
// the combination from the window's begin, and refuses when that time ends
// after the window. It notes the main resource of every combination it is
// asked about, and can be told to refuse resources outright.
class EarliestFitAssignStrategy : public aps::OperationAssignStrategy {
 public:
  bool assign(aps::OperationAssignParameter& parameter) const override {
    const auto* placement = dynamic_cast<const aps::OperationSchedule*>(parameter.schedule);
    const boost::shared_ptr<aps::CandidateResources>& combination = parameter.candidateResources;
    asked.push_back(combination->mainResource->resource()->resourceId);
    if (refused.count(asked.back())) return false;
    aps::WorkSchedule* piece = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (!piece) return false;
    const boost::shared_ptr<aps::ScheduleAssignHelper> helper =
        aps::ScheduleAssignHelper::genHelper(piece, combination->getAllResources());
    if (!helper) return false;
    const aps::ScheduleAssignHelper::TimeBlock block = helper->getNextAvailableTimeBlock(parameter.beginTime);
    if (block.empty() || block.endTime() > parameter.endTime) return false;
    piece->setTimeBlock(block);
    return true;
  }

  mutable std::vector<std::string> asked;
  std::set<std::string> refused;
};

}  // namespace fakes
