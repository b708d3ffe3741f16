// The adjustment module's settings, its move file and its step over the
// whole file; which operations a move disturbs and the hand-over to the
// solver are in the neighbouring files.
#include "algorithm/module/AdjustModule.h"

#include <map>
#include <memory>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/localOptimizer/ResourcesLimit.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/PlanErasure.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "libkestrel/json/JsonHelpers.h"
#include "module/plan/LastScheduledRanking.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/BacklogGivenBack.h"
#include "module/plan/WorkAfterUnplaced.h"
#include "module/adjustment/LineRuleSetAside.h"
#include "objweave/JsonBind.h"

namespace algorithm {

void Adjustment4Operation::Position::setBind(objweave::Binder* binder, bool) {
  binder->bindForeginKey("resourceId", resourceId, nullptr);
  binder->bind("prevOperationId", prevOperationId);
}

void Adjustment4Operation::setBind(objweave::Binder* binder, bool) {
  // An error inside a position names the position's key too.
  binder->bind("from", from);
  binder->bind("to", to);
  binder->bindForeginKey("operationIds", operationIds, nullptr);
}

AdjustModule::AdjustModule()
    : moduleAssignHelper(boost::make_shared<aps::OperationAssignHelperWithoutSplit>()),
      solver(boost::make_shared<ApsSolver4Rule>(moduleAssignHelper)) {}

AdjustModule::~AdjustModule() = default;

void AdjustModule::setBind(objweave::Binder* binder, bool) {
  static const std::string kFileName = "adjustmentForOperation.json";
  binder->bind("adjustmentForOperationFileName", adjustmentForOperationFileName, &kFileName);

  const Json::Value earliestAvailable = libkestrel::Str2Json(R"({"EarliestAvailable":{}})");
  {
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
    if (binder->getBinderImp()) {
      scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
          &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY));
    }
    binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, &earliestAvailable);
  }
  if (assignStrategyForOperation) {
    // Only these two spellings stand for a plain last-assignable strategy;
    // what else the register accepts keeps the object it made.
    const std::string name = assignStrategyForOperation->getObjGenName();
    if (name == "last" || name == "Last") {
      assignStrategyForOperation = boost::make_shared<OperationAssignStrategy4LastAssignable>();
    }
    assignStrategyForOperation->init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  }

  binder->bindDynamicTypeImp("solver", solver, solver);
  configured = true;
  if (!solver) solver = boost::make_shared<ApsSolver4Rule>(moduleAssignHelper);
}

boost::shared_ptr<std::vector<Adjustment4Operation>> AdjustModule::loadAdjustments(aps::ApsContext* context) const {
  const boost::shared_ptr<std::vector<Adjustment4Operation>> moves = readAdjustments(context);
  if (moves) checkAnchors(*moves, context);
  return moves;
}

boost::shared_ptr<std::vector<Adjustment4Operation>> AdjustModule::readAdjustments(aps::ApsContext* context) const {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / adjustmentForOperationFileName;
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  if (error || !boost::filesystem::exists(status)) {
    // A link to nothing is read as no file; the planner who made the link
    // meant one, so the run says which.
    boost::system::error_code linkError;
    if (boost::filesystem::is_symlink(boost::filesystem::symlink_status(path, linkError)) && !linkError) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "adjustmentModule: " << path.string()
                                                                        << " is a link to nothing; no move is applied");
    }
    return {};
  }

  std::map<std::string, aps::Resource*> resources;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    resources.emplace(resource->resourceId, resource.get());
  }
  const adjustment_anchors::IdIndex operations = adjustment_anchors::indexOf(context->getAllOperations());

  objweave::JsonBind bind;
  objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
  decoder.setLenient(false);
  decoder.regForeignTable(&resources);
  decoder.regForeignTable(&operations);
  const std::unique_ptr<std::vector<Adjustment4Operation>> moves(
      bind.decodeFile<std::vector<Adjustment4Operation>>(path.string()));
  return boost::make_shared<std::vector<Adjustment4Operation>>(std::move(*moves));
}

