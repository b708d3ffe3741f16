/*
 * Places one operation by trying its resource combinations and committing the best result. Each
 * combination passes through the pre-process step, the assign strategy and the comparator; the
 * survivors are ranked, and the head alone goes to the post-process chain, which accepts it or has
 * it rolled back. The comparator and the strategy come from init(), which must run before any
 * placement, while the pre- and post-process steps can be replaced earlier through the binder. The
 * split and no-split helpers build on the same ranking, selection and binding.
 */
#include "kernel/utility/IOperationAssignHelper.h"

#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "kernel/strategy/PreSplitForMainResourceWrapper.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"
#include "objweave/KeyRecorder.h"

namespace aps {

namespace {

// Comparator results: 0 puts the first argument ahead, and 3, looked for by comparing a schedule
// with itself, rules that schedule out altogether.
constexpr int kAssignFirstBetter = 0;
constexpr int kVeto = 3;

const char* const kTimeNotFound = "TIME_NOT_FOUND";

// The chain every helper starts with: commit, without making a split
// effective.
Json::Value defaultPostProcess() {
  Json::Value step(Json::objectValue);
  step["makeEffective"]["justSetAssign"] = true;
  Json::Value json(Json::objectValue);
  json["postProcessors"]["strategies"].append(step);
  return json;
}

int compare(const IScheduleComparator& comparator, const OperationSchedule* first, const OperationSchedule* second) {
  ScheduleComparatorParameter parameter;
  parameter.first = first;
  parameter.second = second;
  return comparator.compare(parameter);
}

bool sameName(const std::string& a, const char* b) { return boost::algorithm::iequals(a, b); }

// The first "makeEffective" step of `steps` (a list, or an object holding
// "strategies"; nested "postProcessors" chains included) whose
// "justSetAssign" differs from `wanted`: the key path below the steps to its
// "justSetAssign", or empty when every such step agrees.
std::vector<std::string> justSetAssignOtherThan(const Json::Value& steps, bool wanted) {
  // With `wanted` true, {"strategies": [{"makeEffective": {}}]} gives the path strategies, 0,
  // makeEffective, justSetAssign. A bare list gives the same path without its first element. Names
  // match in any letter case, and the path keeps the spelling found in the settings so that an
  // error can point at it.
  const Json::Value* list = &steps;
  std::vector<std::string> path;
  if (steps.isObject()) {
    for (const std::string& key : steps.getMemberNames()) {
      if (!sameName(key, "strategies")) continue;
      list = &steps[key];
      path.push_back(key);
    }
  }
  if (!list->isArray()) return {};
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& step = (*list)[i];
    if (!step.isObject()) continue;
    for (const std::string& name : step.getMemberNames()) {
      const Json::Value& settings = step[name];
      std::vector<std::string> found;
      if (sameName(name, "makeEffective")) {
        // A flag that is missing or not a boolean counts as false, so an empty "makeEffective"
        // agrees with `wanted` false and clashes with `wanted` true.
        bool justSetAssign = false;
        std::string key = "justSetAssign";
        if (settings.isObject()) {
          for (const std::string& member : settings.getMemberNames()) {
            if (!sameName(member, "justSetAssign")) continue;
            key = member;
            if (settings[member].isBool()) justSetAssign = settings[member].asBool();
          }
        }
        if (justSetAssign != wanted) found = {key};
      } else if (sameName(name, "postProcessors")) {
        // A nested chain returns its own path, which is appended below this step's index and name.
        found = justSetAssignOtherThan(settings, wanted);
      }
      if (found.empty()) continue;
      std::vector<std::string> full = path;
      full.push_back(std::to_string(i));
      full.push_back(name);
      full.insert(full.end(), found.begin(), found.end());
      return full;
    }
  }
  return {};
}

void appendTimeNotFound(Json::Value* reasons, const CandidateResources& combination) {
  if (!reasons) return;
  reasons->append(Operation::getFailedReasons(kTimeNotFound, combination.mainResource, combination.toolResources));
}

// A combination on another main resource than the request must keep.
bool onOtherMain(const IOperationAssignHelper::Parameter& parameter, const CandidateResources& combination) {
  // Without a requested main resource nothing is filtered out. With one, a combination that has no
  // main resource counts as being on another.
  if (!parameter.assignedResources || !parameter.assignedResources->mainResource) return false;
  return !combination.mainResource || combination.mainResource->resource().get() != parameter.assignedResources->mainResource;
}

void logCandidates(const std::list<IOperationAssignHelper::BestSchedule>& ranked, const Operation& operation) {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  // Checked before the text is built, because dumping every candidate's schedule would otherwise
  // be paid for on each placement.
  if (!root.isEnabledFor(log4cplus::DEBUG_LOG_LEVEL)) return;
  std::ostringstream text;
  text << "schedules info:" << operation.getId() << "\n";
  for (const IOperationAssignHelper::BestSchedule& candidate : ranked) {
    text << "R:";
    for (const boost::shared_ptr<CandidateResource>& resource :
         candidate.schedule->getCandidateResources()->getAllResources()) {
      const boost::shared_ptr<Resource> held = resource->resource();
      text << (held ? held->resourceId : std::string()) << " p:" << resource->getImpl()->priority << ",";
    }
    text << candidate.operation->getId() << " schedule:" << candidate.schedule->dumpAsRaw() << "\n";
  }
  LOG4CPLUS_DEBUG(root, text.str());
}

// What the pre-process step wants placed on one combination.
PreProcessForSchedule::Result askPreProcess(const PreProcessForSchedule& preProcess,
                                            const IOperationAssignHelper::Parameter& parameter,
                                            const boost::shared_ptr<CandidateResources>& combination) {
  PreProcessForSchedule::Parameter pre;
  pre.candidateResources = combination;
  pre.operation = parameter.operation;
  pre.remainingOperations = parameter.remainingOperations;
  return preProcess.process(pre);
}

// A placement must keep the links to the neighbours already on the plan on
// both sides; one that does not is no placement.
bool breaksPlacedNeighbour(const OperationSchedule& schedule) {
  return schedule.breaksPlacedSuccessor() || schedule.breaksPlacedPredecessor();
}

}  // namespace

