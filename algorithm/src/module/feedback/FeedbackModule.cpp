// The feedback module's settings, its file and its re-planning; placing one
// report and the candidate queries are in FeedbackPlacement.cpp.
#include "algorithm/module/FeedbackModule.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/localOptimizer/ResourcesLimit.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/Feedback.h"
#include "algorithm/module/PlanErasure.h"
#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "libkestrel/json/JsonHelpers.h"
#include "module/feedback/PlaceReport.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/LastScheduledRanking.h"
#include "module/plan/PlanBeforeRegrouping.h"
#include "module/plan/UnplacedReasons.h"
#include "module/plan/WorkAfterUnplaced.h"
#include "objweave/JsonBind.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

namespace {

typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

// Operations in the order the context lists them (those it does not list
// after them, in the order first met), so that every walk over a set of
// operations is the same in every run.
class ContextOrder {
 public:
  explicit ContextOrder(const aps::ApsContext& context) {
    for (aps::Operation* operation : context.getAllOperations()) rank_.emplace(operation, rank_.size());
  }
  bool operator()(aps::Operation* a, aps::Operation* b) const { return rankOf(a) < rankOf(b); }

 private:
  std::size_t rankOf(aps::Operation* operation) const { return rank_.emplace(operation, rank_.size()).first->second; }
  mutable std::unordered_map<aps::Operation*, std::size_t> rank_;
};

struct ByContextOrder {
  const ContextOrder* order;
  bool operator()(aps::Operation* a, aps::Operation* b) const { return (*order)(a, b); }
};
typedef std::set<aps::Operation*, ByContextOrder> OperationSet;

boost::shared_ptr<aps::DefaultOperationSelectStrategy> selectionBy(const char* comparator) {
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  selection->setOpertionSortStrategy(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, comparator));
  return selection;
}

// Each scheduled operation remembers its placement as its original schedule
// and leaves its resources; locked work too.
void retract(const OperationSet& operations) {
  std::vector<aps::Operation*> placed;
  for (aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule) continue;
    operation->setOrignalSchedule(schedule);
    placed.push_back(operation);
  }
  eraseFromResources(placed, std::set<aps::Operation*>(placed.begin(), placed.end()));
}

// A remainder of the glass line is planned by the glass-line steps.
bool glassLineRemainder(const aps::Operation& remainder, const aps::Operation* parent) {
  static const aps::SpecKey coating = [] {
    aps::SpecKey key;
    key.name = "膜系";
    return key;
  }();
  return remainder.hasTag("中空") || remainder.hasTag("夹层") || (parent && parent->getSpec(coating));
}

// The share of its parent's quantity each piece holds: where it begins
// in the list of pieces and how much it takes.
typedef std::map<const aps::Operation*, std::pair<double, double>> Shares;

Shares sharesOf(const aps::Operation& parent) {
  Shares shares;
  double offset = 0.0;
  for (const boost::shared_ptr<aps::Operation>& piece : parent.getSplittedOperations()) {
    shares.emplace(piece.get(), std::make_pair(offset, piece->getQuantity()));
    offset += piece->getQuantity();
  }
  return shares;
}

// A report that cuts a piece keeps the shares of the other pieces: the
// rest of the reported piece follows it in the list of pieces, where the
// piece's cut-off share lies. Every piece whose share moved all the same
// is linked anew to the pieces of its routing neighbours that its share
// overlaps now, so that the plan binds the work that really flows into it.
void keepShares(aps::Operation& parent, const Shares& before, const aps::Operation& reported,
                const aps::Operation* remainder) {
  auto* root = dynamic_cast<aps::OperationWrapper*>(&parent);
  if (!root) return;
  if (remainder) root->moveSplitOperationAfter(remainder, &reported);
  for (const auto& now : sharesOf(parent)) {
    const auto was = before.find(now.first);
    if (was != before.end() && std::abs(was->second.first - now.second.first) <= 1e-9 &&
        std::abs(was->second.second - now.second.second) <= 1e-9) {
      continue;
    }
    root->relinkSplitOperation(const_cast<aps::Operation*>(now.first));
  }
}

void markComplete(aps::Operation& operation) {
  operation.setStatus(aps::Operation::StatusEnum::complete);
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  if (parent) parent->setStatus(aps::Operation::StatusEnum::complete);
}