void AdjustModule::checkAnchors(const std::vector<Adjustment4Operation>& moves, aps::ApsContext* context) const {
  if (moves.empty()) return;
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / adjustmentForOperationFileName;
  const adjustment_anchors::IdIndex operations = adjustment_anchors::indexOf(context->getAllOperations());
  // Anchors stay ids until a move is applied, but one that names nothing
  // fails here, with the file and the move's key path, before any move runs.
  objweave::bindUnderNode(path.string(), [&] {
    for (std::size_t index = 0; index < moves.size(); ++index) {
      objweave::bindUnderNode("[" + std::to_string(index) + "]",
                              [&] { adjustment_anchors::check(moves[index], operations); });
    }
  });
}

namespace {

// A placement whose process takes no time (the candidate on the target has
// no duration) is written without schedules, and the list solver refuses
// such a candidate: it is taken back off its resources and explained as the
// list solver explains an operation it found no time for.
void takeBackTimelessPlacements(const std::vector<aps::Operation*>& operations,
                                const std::set<aps::Operation*>& movedLocked) {
  std::vector<aps::Operation*> timeless;
  for (aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || schedule->getAssignedResources().empty()) continue;
    const aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (!process || !process->isValid()) timeless.push_back(operation);
  }
  if (timeless.empty()) return;
  algorithm::eraseFromResources(timeless, movedLocked);
  for (aps::Operation* operation : timeless) {
    for (const boost::shared_ptr<aps::CandidateResource>& main : operation->getMainCandidateResources()) {
      operation->appendFailedReason(aps::Operation::getFailedReasons(aps::FailedReasonType::TIME_NOT_FOUND, main, {}));
    }
  }
}

}  // namespace

void AdjustModule::processSpec(aps::ApsContext* context) {
  std::vector<const aps::Operation*> leftOff;
  replan(context, leftOff);
  // In a forward plan, work the re-plan left off takes its routing
  // successors in the plan's backlog down with it, as a forward run leaves
  // work that waits for unplaced work: no placed successor works on units
  // that no piece makes.
  if (leftOff.empty()) return;
  const aps::SchedulingParameter& planned = parameterOf(*context);
  if (planned.scheduleDirection && *planned.scheduleDirection == aps::DirectionEnum::Reverse) return;
  takeDownWorkAfter(*context, leftOff);
}

void AdjustModule::replan(aps::ApsContext* context, std::vector<const aps::Operation*>& leftOff) {
  const BacklogGivenBack backlog(*context);
  context->backlogOperations.clear();
  if (context->assignHelper) {
    moduleAssignHelper = context->assignHelper;
    solver = boost::make_shared<ApsSolver4Rule>(moduleAssignHelper);
  }
  // Without a move (no file, an empty list, a link to nothing) the plan
  // stays as the step before left it, written whole: nothing is prepared,
  // taken off or hidden from the result.
  const boost::shared_ptr<std::vector<Adjustment4Operation>> moves = readAdjustments(context);
  if (!moves || moves->empty()) return;
  createProcessSchedule(context);
  setLastScheduledInfo(context);
  const LineRuleSetAside lineRules;
  checkAnchors(*moves, context);

  if (configured) {
    for (aps::Operation* operation : context->getAllOperations()) operation->setOutputStatus(false);
    // Said once, because a result that lists operations without schedules
    // reads like a plan that placed nothing.
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(),
                   "adjustmentModule: the result lists every operation and writes schedules only for those that the "
                   "moves of "
                       << (boost::filesystem::path(context->inputFolder) / adjustmentForOperationFileName).string()
                       << " re-plan and those fixed on the resources they touch");
  }
  parameterOf(*context);

  const boost::shared_ptr<aps::ApsContext> copy = context->clone();
  std::set<aps::Operation*> adjusted;
  Operations listed;
  std::set<aps::Operation*> movedLocked;
  std::set<const aps::Operation*> named;
  for (const Adjustment4Operation& move : *moves) {
    const Operations affected = getAdjustOperations(move, copy.get(), adjusted);
    listed.insert(listed.end(), affected.begin(), affected.end());
    const std::set<aps::Operation*> locked = adjustment_anchors::lockedNamed(move);
    movedLocked.insert(locked.begin(), locked.end());
    named.insert(move.operationIds.begin(), move.operationIds.end());
  }
  // The planner's moves may take the work they name off a fixed timeline.
  const aps::FrozenWorkPermit moving(named);
  Operations operations;
  std::set<aps::Operation*> seen;
  for (aps::Operation* operation : listed) {
    if (seen.insert(operation).second) operations.push_back(operation);
  }
  // Handing a part back to its parent may release it; it must outlive the
  // resource limit, which gives its candidate list back.
  std::vector<boost::shared_ptr<aps::Operation>> held;
  for (aps::Operation* operation : operations) held.push_back(operation->shared_from_this());

  eraseFromResources(operations, movedLocked);
  resetCandidateSolution(operations);
  const ResourcesLimit limit(operations);
  assignOperationsV2(operations, copy.get());
  takeBackTimelessPlacements(operations, movedLocked);
  for (aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (schedule && !schedule->getAssignedResources().empty()) continue;
    if (operation->isOriginalOperation()) {
      leftOff.push_back(operation);
      continue;
    }
    const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
    if (!parent) continue;
    parent->setFailedReason(operation->getFailedReason());
    operation->retrieve(true);
    leftOff.push_back(parent.get());
  }
}

