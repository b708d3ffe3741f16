/*
 * Permissive defaults for validators: initialisation does nothing and every operation counts as
 * adjustable unless a subclass decides otherwise.
 */
#include "algorithm/localOptimizer/validator/AdjustValidator.h"

namespace algorithm {

AdjustValidator::~AdjustValidator() = default;

void AdjustValidator::init(const aps::ApsContext*) {}

bool AdjustValidator::adjustable(const boost::shared_ptr<aps::Operation>&) const { return true; }

}  // namespace algorithm
