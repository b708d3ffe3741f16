/*
 * Places a partner operation beside a piece that has just gone onto a resource carrying the
 * configured tag, so that families of one configured group are produced in parallel. After
 * binding, init registers the groups and process then runs per placed piece: it picks the partner
 * from the remaining operations, narrows its resources and hands it to the helper. A partner that
 * begins later than the piece is taken back and the piece is sent round again with a later
 * earliest start. Accepted partners go into record and earlier pieces into standing_, which
 * rollback needs to undo just this step; makeEffective ends that possibility.
 */
#include "torven/strategy/CombinationScheduleProcessor.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <boost/date_time/posix_time/date_duration_operators.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RelationManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Resource.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "objweave/Binder.h"
#include "objweave/BinderImpBase.h"
#include "strategy/OperationFamily.h"
#include "strategy/RegistrationGroups.h"

namespace torven {

using boost::posix_time::ptime;

namespace {

// The id of the operation's family as the groups name it: its own id for
// an original operation, its parent's for a piece.
std::string familyId(const aps::Operation* operation) {
  if (operation->isOriginalOperation()) return operation->getId();
  return familyKey(operation);
}

// A null resource simply carries no tag, so callers need no check of their own before asking.
bool carriesTag(const aps::Resource* resource, const std::string& tag) {
  return resource && resource->tags.count(tag) != 0;
}

// A schedule object alone is not enough: without assigned resources the operation still counts as
// unplaced.
bool onThePlan(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && !schedule->getAssignedResources().empty();
}

// The pieces of a whole operation that stand on the plan.
std::set<const aps::Operation*> piecesOnThePlan(const aps::Operation& whole) {
  std::set<const aps::Operation*> pieces;
  for (const boost::shared_ptr<aps::Operation>& child : whole.getSplittedOperations()) {
    if (onThePlan(*child)) pieces.insert(child.get());
  }
  return pieces;
}

// Null when the operation has no schedule or the schedule has no main resource, which
// limitResource handles.
const aps::Resource* mainResourceOf(const aps::Operation* operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule || !schedule->mainResource()) return nullptr;
  return schedule->mainResource()->resource().get();
}

}  // namespace

CombinationScheduleProcessor::AutoRollbackMainResource::AutoRollbackMainResource(aps::Operation* operation)
    : operation_(operation), saved_(operation->getCandidateResource()) {}

// Runs on an exception too, so a partner does not keep its narrowed candidates when the helper
// throws.
CombinationScheduleProcessor::AutoRollbackMainResource::~AutoRollbackMainResource() {
  operation_->setCandidateResource(saved_);
}

CombinationScheduleProcessor::CombinationScheduleProcessor() : maxCombinationDur(0, 0, 0) {}
CombinationScheduleProcessor::~CombinationScheduleProcessor() = default;

void CombinationScheduleProcessor::setBind(objweave::Binder* binder, bool decoding) {
  // The helper is fetched only while decoding. As long as it is null, assignLeftOperations treats
  // the placement of a partner as failed.
  if (decoding && binder->getBinderImp()) {
    helper = binder->getBinderImp()->getForeignObj<aps::IOperationAssignHelper*>("helper");
  }
  // The defaults are static because bind is given their addresses rather than their values.
  static const boost::posix_time::time_duration kMaxCombinationDur(9999, 9, 9);
  static const bool kWithSplit = false;
  binder->bind("maxCombinationDur", maxCombinationDur, &kMaxCombinationDur);
  binder->bind("operations", operations, nullptr);
  binder->bind("resourceTag", resourceTag, nullptr);
  binder->bind("withoutSplit", withoutSplit, &kWithSplit);
}

