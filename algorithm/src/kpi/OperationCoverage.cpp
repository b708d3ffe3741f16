/*
 * Builds two indexes from the combination records, one from member id to run and one from run
 * address to the list of its members. The lookups read only these maps, which hold plain pointers
 * and own nothing.
 */
#include "kpi/OperationCoverage.h"

#include <vector>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

namespace {

bool coverageIsPlaced(const boost::shared_ptr<aps::OperationSchedule>& schedule) {
  return schedule && schedule->hasAssignedResources();
}

}  // namespace

OperationCoverage::OperationCoverage(const std::list<boost::shared_ptr<kernel::CombinationInfo>>& records) {
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : records) {
    const kernel::CombinationOperation* run = record->combinationOperation.get();
    // `emplace` leaves an existing key alone, so the earliest record that names a member keeps it.
    for (const std::string& member : run->getOperationIds()) runs_.emplace(member, run);
    if (!run->getOperations().empty()) members_.emplace(run, &run->getOperations());
  }
}

const std::vector<aps::Operation*>* OperationCoverage::madeBy(const aps::Operation& operation) const {
  const auto found = members_.find(&operation);
  return found == members_.end() ? nullptr : found->second;
}

const kernel::CombinationOperation* OperationCoverage::runFor(const std::string& id) const {
  const auto found = runs_.find(id);
  return found == runs_.end() ? nullptr : found->second;
}

const aps::Operation& OperationCoverage::makerOf(const aps::Operation& operation) const {
  const kernel::CombinationOperation* run = runFor(operation.getId());
  if (run == nullptr) return operation;
  return *run;
}

bool OperationCoverage::isCovered(const aps::Operation& operation) const {
  const aps::Operation& maker = makerOf(operation);
  // The test is exact: a remainder of 0.001 already leaves the operation uncovered.
  if (!(maker.getLeftQuantity() == 0.0)) return false;
  // A split piece is judged by its own schedule, an original operation by the schedules of its
  // pieces. One unplaced piece is enough to fail the original.
  if (maker.getType() != aps::Operation::ORIGINAL_OPERATION) return coverageIsPlaced(maker.getSchedule());
  for (const boost::shared_ptr<aps::Operation>& piece : maker.getSplittedOperations()) {
    if (!coverageIsPlaced(piece->getSchedule())) return false;
  }
  return true;
}

}  // namespace algorithm
