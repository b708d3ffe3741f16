/*
 * Follows a placement to its main candidate and that candidate's plan, and gives back the default
 * empty result as soon as one link is missing.
 */
#include "localOptimizer/evaluationFunction/MainPlanPieces.h"

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"

namespace algorithm {

MainPlanPieces mainPlanPieces(const aps::OperationSchedule& schedule) {
  MainPlanPieces plan;
  if (!schedule.getCandidateResources()) return plan;
  const boost::shared_ptr<aps::CandidateResource>& main = schedule.mainResource();
  if (!main || !main->getSolution()) return plan;
  plan.pieces = main->getSolution()->getAllSchedules();
  // An end iterator from the finder becomes the size here, 3 for three pieces, which found() then
  // rejects.
  plan.first = static_cast<std::size_t>(aps::ScheduleFinder()(plan.pieces, &schedule) - plan.pieces.begin());
  return plan;
}

}  // namespace algorithm