IOperationAssignHelper::Parameter::Parameter(Operation* op, const boost::posix_time::ptime& begin,
                                             const boost::posix_time::ptime& end, const AssignedResources* assigned)
    : operation(op), assignedResources(assigned), beginTime(begin), endTime(end) {}

IOperationAssignHelper::Parameter::Parameter(Operation* op, const SchedulingParameter& scheduling,
                                             const AssignedResources* assigned)
    : Parameter(op, scheduling.beginTime, scheduling.endTime, assigned) {}

IOperationAssignHelper::IOperationAssignHelper() : IOperationAssignHelper(boost::make_shared<PreProcessForSchedule>()) {}

IOperationAssignHelper::IOperationAssignHelper(boost::shared_ptr<PreProcessForSchedule> pre)
    : preProcess(std::move(pre)), preSplit(boost::make_shared<PreSplitForMainResourceWrapper>()) {
  // A helper thus has a usable chain even if setBind() is never called; binding or a derived
  // constructor may replace it.
  postProcess = createPostProcess(defaultPostProcess());
}

IOperationAssignHelper::~IOperationAssignHelper() = default;

boost::shared_ptr<PostProcessForSchedule> IOperationAssignHelper::createPostProcess(const Json::Value& json) {
  // Offers this helper to the objects being created, under the name "helper".
  const std::map<std::string, IOperationAssignHelper*> foreign{{"helper", this}};
  return RegistersManager::createObj<boost::shared_ptr<PostProcessForSchedule>>(RegistersKey::POST_PROCESS, json,
                                                                                 &foreign);
}

bool IOperationAssignHelper::isSplitHelper() const { return false; }

void IOperationAssignHelper::setBind(objweave::Binder* binder, bool) {
  // Declared outside the branch so that it lives until the bind at the end is done; the
  // pre-process classes have to be registered while "preProcess" is being decoded.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &RegistersManager::getOrCreateRegister(RegistersKey::PRE_PROCESS));
  }
  // The default settings for "preProcess": a step that does nothing.
  Json::Value doNothing(Json::objectValue);
  doNothing["doNothing"] = Json::Value(Json::objectValue);
  binder->bindDynamicTypeImp("preProcess", preProcess, &doNothing);
}

void IOperationAssignHelper::init(ApsContext* context) {
  if (preProcess) preProcess->init(context);
  BOOST_ASSERT_MSG(postProcess, "an assign helper needs a post-process step");
  postProcess->init(context);
  BOOST_ASSERT_MSG(context && context->schedulingParameter, "an assign helper needs the scheduling parameter");
  // The two-argument overload fills in the comparator and the assign strategy, without which
  // genSchedules() and genMostSuitableSchedule() stop at their assertion.
  init(context->schedulingParameter->sortStrategyForResource, context->schedulingParameter->assignStrategyForOperation);
}

