/*
 * Builds the solver, the scheduling parameter and the rule list from a JSON rule definition. On
 * decoding, setBind fills one comparator from the continue rules, the header comparators and the
 * schedule strategies, in that order. That comparator sorts resources, and a copy of it drives the
 * selection of operations, which also receives the consolidated scheduling rules. The finished
 * objects are stored in the members at the end. With a binder of another kind, setBind just passes
 * the call on to the stored parameter.
 */
#include "algorithm/rule/RulesForQuexal.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "algorithm/registers/BinderRegisterMerge.h"
#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"
#include "algorithm/rule/ConsolidatedScheduling.h"
#include "algorithm/strategy/OperationSelectionStrategyForQuexal.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

const char kQuexalAssignStrategy[] = "{\"Last\":{}}";

typedef std::vector<boost::shared_ptr<aps::IScheduleComparator>> QuexalComparatorList;

}  // namespace

const char* const RulesForQuexal::kAssignHelper =
    "{\"withSplit\": {\"preProcess\": {\"QuexalPreSplit\": {}},\n        \"postProcessors\": {\"strategies\": "
    "[{\"minGapProcessor\": {}},{\"splitByShift\":{}},{\"splitByCIP\": {}},{\"makeEffective\": {}}]}}}";

RulesForQuexal::RulesForQuexal() = default;
RulesForQuexal::~RulesForQuexal() = default;

void RulesForQuexal::init(aps::ApsContext*) {}

void RulesForQuexal::setBind(objweave::Binder* binder, bool decoding) {
  // Without an earlier decode there is no parameter yet, and then nothing is bound.
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    if (parameter_) parameter_->setBind(binder, decoding);
    return;
  }

  const boost::shared_ptr<DefaultSchedulingParameter> parameter = boost::make_shared<DefaultSchedulingParameter>();
  parameter->assignStrategyForOperation = aps::RegistersManager::createObj<boost::shared_ptr<aps::OperationAssignStrategy>>(
      aps::RegistersKey::ASSIGN_STRATEGY, kQuexalAssignStrategy);
  const boost::shared_ptr<ApsSolver4Rule> solver =
      boost::make_shared<ApsSolver4Rule>(aps::RegistersManager::createObj<boost::shared_ptr<aps::IOperationAssignHelper>>(
          aps::RegistersKey::ASSIGN_HELPER, kAssignHelper));
  // Replaced below; it only lets the parameter read its keys.
  parameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  // The parameter reads its own keys first; the two sort strategies and the direction are set
  // after this call, so they replace whatever it read for them.
  parameter->setBind(binder, decoding);

  const boost::shared_ptr<aps::ScheduleComparator> comparator = boost::make_shared<aps::ScheduleComparator>();
  std::vector<boost::shared_ptr<OperationContinueRule>> continueRules;
  const std::vector<boost::shared_ptr<OperationContinueRule>> noContinueRules;
  binder->bind("operationContinueRulesV2", continueRules, &noContinueRules);
  for (const boost::shared_ptr<OperationContinueRule>& rule : continueRules) {
    // Continue mode is switched on before the rule joins the comparator, ahead of the comparators
    // added below.
    rule->setContinueMode(true);
    comparator->strategys.push_back(rule);
  }

  static const Json::Value kNoneListed(Json::arrayValue);
  // The merge comes before the two comparator lists are read by type name, and the local holds its
  // result until setBind returns.
  const BinderRegisterMerge comparators =
      mergeIntoBinderRegister(binder, aps::Singleton<ScheduleComparatorModules>::instance());
  QuexalComparatorList header;
  binder->bindDynamicTypeImp("bestScheduleComparatorForHeader", header, &kNoneListed);
  // A missing or empty header list still leaves one comparator in this place, the one for the
  // begin time.
  if (header.empty()) header.push_back(boost::make_shared<ScheduleComparatorForEarlistBeginTime>());
  comparator->addStrategys(header);
  QuexalComparatorList strategies;
  binder->bindDynamicTypeImp("scheduleStrategys", strategies, &kNoneListed);
  comparator->addStrategys(strategies);
  parameter->sortStrategyForResource = comparator;

  // The copy is taken once all three groups are in the comparator; taken earlier, it would lack
  // those added later.
  const boost::shared_ptr<OperationSelectionStrategyForQuexal> selection =
      boost::make_shared<OperationSelectionStrategyForQuexal>(boost::make_shared<aps::ScheduleComparator>(*comparator));
  SpecialRuleModulesForQuexal specialRules;
  const BinderRegisterMerge special = mergeIntoBinderRegister(binder, specialRules);
  std::vector<boost::shared_ptr<objweave::Object>> rules;
  binder->bindDynamicTypeImp("rules", rules, &kNoneListed);
  for (const boost::shared_ptr<objweave::Object>& rule : rules) {
    // Rules of other types do not reach the selection, but they are still kept in rules_ below.
    if (auto consolidated = boost::dynamic_pointer_cast<ConsolidatedScheduling>(rule)) {
      selection->appendConsolidatedScheduling(consolidated);
    }
  }
  parameter->sortStrategyForOperation = selection;
  parameter->setDirection(aps::DirectionEnum::Positive);

  // The members change only after all reads are done, so a read that throws leaves the earlier
  // solver and parameter in place.
  solver_ = solver;
  parameter_ = parameter;
  rules_.insert(rules_.end(), rules.begin(), rules.end());
}

}  // namespace algorithm