bool AdjustModule::adjust(const Adjustment4Operation& move, aps::ApsContext* context, Operations* replanned) const {
  parameterOf(*context);
  std::set<aps::Operation*> adjusted;
  const Operations operations = getAdjustOperations(move, context, adjusted);
  if (replanned) *replanned = operations;
  eraseFromResources(operations, adjustment_anchors::lockedNamed(move));
  resetCandidateSolution(operations);
  assignOperationsV2(operations, context);
  for (const aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || schedule->getAssignedResources().empty()) return false;
  }
  return true;
}

void AdjustModule::eraseFromResources(const Operations& operations,
                                      const std::set<aps::Operation*>& movedLocked) const {
  algorithm::eraseFromResources(operations, movedLocked);
}

void AdjustModule::createProcessSchedule(aps::ApsContext* context) const {
  for (aps::Operation* operation : context->getAllOperations()) {
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = part->getLastScheduledInfo();
      if (!last || part->getSchedule()) continue;
      const std::vector<boost::shared_ptr<aps::CandidateResource>> candidates =
          part->getCandidateResources(last->resourceIds);
      const boost::posix_time::time_duration duration = last->processEnd - last->processStart;

      const boost::shared_ptr<aps::ProcessSchedule> process = boost::make_shared<aps::ProcessSchedule>(duration);
      std::vector<utility::TimeSlotWithEfficiency> slot;
      slot.emplace_back(last->processStart, last->processEnd, 1, true, 1.0, boost::shared_ptr<std::string>(),
                        boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
      process->setTimeBlock(aps::Schedule::Block(std::move(slot)));
      process->setDynamicDur(duration);
      process->setOperation(part.get());

      const boost::shared_ptr<aps::OperationSchedule> placeholder = aps::TBQ_SharedNew<aps::OperationSchedule>(part.get());
      placeholder->setOperationSchedule(placeholder);
      process->setOperationSchedule(placeholder);
      placeholder->processSchedule(process.get());

      boost::shared_ptr<aps::CandidateResource> main;
      std::vector<boost::shared_ptr<aps::CandidateResource>> tools;
      for (const boost::shared_ptr<aps::CandidateResource>& candidate : candidates) {
        if (!candidate->resource()) continue;
        if (candidate->isMainResource()) {
          main = candidate;
        } else {
          tools.push_back(candidate);
        }
      }
      placeholder->setCandidateResources(boost::make_shared<aps::CandidateResources>(main, tools));
      part->setSchedule(placeholder);
    }
  }
}

void AdjustModule::setLastScheduledInfo(aps::ApsContext* context) const {
  for (aps::Operation* operation : context->getAllOperations()) rememberPlacement(*operation);
}

}  // namespace algorithm
