#include "kernel/strategy/PostProcessForSchedule.h"

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/CacheForOperationSelection.h"

namespace aps {

namespace {

// The kind code of a split sub-operation.
constexpr int kPostSubOperation = 1;

}  // namespace

PostProcessForSchedule::Parameter::Parameter(boost::shared_ptr<Operation> parent,
                                             boost::shared_ptr<Operation> placed)
    : parentOperation(std::move(parent)), splitted(std::move(placed)) {
  BOOST_ASSERT(nullptr != splitted->getSchedule());
  mainResource = splitted->getSchedule()->mainResource();
}

PostProcessForSchedule::PostProcessForSchedule() = default;
PostProcessForSchedule::~PostProcessForSchedule() = default;

void PostProcessForSchedule::setBind(objweave::Binder*, bool) {}

PostProcessForSchedule* PostProcessForSchedule::clone() const { return nullptr; }

kernel::ProcessStatus PostProcessForSchedule::process(const Parameter&) { return kernel::Rejected; }

void PostProcessForSchedule::init(ApsContext*) {}

void PostProcessForSchedule::rollback() {
  for (Operation* operation : record) {
    if (static_cast<int>(operation->getType()) != kPostSubOperation) {
      operation->clearSplittedOperations();
      continue;
    }
    // A child whose placement an earlier rollback already took back has
    // nothing left to undo.
    const boost::shared_ptr<OperationSchedule> schedule = operation->getSchedule();
    if (!schedule) continue;
    schedule->setCarriedCleanup(boost::shared_ptr<Schedule>());
    schedule->setCarriedSetup(boost::shared_ptr<Schedule>());
    schedule->setUnAssigned(true);
  }
}

void PostProcessForSchedule::makeEffective() { record.clear(); }

}  // namespace aps
