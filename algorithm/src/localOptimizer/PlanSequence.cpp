/*
 * Flattens the pieces of a plan into its distinct operations and finds where one of them stands,
 * in a single pass.
 */
#include "localOptimizer/PlanSequence.h"

#include <unordered_set>

#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"

namespace algorithm {
namespace plan_sequence {

boost::shared_ptr<PlanOperations> onMainResource(const aps::Operation* operation, std::size_t& position) {
  const boost::shared_ptr<PlanOperations> operations = boost::make_shared<PlanOperations>();
  const boost::shared_ptr<aps::Solution>& plan = operation->getSchedule()->mainResource()->getSolution();
  const std::vector<aps::Schedule*> pieces = plan->getAllSchedules();
  std::unordered_set<const aps::Operation*> listed;
  position = 0;
  bool met = false;
  for (const aps::Schedule* piece : pieces) {
    aps::Operation* owner = piece->getOperation();
    // The set drops further pieces of an operation already listed, so position counts operations
    // and not pieces: for pieces A, A, B and a search for B it ends at 1.
    if (!listed.insert(owner).second) continue;
    operations->push_back(owner->shared_from_this());
    // After the match only the list still grows; position must stay as it is.
    if (met) continue;
    if (owner->getId() == operation->getId()) {
      met = true;
    } else {
      ++position;
    }
  }
  return operations;
}

}  // namespace plan_sequence
}  // namespace algorithm