void IOperationAssignHelper::init(boost::shared_ptr<IScheduleComparator> newComparator,
                                  boost::shared_ptr<OperationAssignStrategy> strategy) {
  comparator = std::move(newComparator);
  setAssignStrategy(std::move(strategy));
}

void IOperationAssignHelper::setAssignStrategy(boost::shared_ptr<OperationAssignStrategy> strategy) {
  assignStrategy = std::move(strategy);
}

bool IOperationAssignHelper::goesFirst(const BestSchedule& later, const BestSchedule& earlier) const {
  // Any result other than 0 leaves the earlier schedule in front. The argument order matters: the
  // challenger is passed first, so it has to win outright to move ahead.
  return compare(*comparator, later.schedule.get(), earlier.schedule.get()) == kAssignFirstBetter;
}

void IOperationAssignHelper::mergeRanked(std::list<BestSchedule>& into, std::list<BestSchedule>& from) const {
  // Both lists must already be ranked. Taking lower as better, merging 2, 4b into 1, 4a steps past
  // 1, puts 2 before 4a, steps past 4a because 4b does not beat it, and then moves the rest over:
  // 1, 2, 4a, 4b. Nodes are spliced rather than copied, and `from` ends up empty.
  auto at = into.begin();
  while (!from.empty()) {
    if (at == into.end()) {
      into.splice(into.end(), from);
      break;
    }
    if (goesFirst(from.front(), *at)) {
      into.splice(at, from, from.begin());
    } else {
      ++at;
    }
  }
}

void IOperationAssignHelper::rank(std::list<BestSchedule>& list) const {
  // Bottom-up: runs of doubling length, each merged with the run before it,
  // so equal elements never change their relative order.
  std::list<std::list<BestSchedule>> runs;
  while (!list.empty()) {
    runs.emplace_back();
    runs.back().splice(runs.back().end(), list, list.begin());
  }
  while (runs.size() > 1) {
    // Each pass merges neighbouring pairs, and an odd run at the end waits for the next pass: five
    // candidates go from 5 runs to 3, then 2, then 1. Only neighbours may be merged, with the
    // earlier run as the target, or ties would lose their order.
    for (auto earlier = runs.begin(); earlier != runs.end();) {
      auto later = std::next(earlier);
      if (later == runs.end()) break;
      mergeRanked(*earlier, *later);
      runs.erase(later);
      ++earlier;
    }
  }
  if (!runs.empty()) list.splice(list.end(), runs.front());
}

// Collects each schedule that the strategy could place and the comparator did not veto, and
// returns them best first. Nothing is committed here, and the operation's own schedule is not set;
// that is left to selectBestSchedule(). An empty list means no combination worked out, with the
// causes added to failedReasons where the caller supplied it.
std::list<IOperationAssignHelper::BestSchedule> IOperationAssignHelper::genSchedules(const Parameter& parameter,
                                                                                    const Candidates& mains) const {
  BOOST_ASSERT_MSG(preProcess && assignStrategy && comparator, "an assign helper is used before init");
  std::list<BestSchedule> result;
  Operation* const operation = parameter.operation;
  const auto visit = [&](const boost::shared_ptr<CandidateResources>& combination, bool&) {
    if (onOtherMain(parameter, *combination)) return true;
    const PreProcessForSchedule::Result answer = askPreProcess(*preProcess, parameter, combination);
    // A combination the pre-process step offers nothing on (a linked partner
    // with nothing left to run beside, a route too long) finds no time: work
    // left unplaced for it says so.
    if (answer.entries.empty()) appendTimeNotFound(parameter.failedReasons, *combination);
    // One combination may yield several entries, and an entry may name another operation than the
    // requested one. Each schedule is therefore built for, and later stored with, the entry's own
    // operation.
    for (const PreProcessForSchedule::Result::Data& entry : answer.entries) {
      const boost::shared_ptr<OperationSchedule> schedule =
          TBQ_SharedNew<OperationSchedule>(entry.operation.get(), entry.candidateResources);
      schedule->init();
      OperationAssignParameter assignParameter(parameter.beginTime, parameter.endTime, schedule.get(),
                                               entry.candidateResources, parameter.extraBegin, parameter.extraEnd);
      assignParameter.reported = parameter.reported;
      // The neighbour check has to follow assign(), since it judges the times the strategy has
      // just filled in. When `reported` is set the check is skipped, so a schedule that breaks a
      // link to a placed neighbour stays a candidate.
      if (!assignStrategy->assign(assignParameter) || (!parameter.reported && breaksPlacedNeighbour(*schedule))) {
        appendTimeNotFound(parameter.failedReasons, *combination);
        continue;
      }
      // Comparing the schedule with itself asks whether it is acceptable at all. Vetoed schedules
      // are dropped before ranking, so mergeRanked() never has to order one, and no failure reason
      // is added for them.
      if (compare(*comparator, schedule.get(), schedule.get()) == kVeto) continue;
      result.push_back(BestSchedule{schedule, entry.operation});
    }
    return true;
  };
  CandidateResources::enumCandidateResources(operation, mains, operation->getToolCandidateResources(), visit,
                                             parameter.assignedResources, parameter.failedReasons,
                                             parameter.reported);
  rank(result);
  return result;
}

