#include "localOptimizer/optimizer/TrialCheckpoint.h"

#include <boost/make_shared.hpp>

#include "kernel/obj/OperationWrapper.h"

namespace algorithm {

TrialCheckpoint::TrialCheckpoint(const std::vector<aps::Operation*>& operations) {
  kept_.reserve(operations.size());
  for (aps::Operation* operation : operations) {
    Kept kept{operation, operation->getBreakLimitTags(), operation->getStatus(), operation->getOutputStatus(), false,
              {}, {}};
    if (const auto* wrapper = dynamic_cast<const aps::OperationWrapper*>(operation)) {
      kept.wrapped = true;
      kept.extraEarliestStart = wrapper->getExtraEarlistStart();
    }
    if (const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo()) {
      kept.last = boost::make_shared<aps::IOperation::LastScheduleInfo>(*last);
    }
    kept_.push_back(std::move(kept));
  }
}

void TrialCheckpoint::restore() const {
  for (const Kept& kept : kept_) {
    kept.operation->setBreakLimitTags(kept.tags);
    kept.operation->setStatus(kept.status);
    kept.operation->setOutputStatus(kept.output);
    if (kept.wrapped) kept.operation->setExtraEarlistStart(kept.extraEarliestStart);
    kept.operation->setLastScheduledInfo(kept.last ? boost::make_shared<aps::IOperation::LastScheduleInfo>(*kept.last)
                                                   : kept.last);
  }
}

}  // namespace algorithm