// The end of an operation's process piece, else of its whole placement.
boost::posix_time::ptime processEnd(const aps::OperationSchedule& schedule) {
  const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
  return process ? process->endTime() : schedule.endTime();
}

// Split sub-operations before `operation` on its routing, each with the
// earliest reported begin it comes before. Frozen pieces stay where they
// are and are not collected; the walk goes on past them.
void walkSplitPredecessors(aps::Operation* operation, const boost::posix_time::ptime& reportedBegin,
                           const FrozenWork& frozen, std::map<aps::Operation*, boost::posix_time::ptime>& found,
                           std::set<aps::Operation*>& walked) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return;
  for (aps::Operation* prev : *prevs) {
    if (prev->getType() == aps::Operation::ORIGINAL_OPERATION || !walked.insert(prev).second) continue;
    walkSplitPredecessors(prev, reportedBegin, frozen, found, walked);
    if (frozen.isFrozen(*prev)) continue;
    const auto at = found.emplace(prev, reportedBegin).first;
    if (reportedBegin < at->second) at->second = reportedBegin;
  }
}

// While it lives, each operation it names may not begin before the
// placement it had: work the reports do not push stays where it was. The
// bounds the operations had come back at its end.
class HeldToFormerBegin {
 public:
  void hold(aps::Operation& operation, const boost::posix_time::ptime& begin) {
    const auto* wrapper = dynamic_cast<const aps::OperationWrapper*>(&operation);
    const boost::shared_ptr<boost::posix_time::ptime> extra =
        wrapper ? wrapper->getExtraEarlistStart() : boost::shared_ptr<boost::posix_time::ptime>();
    saved_.emplace_back(&operation, extra);
    const boost::posix_time::ptime bound = extra && begin < *extra ? *extra : begin;
    operation.setExtraEarlistStart(boost::make_shared<boost::posix_time::ptime>(bound));
  }
  ~HeldToFormerBegin() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->first->setExtraEarlistStart(it->second);
  }

 private:
  std::vector<std::pair<aps::Operation*, boost::shared_ptr<boost::posix_time::ptime>>> saved_;
};

// Once every report stands, each operation whose rests all continue on
// one resource is tied to it: the operation's other main candidates are
// switched off, unless a piece of it that is planned again (neither
// reported nor frozen) stood elsewhere. Reported and frozen pieces keep
// their places whatever their candidates say, so the outcome is the same
// in whatever order the reports were placed.
void tieRests(const FeedbackModule& module,
              const std::vector<std::pair<boost::shared_ptr<aps::Operation>, aps::Resource*>>& rests,
              const std::map<aps::Operation*, std::vector<Feedback>, ByContextOrder>& reported,
              const FrozenWork& frozen) {
  std::map<aps::Operation*, std::set<aps::Resource*>> onto;
  std::set<const aps::Operation*> isRest;
  for (const auto& rest : rests) {
    onto[rest.first->getParentOperationPtr().get()].insert(rest.second);
    isRest.insert(rest.first.get());
  }
  for (const auto& entry : onto) {
    if (entry.second.size() != 1) continue;
    aps::Resource* resource = *entry.second.begin();
    bool elsewhere = false;
    for (const boost::shared_ptr<aps::Operation>& piece : entry.first->getSplittedOperations()) {
      if (!piece || isRest.count(piece.get()) || frozen.isFrozen(*piece) || reported.count(piece.get())) continue;
      const boost::shared_ptr<aps::OperationSchedule>& schedule =
          piece->getSchedule() ? piece->getSchedule() : piece->getOrignalSchedule();
      if (!schedule) continue;
      for (aps::Resource* used : schedule->getAssignedResources()) elsewhere = elsewhere || used != resource;
    }
    if (!elsewhere) module.disableCandidateResource(entry.first, resource);
  }
}

struct Replanning {
  const FeedbackModule& module;
  aps::ApsContext& context;
  aps::ApsContext& clone;
  const boost::shared_ptr<aps::SchedulingParameter>& newParam;
  boost::posix_time::ptime planBegin;
  // The feedback file, for the lines that name a record.
  std::string path;

  void run(const std::vector<Feedback>& records) const;
};