void CombinationScheduleProcessor::init(aps::ApsContext* context) {
  const aps::SchedulingParameter* parameter = context->schedulingParameter.get();
  // A missing parameter object or an unset direction passes; only an explicit Reverse stops the
  // start.
  if (parameter && parameter->scheduleDirection && *parameter->scheduleDirection == aps::DirectionEnum::Reverse) {
    throw std::runtime_error(
        "combinationSchedule: conf.json \"scheduleDirection\" \"Reverse\" is not supported: a partner placed "
        "beside a piece while planning backwards would stand before its own successors are placed");
  }
  // Split children are indexed beside their whole operations, so a group may name either. If an id
  // occurs twice, emplace keeps the first operation found.
  std::map<std::string, aps::Operation*> byId;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    byId.emplace(operation->getId(), operation.get());
    for (const boost::shared_ptr<aps::Operation>& child : operation->getSplittedOperations()) {
      byId.emplace(child->getId(), child.get());
    }
  }
  for (const std::set<std::string>& group : operations) {
    std::vector<aps::Operation*> members;
    for (const std::string& id : group) {
      const auto found = byId.find(id);
      // One unknown id drops the whole group: for A, B, C with B unknown the loop stops with one
      // member, and 1 differs from 3, so nothing is registered.
      if (found == byId.end()) break;
      members.push_back(found->second);
    }
    if (members.empty() || members.size() != group.size()) continue;
    // A second initialisation would list every member twice.
    if (!registeredGroups_.insert(std::vector<const aps::Operation*>(members.begin(), members.end())).second) {
      continue;
    }
    aps::Singleton<kernel::RelationManager>::instance().addGroup(members);
  }
}

kernel::ProcessStatus CombinationScheduleProcessor::process(const Parameter& parameter) {
  const kernel::CommittedAhead::Run run(ahead_);
  const aps::Resource* resource = parameter.mainResource ? parameter.mainResource->resource().get() : nullptr;
  // Pieces on other resources pass untouched, as do calls without a list to take a partner from.
  if (!resource || !carriesTag(resource, resourceTag) || !parameter.remainingOperations) return kernel::Accepted;
  const kernel::ProcessStatus status =
      assignLeftOperations(parameter.remainingOperations, parameter.splitted.get(), parameter.failedReasons);
  // The general reason is added for a retry as well as for a refusal, since both differ from
  // Accepted.
  if (status != kernel::Accepted && parameter.failedReasons) {
    parameter.failedReasons->append(aps::Operation::getFailedReasons(
        "PARALLEL_PRODUCTION_NOT_MEET", boost::shared_ptr<aps::CandidateResource>(),
        std::vector<boost::shared_ptr<aps::CandidateResource>>()));
  }
  return status;
}