IOperationAssignHelper::BestSchedule IOperationAssignHelper::genMostSuitableSchedule(const Parameter& parameter) const {
  return genMostSuitableSchedule(parameter, parameter.operation->getMainCandidateResources());
}

// Finds the best schedule in a single pass, keeping just the running leader instead of a ranked
// list. The winner is set on its operation, but the post-process chain does not run, so the result
// is a proposal and not a commitment.
IOperationAssignHelper::BestSchedule IOperationAssignHelper::genMostSuitableSchedule(const Parameter& parameter,
                                                                                    const Candidates& mains) const {
  BOOST_ASSERT_MSG(preProcess && assignStrategy && comparator, "an assign helper is used before init");
  BestSchedule best;
  Operation* const operation = parameter.operation;
  const auto visit = [&](const boost::shared_ptr<CandidateResources>& combination, bool&) {
    if (onOtherMain(parameter, *combination)) return true;
    const PreProcessForSchedule::Result answer = askPreProcess(*preProcess, parameter, combination);
    for (const PreProcessForSchedule::Result::Data& entry : answer.entries) {
      const boost::shared_ptr<OperationSchedule> schedule =
          TBQ_SharedNew<OperationSchedule>(entry.operation.get(), entry.candidateResources);
      schedule->init();
      OperationAssignParameter assignParameter(parameter.beginTime, parameter.endTime, schedule.get(),
                                               entry.candidateResources);
      assignParameter.reported = parameter.reported;
      if (!assignStrategy->assign(assignParameter) || (!parameter.reported && breaksPlacedNeighbour(*schedule))) {
        appendTimeNotFound(parameter.failedReasons, *combination);
        if (!best.schedule) operation->setSchedule(boost::shared_ptr<OperationSchedule>());
        continue;
      }
      // A candidate the comparator finds unacceptable is never the answer,
      // here no more than when the candidates are ranked for a commit.
      if (compare(*comparator, schedule.get(), schedule.get()) == kVeto) {
        if (!best.schedule) operation->setSchedule(boost::shared_ptr<OperationSchedule>());
        continue;
      }
      // Only an outright win replaces the leader, so the first of several equals stays, as in
      // rank(). If B beats A and C merely equals B, B is returned.
      if (!best.schedule || compare(*comparator, schedule.get(), best.schedule.get()) == kAssignFirstBetter) {
        best = BestSchedule{schedule, entry.operation};
      }
    }
    return true;
  };
  CandidateResources::enumCandidateResources(operation, mains, operation->getToolCandidateResources(), visit,
                                             parameter.assignedResources, parameter.failedReasons,
                                             parameter.reported);
  if (best.schedule) {
    // The winner may belong to an operation that the pre-process step put forward, so the schedule
    // goes to that one and not necessarily to the requested operation.
    best.operation->setSchedule(best.schedule);
  } else {
    operation->setSchedule(boost::shared_ptr<OperationSchedule>());
  }
  return best;
}

kernel::ProcessStatus IOperationAssignHelper::selectBestSchedule(const std::list<BestSchedule>& ranked,
                                                                 const Parameter& parameter) const {
  logCandidates(ranked, *parameter.operation);
  // With no candidate the chain is never started, so there is nothing to roll back.
  if (ranked.empty()) return kernel::Rejected;
  const BestSchedule& head = ranked.front();
  // The chain receives the operation and not the schedule, so the schedule must be set before
  // process() runs. Only the head is tried: if the chain turns it down, the runners-up are not
  // offered.
  head.operation->setSchedule(head.schedule);

  PostProcessForSchedule::Parameter post(head.operation->getParentOperationPtr(), head.operation);
  post.remainingOperations = parameter.remainingOperations;
  post.beginTime = parameter.beginTime;
  post.selectionCache = parameter.selectionCache;
  post.failedReasons = parameter.failedReasons;
  post.nestedAssign = parameter.nestedAssign;

  BOOST_ASSERT_MSG(postProcess, "an assign helper needs a post-process step");
  const kernel::ProcessStatus status = postProcess->process(post);
  // Both outcomes undo what the chain did, so that a caller may try again from the same state. The
  // schedule set above stays on its operation; clearing it is left to the caller.
  if (status == kernel::Rejected || status == kernel::RetryAllowed) postProcess->rollback();
  return status;
}