// A report fixes its piece with what it says was made. Where the reported
// quantity takes the piece's place (a current time, or a resource that is
// no main candidate making it), more than the piece holds would write more
// units than the operation has: such a report is refused.
void refuseInventedUnits(const FeedbackModule& module, const Feedback& merged, std::size_t index,
                         const std::string& path) {
  if (!merged.quantity) return;
  const aps::Operation& piece = *merged.operation;
  const bool replacesQuantity = merged.currentTime || !module.isFeedbackToCandidateResource(merged.resource, &piece);
  if (!replacesQuantity || !(*merged.quantity > piece.getQuantity() * (1.0 + 1e-9) + 1e-9)) return;
  std::ostringstream text;
  text << "feedbackModule: " << path << ".[" << index << "].quantity [" << *merged.quantity << "] is more than the "
       << piece.getQuantity() << " units of " << piece.getId() << ": the report would make more than the operation holds";
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), text.str());
  const ReportSource source{path, index};
  refuse(&source, piece, *merged.resource, "the report makes more units than the piece holds");
}

void Replanning::run(const std::vector<Feedback>& records) const {
  const ContextOrder order(clone);
  const ByContextOrder byOrder{&order};
  // Work on a resource's fixed timeline (frozen input and earlier reports)
  // is neither taken down nor placed again, unless a report names it: the
  // floor's word on a frozen piece moves it to the reported window.
  const FrozenWork frozen(clone);

  // 1. The reported operations, each merged into one report; every report
  // is checked before anything changes.
  std::map<aps::Operation*, std::vector<Feedback>, ByContextOrder> reported(byOrder);
  std::map<aps::Operation*, std::size_t> lastRecord;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const Feedback& record = records[index];
    if (!record.operation || !record.resource) continue;
    // An operation the plan holds no piece of has no placement to fix: its
    // work is all still to be planned, and the report cannot say which
    // share of it the floor has done.
    if (record.operation->getType() == aps::Operation::ORIGINAL_OPERATION) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "feedbackModule: " << path << ".[" << index << "].operationId ["
                                                        << record.operation->getId()
                                                        << "] is not planned: there is no piece to fix at its report");
      const ReportSource source{path, index};
      refuse(&source, *record.operation, *record.resource, "the plan holds no piece of it: there is no placement to fix");
    }
    reported[record.operation].push_back(record);
    lastRecord[record.operation] = index;
  }
  std::vector<Feedback> merged;
  std::map<const aps::Operation*, ReportSource> sources;
  for (const auto& entry : reported) {
    const ReportSource& source = sources.emplace(entry.first, ReportSource{path, lastRecord.at(entry.first)}).first->second;
    try {
      merged.push_back(toFeedback(entry.second, planBegin));
    } catch (const std::runtime_error& error) {
      refuse(&source, *entry.first, *entry.second.back().resource, error.what());
    }
    refuseInventedUnits(module, merged.back(), source.index, path);
  }

  // With no report standing, no fact moves anything: the re-plan only
  // repeats the plan it takes down, and where placing forwards one by one
  // cannot repeat it (a plan made backwards, a calendar or cycle read the
  // other way, a neighbour's candidates narrowed), that plan is put back
  // whole rather than lose work.
  std::unique_ptr<const PlanBeforeRegrouping> found;
  if (merged.empty()) found.reset(new PlanBeforeRegrouping(context));

  // 2. The split predecessors of reported work. One that ends by the
  // earliest report it comes before stays where it is; one that does not is
  // placed again backwards from the reports.
  std::map<aps::Operation*, boost::posix_time::ptime> endBy;
  for (const Feedback& report : merged) {
    std::set<aps::Operation*> walked;
    walkSplitPredecessors(report.operation, *report.processBeginTime, frozen, endBy, walked);
  }
  OperationSet backwards(byOrder);
  for (const auto& entry : endBy) {
    if (reported.count(entry.first)) continue;
    const boost::shared_ptr<aps::OperationSchedule>& schedule = entry.first->getSchedule();
    if (!schedule || !schedule->hasAssignedResources() || entry.second < processEnd(*schedule)) {
      backwards.insert(entry.first);
    }
  }

  // 3. Everything placed from the plan's begin on is planned again, frozen
  // work apart, each in the order and on the resources of its placement.
  OperationSet later(byOrder);
  for (const boost::shared_ptr<aps::Resource>& resource : clone.resources) {
    for (aps::Operation* operation : resource->getOperations(planBegin)) {
      if (!frozen.isFrozen(*operation)) later.insert(operation);
    }
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "xxxxxxxxxx:" << later.size());
  for (aps::Operation* operation : later) rememberPlacement(*operation);
  for (aps::Operation* operation : backwards) rememberPlacement(*operation);

  // 4. The reports in the lists of their resources by begin.
  std::map<const aps::Resource*, std::size_t> resourceRank;
  for (const boost::shared_ptr<aps::Resource>& resource : clone.resources) {
    resourceRank.emplace(resource.get(), resourceRank.size());
  }
  std::map<std::size_t, std::list<FeedbackWithStrategy>> byResource;
  const boost::shared_ptr<aps::OperationAssignStrategy> fixedTime =
      boost::make_shared<OperationAssignStrategy4FixedTime>();
  for (const Feedback& report : merged) {
    report.operation->setStatus(aps::Operation::StatusEnum::timeToPlan);
    const std::size_t rank = resourceRank.emplace(report.resource, resourceRank.size()).first->second;
    std::list<FeedbackWithStrategy>& list = byResource[rank];
    const auto at = std::find_if(list.begin(), list.end(), [&report](const FeedbackWithStrategy& placed) {
      return !(*placed.processBeginTime < *report.processBeginTime);
    });
    list.insert(at, FeedbackWithStrategy(report, fixedTime));
  }
  // Back-to-back reports are both facts: the cleanup marker of one stops at
  // the begin of the report after it on its resource, which is placed later.
  for (auto& entry : byResource) {
    for (auto record = entry.second.begin(); record != entry.second.end(); ++record) {
      const auto next = std::next(record);
      if (next != entry.second.end() && !(*record->processEndTime < *next->processBeginTime)) {
        record->strategy = boost::make_shared<OperationAssignStrategy4FixedTime>(*next->processBeginTime);
      }
    }
  }

  // 5. Off the plan first: the reported pieces, the predecessors placed
  // backwards, and whatever stands in a reported window on its resource or
  // on a tool its report books.
  // The rest stays in place while the reports and the predecessors are
  // placed, so that those find every neighbour they are bound by.
  OperationSet takenDown(byOrder);
  for (const auto& entry : reported) {
    if (frozen.isFrozen(*entry.first)) releaseFrozen(clone, *entry.first);
    takenDown.insert(entry.first);
  }
  takenDown.insert(backwards.begin(), backwards.end());
  // The later work of each reported resource and of the tools its report
  // books, found in one pass, so that each report looks only at the work on
  // its own resources.
  std::map<const aps::Operation*, std::set<aps::Resource*>> bookedBy;
  std::map<const aps::Resource*, std::vector<aps::Operation*>> laterOn;
  for (const Feedback& report : merged) {
    std::set<aps::Resource*>& booked = bookedBy[report.operation];
    booked = toolsOfReport(*report.operation, *report.resource);
    booked.insert(report.resource);
    for (aps::Resource* resource : booked) laterOn.emplace(resource, std::vector<aps::Operation*>());
  }
  for (aps::Operation* operation : later) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule) continue;
    for (aps::Resource* resource : schedule->getAssignedResources()) {
      const auto found = laterOn.find(resource);
      if (found != laterOn.end()) found->second.push_back(operation);
    }
  }
  for (const Feedback& report : merged) {
    const boost::posix_time::ptime begin = *report.processBeginTime;
    const boost::posix_time::ptime end = *report.processEndTime;
    for (aps::Resource* resource : bookedBy.at(report.operation)) {
      for (aps::Operation* operation : laterOn.at(resource)) {
        const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
        if (schedule->beginTime() < end && begin < schedule->endTime()) takenDown.insert(operation);
      }
    }
  }
  retract(takenDown);

  // 6. The reports at their times; the rest of their work is split off.
  clone.backlogOperations.clear();
  OperationSet handedBack(byOrder);
  std::vector<boost::shared_ptr<aps::Operation>> remainders;
  std::vector<std::pair<boost::shared_ptr<aps::Operation>, aps::Resource*>> rests;
  for (const auto& entry : byResource) {
    for (const FeedbackWithStrategy& record : entry.second) {
      later.erase(record.operation);
      const boost::shared_ptr<aps::Operation> parent = record.operation->getParentOperationPtr();
      const Shares before = parent ? sharesOf(*parent) : Shares();
      const boost::shared_ptr<aps::Operation> remainder =
          placeReport(module, &clone, record, &sources.at(record.operation));
      if (remainder) rests.emplace_back(remainder, record.resource);
      // The rest planned here follows the reported piece; a rest the glass
      // line takes, or none, leaves the pieces where they are.
      const aps::Operation* rest = nullptr;
      if (remainder && glassLineRemainder(*remainder, parent.get())) {
        for (const boost::shared_ptr<aps::Operation>& piece : parent->getSplittedOperations()) {
          piece->setStatus(aps::Operation::StatusEnum::locked);
        }
        handedBack.insert(parent.get());
      } else if (remainder) {
        remainders.push_back(remainder);
        remainder->makeTheSplitEffective(true);
        rest = remainder.get();
      }
      if (parent) keepShares(*parent, before, *record.operation, rest);
    }
  }
  tieRests(module, rests, reported, frozen);
  // A later step of the chain plans the glass line's parents.
  for (aps::Operation* parent : handedBack) context.addBacklogOperation(parent->shared_from_this());

  // The predecessors placed backwards are those the reported pieces are
  // linked to once the reports have cut their pieces: one that only feeds
  // the rest of a cut piece is planned forwards with the rest of the plan,
  // and one that a moved share links to a report is taken down now.
  {
    std::map<aps::Operation*, boost::posix_time::ptime> endNow;
    for (const Feedback& report : merged) {
      std::set<aps::Operation*> walked;
      walkSplitPredecessors(report.operation, *report.processBeginTime, frozen, endNow, walked);
    }
    OperationSet linkedNow(byOrder);
    OperationSet standing(byOrder);
    for (const auto& entry : endNow) {
      if (reported.count(entry.first)) continue;
      if (backwards.count(entry.first)) {
        linkedNow.insert(entry.first);
        continue;
      }
      const boost::shared_ptr<aps::OperationSchedule>& schedule = entry.first->getSchedule();
      if (!schedule || !schedule->hasAssignedResources() || entry.second < processEnd(*schedule)) {
        linkedNow.insert(entry.first);
        if (schedule) standing.insert(entry.first);
      }
    }
    for (aps::Operation* operation : backwards) {
      if (!linkedNow.count(operation)) later.insert(operation);
    }
    for (aps::Operation* operation : standing) {
      if (!later.count(operation)) rememberPlacement(*operation);
      later.erase(operation);
    }
    retract(standing);
    backwards.swap(linkedNow);
  }

  // 7. The predecessors that do not end before their reports, backwards
  // from them and from the rest of their successors.
  const boost::shared_ptr<aps::SchedulingParameter> passParam = boost::make_shared<aps::SchedulingParameter>();
  passParam->sortStrategyForResource = lastScheduledRanking();
  passParam->assignStrategyForOperation =
      boost::make_shared<DefaultAssignStrategy>(boost::make_shared<OperationAssignStrategy4FreeTime>());
  passParam->beginTime = clone.beginTime();
  passParam->endTime = clone.endTime();
  clone.schedulingParameter = passParam;
  passParam->sortStrategyForOperation = selectionBy(R"({ "lastStartTimeForOperation":{}})");
  passParam->setDirection(aps::DirectionEnum::Reverse);
  clone.backlogOperations.clear();
  for (aps::Operation* operation : backwards) {
    markComplete(*operation);
    clone.addBacklogOperation(operation->shared_from_this());
    later.erase(operation);
  }
  if (!backwards.empty()) module.getSolver()->processSpec(&clone);

  // 8. The rest of the plan, forwards in the order it stood, each operation
  // on the resources it stood on and not before its former begin; the rest
  // of the reported work from its report; predecessors the backward pass
  // could not place, where they fit before their reports.
  retract(later);
  const OperationSet& again = later;
  clone.schedulingParameter = newParam;
  clone.backlogOperations.clear();
  const ResourcesLimit limit(std::set<aps::Operation*>(again.begin(), again.end()));
  HeldToFormerBegin held;
  for (aps::Operation* operation : again) {
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo();
    if (last) held.hold(*operation, last->processStart);
    markComplete(*operation);
    clone.addBacklogOperation(operation->shared_from_this());
  }
  for (const boost::shared_ptr<aps::Operation>& remainder : remainders) clone.addBacklogOperation(remainder);
  for (aps::Operation* operation : backwards) {
    if (operation->getSchedule() && operation->getSchedule()->hasAssignedResources()) continue;
    clone.addBacklogOperation(operation->shared_from_this());
  }
  module.getSolver()->processSpec(&clone);
  // In a forward plan, work placed backwards to end in time for frozen work
  // waits for its predecessors as forward work does: where this pass left a
  // predecessor unplaced, what follows it comes off the plan with its reason.
  const aps::SchedulingParameter* planned = context.schedulingParameter.get();
  if (!planned || !planned->scheduleDirection || *planned->scheduleDirection != aps::DirectionEnum::Reverse) {
    std::vector<const aps::Operation*> replanned(again.begin(), again.end());
    replanned.insert(replanned.end(), backwards.begin(), backwards.end());
    for (const boost::shared_ptr<aps::Operation>& remainder : remainders) replanned.push_back(remainder.get());
    // The plan may have left a predecessor of such work unplaced before this
    // module ran (the rest of a reported piece waits for it as well). A
    // parent handed back to the chain for its glass-line rest is planned by
    // a later step, and what follows it stays.
    for (std::size_t i = 0, placed = replanned.size(); i < placed; ++i) {
      const aps::Operation* parent = replanned[i]->getParentOperationPtr().get();
      const boost::shared_ptr<std::vector<aps::Operation*>>& prevs =
          (parent ? parent : replanned[i])->getPrev4Routing();
      if (!prevs) continue;
      for (aps::Operation* prev : *prevs) {
        if (prev && !handedBack.count(prev) && leftUnplaced(*prev)) replanned.push_back(prev);
      }
    }
    takeDownWorkAfter(context, replanned);
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "总共有[" << again.size() << "]道工序需要进行自动反馈调整!");
  const std::string lost = found ? found->shortfall(context) : std::string();
  if (lost.empty()) return;
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "feedbackModule: with no report, the re-plan places less than the plan "
                                               "it took down ("
                                                   << lost << "), that plan is put back");
  found->restore(context);
}

