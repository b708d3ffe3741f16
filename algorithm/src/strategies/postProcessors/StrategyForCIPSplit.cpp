/*
 * Decides for each placement whether its main resource needs a cleaning, using rules per resource
 * read from a JSON file. Each working rule has a processor with a running state that lasts from
 * one placement to the next. Loading sorts the rules by priority and replays the cleanups already
 * on the plan, so the states start in step with it. Placing an operation first saves the states,
 * then applies resets and runs the rules in priority order. The saved states return on a refusal
 * or a rollback and are dropped once the placement is made effective.
 */
#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/QuexalKeys.h"
#include "algorithm/strategies/postProcessors/CIPProcessors.h"
#include "algorithm/strategies/postProcessors/CleanupPlacement.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"
#include "objweave/TimeConverters.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// Where a cleaning goes when the target has no piece before it.
const ptime kCipNoPieceBegin(boost::gregorian::date(1991, 1, 1), boost::posix_time::time_duration(1, 1, 1));

// A rule without specs matches even a null operation. Otherwise a work order is required, and it
// must have each of the specs with the given value.
bool cipRuleMatches(const StrategyForCIPSplit::CIP& rule, const aps::Operation* operation) {
  if (rule.specs.empty()) return true;
  const boost::shared_ptr<aps::WorkOrder> order = operation ? operation->getWorkOrder() : nullptr;
  if (!order) return false;
  for (const StrategyForCIPSplit::CIP::Spec& spec : rule.specs) {
    if (!order->hasSpec(spec.name, Json::Value(spec.value))) return false;
  }
  return true;
}

// The operation of the last piece on the plan; null for an empty plan.
aps::Operation* cipLastOperation(const aps::Solution* plan) {
  if (!plan || plan->getAllSchedules().empty()) return nullptr;
  return plan->getAllSchedules().back()->getOperation();
}

// A plain step that only carries a rollback record.
class CipRecordOnlyStep : public aps::PostProcessForSchedule {
 public:
  explicit CipRecordOnlyStep(const std::vector<aps::Operation*>& from) { record = from; }
};

}  // namespace

// ---- CIPProcessor ---------------------------------------------------------

StrategyForCIPSplit::CIPProcessor::CIPProcessor(boost::shared_ptr<aps::Schedule> cleanupTemplate,
                                                Json::Value changeType)
    : template_(std::move(cleanupTemplate)) {
  descriptor_[Quexal::KEY_CHANGE_TYPE] = Json::Value(Json::arrayValue);
  descriptor_[Quexal::KEY_CHANGE_TYPE].append(changeType);
  descriptor_[Quexal::KEY_CHANGE_CATEGORY] = Json::Value(Json::arrayValue);
  descriptor_[Quexal::KEY_CHANGE_CATEGORY].append("CLEANING_DISINFECTION");
}

StrategyForCIPSplit::CIPProcessor::~CIPProcessor() = default;

// The result is true when no cleaning could be installed and false on success, so callers must not
// read it as a success flag.
bool StrategyForCIPSplit::CIPProcessor::setCIP(aps::OperationSchedule* target) const {
  const boost::shared_ptr<aps::CleanupSchedule> cleaning =
      boost::dynamic_pointer_cast<aps::CleanupSchedule>(template_->clone());
  if (!cleaning) return true;
  // The cleaning takes over from a cleanup the target already has, so it lasts at least as long: a
  // 30 minute template over a 45 minute cleanup gives 45 minutes.
  boost::posix_time::time_duration dur = template_->getStaticDur();
  if (const aps::WorkSchedule* current = target->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule)) {
    if (current->getStaticDur() > dur) dur = current->getStaticDur();
  }
  cleaning->setStaticDur(dur);
  cleaning->setDynamicDur(dur);
  ptime begin = kCipNoPieceBegin;
  for (const aps::WorkSchedule* piece : target->getWorkSchedules()) {
    // Cleanup pieces are passed over, so the cleaning begins where production ends and not behind
    // the cleanup it replaces.
    if (piece->type() != aps::ScheduleTypeEnum::cleanupSchedule && occupiesTime(piece)) begin = piece->endTime();
  }
  const aps::Schedule::Block block = installCleanupAt(*target, cleaning, begin);
  if (block.empty()) return true;
  // The dynamic duration follows the block actually found, while the static one keeps the
  // requested length. The static one is written to the extra data, from which initCIPProcessors
  // reads it back.
  cleaning->setDynamicDur(block.getTotalDur());
  Json::Value info = descriptor_;
  info[Quexal::CIP_KEY::DUR_FOR_CIP] = objweave::BoostTimeDurationConverter().toString(cleaning->getStaticDur());
  cleaning->setExtra(Quexal::CIP_KEY::CIP, info);
  return false;
}