bool IOperationAssignHelper::assign(const Parameter& parameter) const {
  Operation* const operation = parameter.operation;
  const boost::shared_ptr<OperationSchedule>& current = operation->getSchedule();
  // An operation that already holds resources is left untouched, and false here means that this
  // call placed nothing.
  if (current && current->hasAssignedResources()) return false;

  kernel::ProcessStatus status;
  {
    // The list lives only in this block, so it lets go of the losing schedules before the
    // operation's own schedule is cleared below.
    const std::list<BestSchedule> ranked = genSchedules(parameter, operation->getMainCandidateResources());
    status = selectBestSchedule(ranked, parameter);
  }
  // There is a single attempt here: RetryAllowed counts as a failure just like Rejected. The split
  // helper runs its own retry loop around selectBestSchedule().
  if (status == kernel::Accepted) return true;
  operation->setSchedule(boost::shared_ptr<OperationSchedule>());
  return false;
}

}  // namespace aps

namespace aps {

void IOperationAssignHelper::bindPostProcessors(objweave::Binder* binder, const Json::Value& defaultSteps,
                                               bool splitKind) {
  static const std::string kKey = "postProcessors";
  // Any binder that does not decode JSON gets the current chain written out, and the function ends
  // there. The checks below apply only to settings being read.
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    Json::Value current = postProcess ? postProcess->getJsonValue4Bind() : Json::Value();
    binder->bind(kKey, current, &current);
    return;
  }
  // Keeps the post-process classes registered until the function returns, which covers both
  // reading the steps and creating the chain from them.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
      &RegistersManager::getOrCreateRegister(RegistersKey::POST_PROCESS));
  Json::Value steps;
  binder->bind(kKey, steps, &defaultSteps);
  // The steps name classes of the post-process register, each with its
  // settings: the key census walks them as such.
  if (objweave::KeyRecorder::isOn()) objweave::KeyRecorder::note(kKey, objweave::KeyRecorder::Kind::dynamic);
  Json::Value chain;
  if (steps.isArray()) {
    // Both accepted forms end up as one shape: a bare list [s] becomes {"postProcessors":
    // {"strategies": [s]}}, while an object already holding "strategies" is taken over whole,
    // other members included.
    chain[kKey]["strategies"] = steps;
  } else if (steps.isObject() && steps.isMember("strategies")) {
    chain[kKey] = steps;
  } else {
    // A helper without a post-process step could never commit anything.
    throw objweave::ParseErrorException(kKey, "should be a list of steps or an object holding \"strategies\"");
  }
  // The split kind commits a piece only through this step making it
  // effective: a piece left pending keeps its quantity unplaced and is never
  // listed under its operation. The kind without split makes the piece it
  // cuts effective itself and is handed pieces already effective, so the
  // step would list them twice.
  const std::vector<std::string> clash = justSetAssignOtherThan(steps, !splitKind);
  if (!clash.empty()) {
    objweave::ParseErrorException error(
        clash.back(), splitKind ? "should be false: \"withSplit\" commits a piece only by making it effective"
                                : "should be true: \"withoutSplit\" makes what it places effective itself");
    // The names are added from the inside out. For the path 0, makeEffective, justSetAssign the
    // error starts at justSetAssign, then receives makeEffective and 0, and finally
    // "postProcessors" as the outermost parent.
    for (auto node = std::next(clash.rbegin()); node != clash.rend(); ++node) error.addParentNodeName(*node);
    error.addParentNodeName(kKey);
    throw error;
  }
  try {
    // Reached only after the clash check, so rejected settings leave the previous chain in place.
    postProcess = createPostProcess(chain);
  } catch (objweave::ParseErrorException& error) {
    // Adds the outer key to the error's path before passing it on, so that the message locates the
    // fault within the whole settings.
    error.addParentNodeName(kKey);
    throw;
  }
}

}  // namespace aps