// The re-planning hands the solver pieces to place one by one, each whole,
// on the resources and not before the begin the module leaves it, around
// work that must not move. A rule solver whose helper splits operations
// cuts those pieces again and loses the bounds; the other placing solvers
// plan whole operations or whole plans afresh (a search over orders, a
// plan led by resources, a pass at unlimited capacity, a line's own
// solver) and erase or move what the module keeps. Such a setting is
// refused while conf.json is read.
void refuseSolverThatCannotReplan(const Solver& solver, const std::string& name) {
  static const std::set<std::string> planAfresh = {"greedySolver",          "resourceLedSchedulingSolver",
                                                   "reverseModule",         "LunMarProcessModule",
                                                   "solverForQEBSheetMetal", "solverForQuexal"};
  if (planAfresh.count(name)) {
    throw objweave::ParseErrorException(
        "solver", "[" + name + "] plans operations afresh, not piece by piece around the reported and frozen work: "
                               "feedbackModule re-plans with \"solver4Rule\" and a helper that does not split");
  }
  const auto* rule = dynamic_cast<const ApsSolver4Rule*>(&solver);
  if (rule && !boost::dynamic_pointer_cast<aps::OperationAssignHelperWithoutSplit>(rule->getAssignHelper())) {
    throw objweave::ParseErrorException(
        "solver", "[" + name + "] places with a helper that splits operations: feedbackModule places each piece "
                               "whole on its own resources; give \"assignHelper\": {\"withoutSplit\": {}} or none");
  }
}

}  // namespace