// ---- binding --------------------------------------------------------------

void StrategyForCIPSplit::CIP::Spec::setBind(objweave::Binder* binder, bool) {
  binder->bind("name", name, nullptr);
  binder->bind("value", value, nullptr);
}

void StrategyForCIPSplit::CIP::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("toleranceDur", toleranceDur, &toleranceDur);
  binder->bind("changeDur", changeDur, &changeDur);
  binder->bind("continuousDur", continuousDur);
  binder->bind("count", count);
  binder->bind("changeType", changeType, &changeType);
  binder->bind("priority", priority, &priority);
  binder->bind("specs", specs, &specs);
  // Processors are built on decoding only. A continuous duration takes precedence over a count,
  // and a rule with neither gets no processor and is skipped when rules run.
  if (!decoding) return;
  const boost::shared_ptr<aps::CleanupSchedule> cleaning = aps::TBQ_SharedNew<aps::CleanupSchedule>(changeDur);
  cleaning->setStaticDur(changeDur);
  if (continuousDur) {
    processor = boost::make_shared<CIPProcessForDur>(cleaning, changeType, toleranceDur, *continuousDur);
  } else if (count) {
    processor = boost::make_shared<CIPProcessForCounter>(*count, cleaning, changeType);
  } else {
    processor.reset();
  }
}

void StrategyForCIPSplit::ResourceCIP::setBind(objweave::Binder* binder, bool) {
  binder->bind("resourceId", resourceId, &resourceId);
  binder->bind("continuousInfo", continuousInfo, &continuousInfo);
}

StrategyForCIPSplit::StrategyForCIPSplit() : fileName_("resourceCIPs.json") {}
StrategyForCIPSplit::~StrategyForCIPSplit() = default;

void StrategyForCIPSplit::setBind(objweave::Binder* binder, bool) { binder->bind("fileName", fileName_, &fileName_); }

// The copy carries the rollback record but no rules and no saved states, so rolling it back leaves
// the running states of this strategy alone.
aps::PostProcessForSchedule* StrategyForCIPSplit::clone() const { return new CipRecordOnlyStep(record); }

// ---- loading and replay ---------------------------------------------------

void StrategyForCIPSplit::init(aps::ApsContext* context) {
  const std::string path = (boost::filesystem::path(context->inputFolder) / fileName_).string();
  boost::system::error_code error;
  // A missing file is logged and not fatal; the rules stay as they were, because they are cleared
  // only after a successful read.
  if (!boost::filesystem::exists(path, error)) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "资源清洗消毒文件:" + path + "不存在！");
    return;
  }
  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<ResourceCIP>> read(bind.decodeFile<std::vector<ResourceCIP>>(path));
  rules_.clear();
  // The pending pointer refers to a list inside rules_, so it must not outlive the clearing of the
  // map.
  pendingRules_ = nullptr;
  pendingStates_.clear();
  for (const ResourceCIP& resource : *read) {
    CIPs& list = rules_[resource.resourceId];
    // A resource listed more than once in the file gets all its rules joined in one list.
    list.insert(list.end(), resource.continuousInfo.begin(), resource.continuousInfo.end());
  }
  for (auto& entry : rules_) {
    // The ascending order is needed by the binary search in resetCIP and sets the order in which
    // rules run. Rules of equal priority keep their order from the file.
    std::stable_sort(entry.second.begin(), entry.second.end(),
                     [](const CIP& a, const CIP& b) { return a.priority < b.priority; });
  }
  initCIPProcessors(context);
}

