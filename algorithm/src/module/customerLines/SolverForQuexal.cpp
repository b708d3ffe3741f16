/*
 * Plans with the rule set found in the context's rule manager, or with a plain rule solver when
 * there is none. With a rule set, its strategies are first combined with the context's own and
 * written into the context's scheduling parameter, which the rule set's solver then reads from the
 * same context. Either way the inner solver runs under a hand-over from this module.
 */
#include "algorithm/module/SolverForQuexal.h"

#include <stdexcept>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/rule/RulesForQuexal.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "libkestrel/module/OutermostModule.h"

namespace algorithm {

void SolverForQuexal::setBind(objweave::Binder*, bool) {}

void SolverForQuexal::processSpec(aps::ApsContext* context) {
  if (!context || !context->ruleManager) throw std::runtime_error("solverForQuexal: the context has no rule manager");
  const boost::shared_ptr<aps::SchedulingParameter> own = context->schedulingParameter;
  if (!own) throw std::runtime_error("solverForQuexal: the context has no scheduling parameter");

  RulesForQuexal* rules = nullptr;
  // A failed cast leaves null, so the first match wins and null after the loop means no rule
  // matched.
  for (const boost::shared_ptr<aps::ApsObject>& rule : context->ruleManager->getRules()) {
    rules = dynamic_cast<RulesForQuexal*>(rule.get());
    if (rules) break;
  }
  // The solver's run is this step's whole work: its bar is the step's own.
  if (!rules) {
    ApsSolver4Rule fallback;
    const libkestrel::OutermostModule::HandOver handOver(*this, fallback);
    fallback.process(context);
    return;
  }

  const boost::shared_ptr<aps::SchedulingParameter>& customer = rules->getSchedulingParameter();
  if (own->sortStrategyForOperation) customer->sortStrategyForOperation->merge(*own->sortStrategyForOperation);
  if (own->sortStrategyForResource) {
    // The rule set's resource strategy must be a ScheduleComparator: the reference cast throws
    // std::bad_cast otherwise.
    auto& ranking = dynamic_cast<aps::ScheduleComparator&>(*customer->sortStrategyForResource);
    // The context's ranking goes to the front: R before A and B gives R, A, B.
    ranking.strategys.insert(ranking.strategys.begin(), own->sortStrategyForResource);
  }
  // Must follow the merging above, since it overwrites the context's own strategies.
  own->sortStrategyForOperation = customer->sortStrategyForOperation;
  own->sortStrategyForResource = customer->sortStrategyForResource;
  own->assignStrategyForOperation = customer->assignStrategyForOperation;
  // The strategies hold the rule set's direction; the context says the same,
  // so unplaced reasons and post-processors read the way the plan is made.
  own->scheduleDirection = customer->scheduleDirection;
  const libkestrel::OutermostModule::HandOver handOver(*this, *rules->getSolver());
  rules->getSolver()->processSpec(context);
}

}  // namespace algorithm