FeedbackModule::FeedbackModule()
    : moduleAssignHelper(boost::make_shared<aps::OperationAssignHelperWithoutSplit>()),
      solver(boost::make_shared<ApsSolver4Rule>(moduleAssignHelper)) {}

FeedbackModule::~FeedbackModule() = default;

void FeedbackModule::setBind(objweave::Binder* binder, bool) {
  const std::string defaultName = "feedback.json";
  binder->bind("feedbackFileName", feedbackFileName, &defaultName);
  const bool keepOthers = autoAdjustOtherSchedules;
  binder->bind("autoAdjustOtherSchedules", autoAdjustOtherSchedules, &keepOthers);
  const bool keepJust = justAutoAdjust;
  binder->bind("justAutoAdjust", justAutoAdjust, &keepJust);

  // A rule solver that names no helper of its own places with the module's
  // helper, which never splits: the re-planning places each piece whole.
  Json::Value* settings = binder->getJsonValue();
  std::string solverName;
  if (settings && settings->isObject() && settings->isMember("solver") && (*settings)["solver"].isObject() &&
      (*settings)["solver"].size() == 1) {
    solverName = (*settings)["solver"].getMemberNames().front();
    Json::Value& rule = (*settings)["solver"][solverName];
    if (solverName == "solver4Rule" && rule.isObject() && !rule.isMember("assignHelper")) {
      rule["assignHelper"]["withoutSplit"] = Json::objectValue;
    }
  }
  binder->bindDynamicTypeImp("solver", solver, solver);
  if (!solver) solver = boost::make_shared<ApsSolver4Rule>(moduleAssignHelper);
  refuseSolverThatCannotReplan(*solver, solverName);

  const Json::Value earliestAvailable = libkestrel::Str2Json(R"({"EarliestAvailable":{}})");
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY));
  }
  binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, &earliestAvailable);
}

