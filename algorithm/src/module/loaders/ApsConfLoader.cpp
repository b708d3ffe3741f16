/*
 * Reads the run's settings and installs them in the context as scheduling parameter, strategies,
 * calculators and folders. Binding fills Data4Bind first, looking up rule names in the register of
 * their own family, and processSpec then builds the objects from it. The same binding code also
 * writes settings back, so steps that make sense only for input are guarded by a check for the
 * JSON decoder. The calculators go into a process-wide manager rather than into the context.
 */
#include "algorithm/module/ApsConfLoader.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/InputDuration.h"
#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"

namespace algorithm {

namespace {

typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;
typedef std::vector<boost::shared_ptr<aps::ResourceCompareStrategy>> ResourceRules;
typedef boost::shared_ptr<objweave::BinderImpBase::Backup> RegisterScope;

const char* const kResourceSelection = "resourceSelectionStrategy";

// Class names met while this scope lives are looked up in the register of
// `family` only; the binder's previous register comes back when it ends.
RegisterScope useRegister(objweave::Binder* binder, const std::string& family) {
  // Without a binder implementation there is no register to switch, and the empty scope has
  // nothing to restore.
  if (!binder->getBinderImp()) return RegisterScope();
  return binder->getBinderImp()->regClassRegisterWithAutoRollBack(&aps::RegistersManager::getOrCreateRegister(family));
}

template <class E>
void bindEnum(objweave::Binder* binder, const std::string& key, typename E::Type& field) {
  // The wrapper starts from the field's present value and doubles as the default, so that value is
  // what a missing key falls back to.
  objweave::EnumHelper<E> word(field);
  binder->bind(key, word, &word);
  field = word.getValue();
}

const Json::Value& emptyList() {
  // The list is static because callers pass its address as a default, which has to stay valid for
  // as long as the binder uses it.
  static const Json::Value list(Json::arrayValue);
  return list;
}

// A rule list, or a single rule name standing for a one-element list whose
// rule keeps its own defaults. Only a text gets that second reading: any
// other value that is no valid list fails with the list's own error, which
// names the key and the element at fault.
void bindResourceSelection(objweave::Binder* binder, ResourceRules& rules) {
  // Rules are collected in a local list, so a failed first attempt leaves nothing half-read in the
  // caller's list.
  ResourceRules bound;
  try {
    binder->bindDynamicTypeImp(kResourceSelection, bound, &emptyList());
  } catch (const objweave::ParseErrorException& error) {
    // The error is logged even when the value turns out to be a single name and the second reading
    // succeeds.
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), error.what());
    const Json::Value* settings = binder->getJsonValue();
    const std::string key(kResourceSelection);
    const Json::Value* value =
        settings && settings->isObject() ? settings->find(key.data(), key.data() + key.size()) : nullptr;
    if (!value || !value->isString()) throw;
    std::string name;
    binder->bind(kResourceSelection, name, nullptr);
    // Built as a value rather than as text, so no name can reshape the list.
    Json::Value rule(Json::objectValue);
    // A setting with the text "X" becomes a list of one object whose only key is X and whose value
    // is an empty object, the form the list reading expects.
    rule[name] = Json::Value(Json::objectValue);
    Json::Value asList(Json::objectValue);
    asList[kResourceSelection].append(rule);
    bound.clear();
    // The second binder shares the first one's implementation, so the rule name is still looked up
    // in the register the caller put in place.
    objweave::Binder single(binder->getBinderImp(), &asList);
    single.bindDynamicTypeImp(kResourceSelection, bound, &emptyList());
  }
  rules.insert(rules.end(), bound.begin(), bound.end());
}

}  // namespace

// These dates serve as the defaults when the settings leave out an end of the horizon, because
// setBind passes each field as its own default.
ApsConfLoader::Data4Bind::Data4Bind()
    : beginTime(boost::gregorian::date(1990, 1, 1)), endTime(boost::gregorian::date(9999, 1, 1)) {}