kernel::ProcessStatus CombinationScheduleProcessor::assignLeftOperations(std::list<aps::Operation*>* left,
                                                                         aps::Operation* piece, Json::Value* reasons) {
  // The piece must already have its schedule here; the pointer is dereferenced without a check.
  const ptime begin = processingBegin(*piece->getSchedule());
  const std::string pieceFamily = familyId(piece);
  const std::set<std::string>* group = nullptr;
  // The first group naming the family decides, so a family listed in two groups gets its partners
  // from the earlier one only.
  for (const std::set<std::string>& g : operations) {
    if (g.count(pieceFamily) != 0) {
      group = &g;
      break;
    }
  }
  if (!group) return kernel::Accepted;
  const std::string pieceKey = familyKey(piece);
  // Marks the family as under way. If placing the partner leads back into this method for the same
  // family, the insertion fails and the nested call accepts at once instead of looking for another
  // partner.
  if (!current_processed_operations_.insert(pieceKey).second) return kernel::Accepted;

  const aps::Operation* pieceParent = familyOperation(piece);
  aps::Operation* partner = nullptr;
  // The first fitting operation in list order wins. With the group A, B and a piece of A just
  // placed, a further piece of A is passed over as the same family, and B is taken if it has
  // quantity left.
  for (aps::Operation* o : *left) {
    if (!o || group->count(familyId(o)) == 0) continue;
    // A partner goes on the plan only after its routing predecessors, as
    // the selection would take it; the piece's own family is no exception.
    if (!familyOperation(o)->isPrevAssigned({})) continue;
    if (isSplitPiece(o)) {
      if (familyOperation(o) == pieceParent) continue;
      // A split piece qualifies only while it is not on the plan; a whole operation is judged by
      // its remaining quantity instead, so it may already have pieces placed.
      if (!o->getSchedule() || o->getSchedule()->getAssignedResources().empty()) {
        partner = o;
        break;
      }
    } else if (o != pieceParent && o->getLeftQuantity() > 0.0) {
      partner = o;
      break;
    }
  }
  // The piece stands on the plan while its partner is placed, so that the
  // partner goes beside it, never into its time on its own resource.
  if (!partner || !ahead_.commit(*piece)) {
    current_processed_operations_.erase(pieceKey);
    return kernel::Rejected;
  }

  partner->setExtraEarlistStart(boost::make_shared<ptime>(begin));
  boost::shared_ptr<AutoRollbackMainResource> guard = limitResource(partner, piece);
  // The partner's extra earliest start is the piece's begin, yet the search window opens twelve
  // months before it. A special value such as not_a_date_time is passed on without arithmetic.
  const ptime from = begin.is_special() ? begin : begin - boost::gregorian::months(12);
  aps::IOperationAssignHelper::Parameter request(partner, from, ptime(boost::posix_time::not_a_date_time), nullptr);
  request.remainingOperations = left;
  // The partner's reasons are gathered apart and stored on the partner if it fails, so they do not
  // mix with those of the piece.
  Json::Value partnerReasons;
  if (reasons) request.failedReasons = &partnerReasons;
  request.nestedAssign = true;
  partner->setAssignedIndex(piece->getAssignedIndex());
  // What stood on the plan before (frozen work among it) is no part of the
  // partner's placement here: it neither decides the partner's begin nor
  // leaves the plan when the partner is taken back.
  if (!isSplitPiece(partner)) standing_.emplace(partner, piecesOnThePlan(*partner));
  const std::string partnerKey = familyKey(partner);
  // The partner's family is marked too while the helper runs, so that its own placement does not
  // start a search for a further partner.
  current_processed_operations_.insert(partnerKey);
  const bool ok = helper && helper->assign(request);
  current_processed_operations_.erase(partnerKey);
  current_processed_operations_.erase(pieceKey);

  kernel::ProcessStatus result;
  if (!ok) {
    if (request.failedReasons) partner->setFailedReason(partnerReasons);
    partner->setExtraEarlistStart(boost::shared_ptr<ptime>());
    result = kernel::Rejected;
  } else {
    const std::vector<aps::Operation*> placed{partner};
    const aps::OperationSchedule* decisive = nullptr;
    if (isSplitPiece(partner)) {
      decisive = partner->getSchedule().get();
    } else {
      const std::set<const aps::Operation*>& stood = standing_[partner];
      // Of the pieces just added, the earliest begin decides. If one stood at 08:00 before and the
      // new ones begin at 10:00 and 09:00, the decisive begin is 09:00.
      for (const boost::shared_ptr<aps::Operation>& child : partner->getSplittedOperations()) {
        if (stood.count(child.get()) != 0) continue;
        child->setAssignedIndex(piece->getAssignedIndex());
        const aps::OperationSchedule* schedule = child->getSchedule().get();
        if (schedule && (!decisive || processingBegin(*schedule) < processingBegin(*decisive))) decisive = schedule;
      }
    }
    if (!decisive) {
      // A whole partner the helper placed without a split child: refused,
      // and taken off.
      const boost::shared_ptr<aps::OperationSchedule> whole = partner->getSchedule();
      if (whole && !whole->getAssignedResources().empty()) whole->setUnAssigned(true);
      partner->setExtraEarlistStart(boost::shared_ptr<ptime>());
      // With the piece at 08:00 and the partner at 09:30, piece and family get 09:30 as their
      // earliest start, the partner is taken back and the caller may retry. A partner beginning at
      // 08:00 or earlier is accepted.
      result = kernel::Rejected;
    } else if (begin < processingBegin(*decisive)) {
      const auto later = boost::make_shared<ptime>(processingBegin(*decisive));
      familyOperation(piece)->setExtraEarlistStart(later);
      piece->setExtraEarlistStart(later);
      unassignOperations(placed);
      result = kernel::RetryAllowed;
    } else {
      partner->setExtraEarlistStart(boost::shared_ptr<ptime>());
      // Only accepted partners are recorded; those refused or sent round again have been dealt
      // with in the branches above.
      record.push_back(partner);
      result = kernel::Accepted;
    }
  }
  guard.reset();
  return result;
}