void StrategyForCIPSplit::initCIPProcessors(aps::ApsContext* context) {
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (!resource || resource->resourceType != aps::ResourceTypeEnum::mainResource) continue;
    if (!rules_.count(resource->resourceId) || !resource->getCurentSolution()) continue;
    const std::vector<aps::Schedule*> pieces = resource->getCurentSolution()->getAllSchedules();
    for (aps::Schedule* piece : pieces) {
      auto* cleanup = dynamic_cast<aps::CleanupSchedule*>(piece);
      if (!cleanup || !cleanup->getOperation()) continue;
      const Json::Value info = cleanup->getExtra(Quexal::CIP_KEY::CIP);
      if (!info.isNull()) {
        // The recorded length replaces the static duration before the replay; a cleanup without
        // the record keeps its own.
        cleanup->setStaticDur(
            objweave::BoostTimeDurationConverter().fromString(info[Quexal::CIP_KEY::DUR_FOR_CIP].asString()));
      }
      const boost::shared_ptr<aps::Operation> operation = cleanup->getOperation()->shared_from_this();
      if (!operation->getSchedule()) continue;
      boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
      // An operation that was not split stands as its own parent.
      if (!parent) parent = operation;
      const Parameter parameter(parent, operation);
      if (!parameter.mainResource) continue;
      processMaximizeProduction(parameter);
      // Nothing is to be applied here: the work is already on the plan, and the replay only brings
      // the running states up to date, with the switch-over reset first as in process.
      processConinuous(parameter, false);
    }
  }
}

// ---- placement ------------------------------------------------------------

const StrategyForCIPSplit::CIPs* StrategyForCIPSplit::rulesOf(const Parameter& parameter) const {
  if (!parameter.mainResource || !parameter.mainResource->resource()) return nullptr;
  const auto found = rules_.find(parameter.mainResource->resource()->resourceId);
  return found == rules_.end() ? nullptr : &found->second;
}

void StrategyForCIPSplit::resetCIP(const CIPs& rules, int priority, const CIPProcessor* keep) {
  // Priority 0 resets nothing. Otherwise rules of this or a higher number are reset: for
  // priorities 1, 2, 2, 5 and a wanted 2, the last three are, except the one named by keep.
  if (priority == 0) return;
  const auto from = std::lower_bound(rules.begin(), rules.end(), priority,
                                     [](const CIP& rule, int wanted) { return rule.priority < wanted; });
  for (auto it = from; it != rules.end(); ++it) {
    if (it->processor && it->processor.get() != keep) it->processor->reset();
  }
}

void StrategyForCIPSplit::resetBySwitchCleanup(const Parameter& parameter, const aps::Schedule* cleanup) {
  const CIPs* rules = rulesOf(parameter);
  if (!rules) return;
  const boost::shared_ptr<aps::Solution>& plan = parameter.mainResource->getSolution();
  if (!plan || plan->getAllSchedules().empty()) return;
  const auto* switchCleanup = dynamic_cast<const aps::CleanupSchedule*>(cleanup);
  if (!switchCleanup) return;
  const Json::Value priority = switchCleanup->getExtra(Quexal::KEY_PRIORITY);
  // Only an integer priority in the cleanup's extra data causes a reset; a switch-over without one
  // leaves the running states as they are.
  if (priority.isInt()) resetCIP(*rules, priority.asInt(), nullptr);
}

int StrategyForCIPSplit::processMaximizeProduction(const Parameter& parameter) {
  resetBySwitchCleanup(parameter, parameter.splitted->getSchedule()->getCarriedCleanup().get());
  return 0;
}

