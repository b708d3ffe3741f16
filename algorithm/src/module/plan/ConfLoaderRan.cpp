/*
 * Stops a planning module early when its context has no operation order to sort the backlog by.
 */
#include "module/plan/ConfLoaderRan.h"

#include <stdexcept>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"

namespace algorithm {

void requireConfLoaderRan(const aps::ApsContext& context, const std::string& module, const std::string& purpose) {
  // Both parts are needed: a missing parameter and one without an order each fall through to the
  // throw.
  if (context.schedulingParameter && context.schedulingParameter->sortStrategyForOperation) return;
  throw std::runtime_error("module " + module +
                           ": the chain lacks \"confLoader\" before this module: the context has no scheduling "
                           "parameter (\"sortStrategyForOperation\") to " +
                           purpose);
}

}  // namespace algorithm
