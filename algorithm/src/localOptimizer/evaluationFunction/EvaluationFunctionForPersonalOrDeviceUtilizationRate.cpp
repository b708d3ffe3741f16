/*
 * Scores how close the use of one resource group comes to a target percentage. The processing time
 * of the operation's main and tool resources in that group is set against the capacity of the
 * first time slot of the processing piece, and the distance from the target is then charged at
 * separate rates below and above it.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForPersonalOrDeviceUtilizationRate.h"

#include <vector>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "localOptimizer/evaluationFunction/ScoreSettings.h"
#include "objweave/Binder.h"

namespace algorithm {

void EvaluationFunctionForPersonalOrDeviceUtilizationRate::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("initScore", initScore, &initScore);
  binder->bind("resourceGroupId", resourceGroupId, &resourceGroupId);
  // This step and betterThanPercent are divisors in the scoring, where a zero would yield an
  // infinite or not-a-number score.
  bindNonZeroScoreStep(binder, decoding, "lowerThanPercent", lowerThanPercent);
  binder->bind("lowerScore", lowerScore, &lowerScore);
  bindNonZeroScoreStep(binder, decoding, "betterThanPercent", betterThanPercent);
  binder->bind("betterScore", betterScore, &betterScore);
  binder->bind("destinationUtilizationRate", destinationUtilizationRate, &destinationUtilizationRate);
  EvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionForPersonalOrDeviceUtilizationRate::getScoreWithoutWeight(const aps::Operation* operation,
                                                                                   const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& placement = operation->getSchedule();
  if (!placement) return 0.0;
  const aps::WorkSchedule* processing = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // The check for empty slots also protects the front() call further down.
  if (!processing || !processing->getTimeBlock() || processing->getTimeBlock()->getTimeBlock().empty()) return 0.0;

  std::vector<aps::OperationSchedule::Candidate> candidates{placement->mainResource()};
  const std::vector<aps::OperationSchedule::Candidate>& tools = placement->toolResources();
  candidates.insert(candidates.end(), tools.begin(), tools.end());
  long usedSeconds = 0;
  for (const aps::OperationSchedule::Candidate& candidate : candidates) {
    const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : nullptr;
    // Each candidate in the group adds the full processing time: a main resource and one tool,
    // both in the group, turn 2 hours of processing into 4 used hours.
    if (resource && resource->groupId == resourceGroupId) usedSeconds += processing->getDur().total_seconds();
  }

  const utility::TimeSlotWithEfficiency& slot = processing->getTimeBlock()->getTimeBlock().time_slots_.front();
  // The cast comes first so that the whole product is computed in double and the division keeps
  // fractions of an hour. A slot of 8 hours with a blockCount of 2 gives 16, so 4 used hours are
  // 25 percent.
  const double capacityHours = static_cast<double>(slot.dur.total_seconds()) * slot.blockCount / 3600;
  // A slot without capacity would make the division below meaningless, so it scores neutral.
  if (capacityHours == 0.0) return 0.0;
  const double utilization = (usedSeconds / 3600.0) / capacityHours * 100;
  if (utilization == destinationUtilizationRate) return initScore;
  if (utilization < destinationUtilizationRate) {
    // With initScore 100, target 75, utilization 25, lowerThanPercent 10 and lowerScore 2, this
    // gives 100 - 50 / 10 * 2 = 90.
    return initScore - ((destinationUtilizationRate - utilization) / lowerThanPercent) * lowerScore;
  }
  return initScore - ((utilization - destinationUtilizationRate) / betterThanPercent) * betterScore;
}

}  // namespace algorithm