int StrategyForCIPSplit::processConinuous(const Parameter& parameter, bool apply) {
  const CIPs* rules = rulesOf(parameter);
  if (!rules || rules->empty()) return kernel::Accepted;
  const aps::Operation* previous = cipLastOperation(parameter.mainResource->getSolution().get());
  const CIPProcessor::Parameter run{*parameter.parentOperation, *parameter.splitted};

  // These resets are finished before any rule is processed, so a rule late in the list can still
  // reset one of equal priority that stands before it.
  for (const CIP& rule : *rules) {
    if (rule.processor && rule.processor->needResetCip(run)) resetCIP(*rules, rule.priority, nullptr);
  }
  for (const CIP& rule : *rules) {
    if (!rule.processor) continue;
    const bool matches = cipRuleMatches(rule, parameter.splitted.get());
    // A run lasts only while neighbouring operations both match the rule. If either the last one
    // on the plan or this one does not, the rule starts afresh; on an empty plan there is no
    // neighbour to break the run.
    if (previous && !(matches && cipRuleMatches(rule, previous))) rule.processor->reset();
    if (!matches) continue;
    // Result 0 ends the pass: the rule keeps its own state and the others of its priority or a
    // higher number are reset. Results 1 and 3 leave at once with a refusal or a permitted retry,
    // and any other value goes on to the next rule.
    switch (rule.processor->process(run, apply)) {
      case 0:
        resetCIP(*rules, rule.priority, rule.processor.get());
        return kernel::Accepted;
      case 1:
        return kernel::Rejected;
      case 3:
        return kernel::RetryAllowed;
      default:
        break;
    }
  }
  return kernel::Accepted;
}

kernel::ProcessStatus StrategyForCIPSplit::process(const Parameter& parameter) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = parameter.splitted->getSchedule();
  // The previous operation's switch-over cleanup goes in now, so that the
  // rules below see it; committing it a second time later would lose the
  // piece it replaced, so the placement carries it no more.
  boost::shared_ptr<aps::Schedule> switchCleanup = schedule->getCarriedCleanup();
  if (switchCleanup && aps::OperationSchedule::replaceSchedule(switchCleanup)) {
    schedule->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
  }
  const CIPs* rules = rulesOf(parameter);
  std::vector<CIPProcessor::RunState> before;
  if (rules) {
    // Saved before the switch-over reset, so that restoring undoes that reset too. Rules without a
    // processor get a blank entry to keep the indexes in line with the rule list.
    for (const CIP& rule : *rules)
      before.push_back(rule.processor ? rule.processor->getState() : CIPProcessor::RunState());
  }
  resetBySwitchCleanup(parameter, switchCleanup.get());
  const int status = processConinuous(parameter, true);
  if (!rules) return static_cast<kernel::ProcessStatus>(status);
  if (status == kernel::Rejected) {
    for (std::size_t i = 0; i < rules->size(); ++i) {
      if ((*rules)[i].processor) (*rules)[i].processor->setState(before[i]);
    }
  } else if (status == kernel::Accepted && !pendingRules_) {
    pendingRules_ = rules;
    pendingStates_ = std::move(before);
  }
  return static_cast<kernel::ProcessStatus>(status);
}

void StrategyForCIPSplit::rollback() {
  // Without a pending entry there is nothing to restore, as a refused placement has already put
  // its states back in process.
  if (pendingRules_) {
    for (std::size_t i = 0; i < pendingRules_->size() && i < pendingStates_.size(); ++i) {
      if ((*pendingRules_)[i].processor) (*pendingRules_)[i].processor->setState(pendingStates_[i]);
    }
    pendingRules_ = nullptr;
    pendingStates_.clear();
  }
  PostProcessForSchedule::rollback();
}

void StrategyForCIPSplit::makeEffective() {
  // From here on the states reached by the rules stand, and a later rollback can no longer undo
  // them.
  pendingRules_ = nullptr;
  pendingStates_.clear();
  PostProcessForSchedule::makeEffective();
}

}  // namespace algorithm