void FeedbackModule::processSpec(aps::ApsContext* context) {
  if (!context->schedulingParameter) {
    throw std::runtime_error("feedbackModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  const boost::shared_ptr<aps::SchedulingParameter> savedParam = clone->schedulingParameter;
  const boost::posix_time::ptime planBegin = clone->beginTime();

  // A module made in code, not bound, times its last pass at the earliest
  // free time, as the bound default does.
  const boost::shared_ptr<aps::OperationAssignStrategy> placing =
      assignStrategyForOperation ? assignStrategyForOperation
                                 : boost::make_shared<OperationAssignStrategy4FreeTime>();
  const boost::shared_ptr<aps::SchedulingParameter> newParam = boost::make_shared<aps::SchedulingParameter>();
  newParam->sortStrategyForResource = lastScheduledRanking();
  newParam->sortStrategyForOperation = selectionBy(R"({ "lastStartTimeForOperation":{}})");
  newParam->assignStrategyForOperation = boost::make_shared<DefaultAssignStrategy>(placing);
  newParam->setDirection(aps::DirectionEnum::Positive);
  newParam->beginTime = context->beginTime();
  newParam->endTime = context->endTime();

  const boost::filesystem::path path = boost::filesystem::path(clone->inputFolder) / feedbackFileName;
  boost::system::error_code error;
  const bool present = boost::filesystem::exists(path, error);
  if (present || justAutoAdjust) {
    std::vector<Feedback> records;
    if (present) {
      adjustment_anchors::IdIndex operations = adjustment_anchors::indexOf(clone->getAllOperations());
      // A piece given back to its operation is found by its id too, so that
      // a report on it is refused by name instead of dropped as unknown.
      for (aps::Operation* operation : clone->getAllOperations()) {
        for (const boost::shared_ptr<aps::Operation>& cancelled : operation->getCancelledOperations()) {
          if (cancelled) operations.emplace(cancelled->getId(), cancelled.get());
        }
      }
      std::map<std::string, aps::Resource*> resources;
      for (const boost::shared_ptr<aps::Resource>& resource : clone->resources) {
        resources[resource->resourceId] = resource.get();
      }
      objweave::JsonBind bind;
      objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
      decoder.setLenient(false);
      decoder.regForeignTable(&resources);
      decoder.regForeignTable(&operations);
      const std::unique_ptr<std::vector<Feedback>> decoded(bind.decodeFile<std::vector<Feedback>>(path.string()));
      records = std::move(*decoded);
    }
    const Replanning replanning{*this, *context, *clone, newParam, planBegin, path.string()};
    replanning.run(records);
  }
  context->schedulingParameter = savedParam;
}

}  // namespace algorithm
