#include "algorithm/localOptimizer/OperationContainer.h"

#include <cstddef>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

OperationContainer::OperationContainer(const aps::Operation* op)
    : operations(boost::make_shared<std::vector<boost::shared_ptr<aps::Operation>>>()) {
  const boost::shared_ptr<aps::Solution>& plan = op->getSchedule()->mainResource()->getSolution();
  const std::vector<aps::Schedule*> pieces = plan->getAllSchedules();
  std::unordered_set<const aps::Operation*> listed;
  std::size_t before = 0;
  bool met = false;
  for (const aps::Schedule* piece : pieces) {
    aps::Operation* owner = piece->getOperation();
    if (!listed.insert(owner).second) continue;
    operations->push_back(owner->shared_from_this());
    if (met) continue;
    if (owner->getId() == op->getId()) {
      met = true;
    } else {
      ++before;
    }
  }
  position = operations->begin() + static_cast<std::ptrdiff_t>(before);
  operation = op->shared_from_this();
}

boost::shared_ptr<aps::Operation> OperationContainer::next() {
  if (position == operations->end()) return boost::shared_ptr<aps::Operation>();
  ++position;
  return position == operations->end() ? boost::shared_ptr<aps::Operation>() : *position;
}

boost::shared_ptr<aps::Operation> OperationContainer::prev() {
  if (position == operations->begin()) return boost::shared_ptr<aps::Operation>();
  --position;
  return *position;
}

}  // namespace algorithm