void ApsConfLoader::Data4Bind::setBind(objweave::Binder* binder, bool) {
  bindEnum<aps::DirectionEnum>(binder, "scheduleDirection", scheduleDirection);
  bindEnum<aps::OperationAssignEnum>(binder, "operationAssignStrategy", operationAssignStrategy);
  binder->bind("beginTime", beginTime, &beginTime);
  binder->bind("endTime", endTime, &endTime);
  // A horizon that ends before it begins has no room for any placement; the
  // run would end as a plan in which nothing is placed.
  if (dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    // The check needs both ends bound and runs only while reading, so writing settings back is not
    // refused here.
    aps::refuseWindowEndingBeforeBegin("beginTime", beginTime, "endTime", endTime);
  }
  binder->bind("outputFolder", outputFolder, nullptr);
  static const std::string defaultInputFolder("./input");
  binder->bind("inputFolder", inputFolder, &defaultInputFolder);
  binder->bind("dumpDebugDetail", dumpDebugDetail, &dumpDebugDetail);
  binder->bind("noSwitchIfSameProduct", noSwitchIfSameProduct, &noSwitchIfSameProduct);
  binder->bind("inWorkOrder", inWorkOrder, &inWorkOrder);
  {
    // The block ends this scope early, so the previous register is back before the one for
    // resource rules is set. In a single block the second scope would save the operation register
    // as its previous one.
    const RegisterScope scope = useRegister(binder, aps::RegistersKey::OPERATION_COMPARE);
    binder->bindDynamicTypeImp("operatorSortStrategy", operatorSortStrategy, &emptyList());
  }
  const RegisterScope scope = useRegister(binder, aps::RegistersKey::RESOURCE_COMPARE);
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    // Writing has to bind the member itself. The reading path binds a fresh local list, which
    // would be written out empty.
    binder->bindDynamicTypeImp(kResourceSelection, resourceSelectionStrategy, &emptyList());
    return;
  }
  bindResourceSelection(binder, resourceSelectionStrategy);
}

ApsConfLoader::ApsConfLoader() = default;

ApsConfLoader::ApsConfLoader(const Data4Bind& data) : data_(data) {}

ApsConfLoader::~ApsConfLoader() = default;

// Expects data_ to be filled already, by binding or by the constructor. The context's scheduling
// parameter is replaced as a whole, so anything set on an earlier one is no longer reached through
// the context.
void ApsConfLoader::processSpec(aps::ApsContext* context) {
  const boost::shared_ptr<DefaultSchedulingParameter> parameter = boost::make_shared<DefaultSchedulingParameter>();
  context->schedulingParameter = parameter;
  parameter->beginTime = data_.beginTime;
  parameter->endTime = data_.endTime;
  // Only EarliestAvailable selects the free-time strategy; every other value of the enumeration
  // falls through to the last-assignable one.
  if (data_.operationAssignStrategy == aps::OperationAssignEnum::EarliestAvailable) {
    parameter->assignStrategyForOperation = boost::make_shared<OperationAssignStrategy4FreeTime>();
  } else {
    parameter->assignStrategyForOperation = boost::make_shared<OperationAssignStrategy4LastAssignable>();
  }

  const auto selection = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  // Clearing first leaves exactly the configured rules in the configured order, whatever the
  // strategy's constructor put there. An empty setting therefore means no rules at all.
  selection->strategies.clear();
  selection->strategies.insert(selection->strategies.end(), data_.operatorSortStrategy.begin(),
                               data_.operatorSortStrategy.end());
  selection->inWorkOrder = data_.inWorkOrder;
  parameter->sortStrategyForOperation = selection;

  const auto ranking = boost::make_shared<WeightedComparator>();
  // The list is copied but its rule objects are shared with data_, so a change to a rule's state
  // shows in both.
  ranking->strategies = data_.resourceSelectionStrategy;
  parameter->sortStrategyForResource = ranking;

  context->dataDumper = boost::make_shared<aps::DataDumper>(data_.outputFolder);

  // One manager serves the whole process, so these calculators also replace those that an earlier
  // run in the same process installed.
  aps::CalculatorMgr& calculators = aps::CalculatorMgr::instance();
  calculators.propertyCalculator = boost::make_shared<SchedulePropertyCalculator>();
  calculators.switchingTimeCalculator = boost::make_shared<DefaultSwitchingTimeCalculator>();

  context->setDumpDebugDetail(data_.dumpDebugDetail);
  context->noSwitchIfSameProduct = data_.noSwitchIfSameProduct;
  context->inputFolder = data_.inputFolder;
  parameter->setDirection(data_.scheduleDirection);
}

}  // namespace algorithm