boost::shared_ptr<CombinationScheduleProcessor::AutoRollbackMainResource> CombinationScheduleProcessor::limitResource(
    aps::Operation* partner, const aps::Operation* piece) const {
  // The piece's line is the measure. On line L1, a tagged L1 machine stays a candidate, while a
  // tagged L2 machine and an untagged L1 machine are dropped.
  const aps::Resource* pieceResource = mainResourceOf(piece);
  const std::string line = pieceResource ? pieceResource->line : std::string();
  auto guard = boost::make_shared<AutoRollbackMainResource>(partner);
  // Only the main resources are limited: the tools the partner needs stay
  // its candidates whatever their tags and lines.
  const std::list<boost::shared_ptr<aps::CandidateResource>>& tools = partner->getToolCandidateResources();
  // Tools are recognised by the identity of the candidate object, so a main candidate for the same
  // resource is still checked.
  const std::set<const aps::CandidateResource*> toolSet = [&tools] {
    std::set<const aps::CandidateResource*> set;
    for (const boost::shared_ptr<aps::CandidateResource>& tool : tools) set.insert(tool.get());
    return set;
  }();
  std::vector<boost::shared_ptr<aps::CandidateResource>> kept;
  bool mainKept = false;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : partner->getCandidateResource()) {
    if (toolSet.count(candidate.get()) != 0) {
      kept.push_back(candidate);
      continue;
    }
    const aps::Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (carriesTag(resource, resourceTag) && resource->line == line) {
      kept.push_back(candidate);
      mainKept = true;
    }
  }
  // When no main candidate fits, null is returned and the candidate list stays as it was, so the
  // search for the partner is not narrowed.
  if (!mainKept) return boost::shared_ptr<AutoRollbackMainResource>();
  partner->setCandidateResource(kept);
  return guard;
}

void CombinationScheduleProcessor::takeBackWhole(aps::Operation& whole) const {
  const auto found = standing_.find(&whole);
  // With nothing on the plan beforehand, every piece belongs to this step and all can be cleared
  // together.
  if (found == standing_.end() || found->second.empty()) {
    whole.clearSplittedOperations();
    return;
  }
  // Walks a copy, from the last child to the first, because taking a piece back changes the
  // operation's own list.
  const std::vector<boost::shared_ptr<aps::Operation>> children = whole.getSplittedOperations();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (found->second.count(child->get()) != 0 || (*child)->getStatus() == aps::Operation::StatusEnum::timeToPlan) {
      continue;
    }
    // A piece on the plan leaves it and its operation; one without a
    // placement only its operation.
    const boost::shared_ptr<aps::Operation> held = *child;
    held->clearSplittedOperations();
    const std::vector<boost::shared_ptr<aps::Operation>>& now = whole.getSplittedOperations();
    // Clearing may already have removed the piece from its operation, so the current list is
    // searched before it is retrieved.
    if (std::find(now.begin(), now.end(), held) != now.end()) whole.retrieveOperation(held.get(), false);
  }
}

void CombinationScheduleProcessor::unassignOperations(const std::vector<aps::Operation*>& placed) const {
  for (aps::Operation* operation : placed) {
    if (!isSplitPiece(operation)) {
      takeBackWhole(*operation);
      continue;
    }
    const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();
    if (!schedule) continue;
    // Carried cleanup and setup are dropped before the schedule is taken off; rollback leaves them
    // in place when it takes a piece off.
    schedule->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
    schedule->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
    schedule->setUnAssigned(true);
  }
}

void CombinationScheduleProcessor::rollback() {
  for (aps::Operation* operation : record) {
    if (!isSplitPiece(operation)) {
      takeBackWhole(*operation);
      continue;
    }
    // Taken off with the neighbours' switch pieces restored.
    const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();
    if (schedule && !schedule->getAssignedResources().empty()) schedule->setUnAssigned(true);
  }
  // Comes last, so the pieces committed ahead are taken back after the partners that were placed
  // beside them.
  ahead_.takeBack();
}

// Once the step is final, the snapshots must go: the next placement of the same whole operation
// has to count today's pieces as already standing.
void CombinationScheduleProcessor::makeEffective() {
  ahead_.forget();
  standing_.clear();
  PostProcessForSchedule::makeEffective();
}

// The name also opens the error text in init, so the two should change together.
void registerCombinationSchedule() {
  aps::registerClass<CombinationScheduleProcessor>(aps::RegistersKey::POST_PROCESS, "combinationSchedule");
}

}  // namespace torven
