/*
 * Gives placed operations a new cleanup length, as listed in a JSON file, and places the movable
 * work after them on the same main resource again. Changes are applied one by one in file order:
 * the operation and its followers are taken off, the operation is placed alone with the new length
 * in force, and the followers are placed from its new end. A record shared by the changes of one
 * run lets a later change keep the lengths set by earlier ones. Work that finds no place takes its
 * routing successors off the plan.
 */
#include "algorithm/module/AdjustModuleForQXRestTime.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/QuexalKeys.h"
#include "algorithm/module/AdjustModule.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/InputDuration.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ResourceTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/BacklogGivenBack.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/WorkAfterUnplaced.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"
#include "objweave/TimeConverters.h"

namespace algorithm {

namespace {

typedef aps::CandidateResourceImpl::DurationCalInfo RestRule;

// The rule, and a fixed cleanup duration of the operation (which wins over
// any rule), stand at the new length while the one operation is placed, and
// go back however placing ends. The fixed duration is the operation record's
// own object, so it is set in place.
class RestLengthInForce {
 public:
  // The initialisers save the old rule before the body overwrites it, so their order matters. A
  // null fixed duration means the operation has none, and then only the rule is changed.
  RestLengthInForce(aps::CandidateResourceImpl& record, aps::Operation& operation,
                    const boost::posix_time::time_duration& length)
      : record_(record), savedRule_(record.cleanupDuration), fixed_(operation.getCleanupDur()) {
    RestRule rule;
    rule.fixedDur = boost::make_shared<boost::posix_time::time_duration>(length);
    rule.unitBatchSize = 1;
    record.cleanupDuration = rule;
    if (fixed_) {
      savedFixed_ = *fixed_;
      *fixed_ = length;
    }
  }
  ~RestLengthInForce() {
    record_.cleanupDuration = savedRule_;
    if (fixed_) *fixed_ = savedFixed_;
  }
  RestLengthInForce(const RestLengthInForce&) = delete;
  RestLengthInForce& operator=(const RestLengthInForce&) = delete;

 private:
  aps::CandidateResourceImpl& record_;
  const RestRule savedRule_;
  const boost::shared_ptr<boost::posix_time::time_duration> fixed_;
  boost::posix_time::time_duration savedFixed_;
};

aps::WorkSchedule* restPieceOf(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule ? schedule->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule) : nullptr;
}

// A schedule object alone does not count as placed; it must also hold a resource.
bool restPlaced(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && !schedule->getAssignedResources().empty();
}

// The candidate record the operation has on `resource`, or null.
aps::CandidateResourceImpl* restRecordOn(const aps::Operation& operation, const aps::Resource* resource) {
  // Only the first candidate on the resource is looked at. The returned record still belongs to
  // that candidate, so changing it changes the operation's own data.
  const std::vector<boost::shared_ptr<aps::CandidateResource>> candidates = operation.getCandidateResources(resource);
  if (candidates.empty() || !candidates.front()->getImpl()) return nullptr;
  return candidates.front()->getImpl().get();
}

}  // namespace

// The changes made so far in one run, by operation. A second change of the same operation replaces
// the first, so the last one is what later placements keep.
class AdjustModuleForQXRestTime::Applied {
 public:
  struct Rest {
    RestInfo change;
    // The cleanup piece's extra data from before the change; each new placement makes a new piece
    // that needs it again.
    Json::Value savedExtra;
  };
  std::map<const aps::Operation*, Rest> rests;
};

void RestInfo::setBind(objweave::Binder* binder, bool decoding) {
  // Both defaults apply to absent keys: an entry with only an operationId asks for a rest of
  // 0:00:00.
  static const Json::Value kNoChangeTypes;
  static const boost::posix_time::time_duration kNoRest(0, 0, 0);
  binder->bind("changeTypes", changeTypes, &kNoChangeTypes);
  binder->bind("dur", dur, &kNoRest);
  // A rest shorter than nothing cannot be placed: the operation would be
  // taken off its resource and left out of the plan.
  if (decoding) aps::refuseNegativeDuration("dur", dur);
  // The id is resolved to an operation through the table that loadAdjustments registers, so
  // decoding needs that table in place.
  binder->bindForeginKey("operationId", operation, nullptr);
}

AdjustModuleForQXRestTime::AdjustModuleForQXRestTime() = default;
AdjustModuleForQXRestTime::~AdjustModuleForQXRestTime() = default;

void AdjustModuleForQXRestTime::setBind(objweave::Binder* binder, bool) {
  static const std::string kFileName = "modifyCipOrSwitch.json";
  binder->bind("adjustmentForOperationFileName", adjustmentForOperationFileName, &kFileName);
}

void AdjustModuleForQXRestTime::processSpec(aps::ApsContext* context) {
  const BacklogGivenBack backlog(*context);
  const boost::shared_ptr<std::vector<RestInfo>> changes = loadAdjustments(context);
  if (!changes) return;
  // Lives across the whole loop, because each change may place operations again that an earlier
  // one altered.
  Applied applied;
  for (const RestInfo& change : *changes) adjustWith(change, context, applied);
}

boost::shared_ptr<std::vector<RestInfo>> AdjustModuleForQXRestTime::loadAdjustments(aps::ApsContext* context) const {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / adjustmentForOperationFileName;
  boost::system::error_code error;
  const boost::filesystem::file_status status = boost::filesystem::status(path, error);
  // A null result stands for no file or an unreadable path; an empty list in the file gives an
  // empty vector instead.
  if (error || !boost::filesystem::exists(status)) return {};

  // Covers split parts as well, so a change can name a single part. The decoder keeps its address,
  // so it must live until decoding ends.
  const adjustment_anchors::IdIndex operations = adjustment_anchors::indexOf(context->getAllOperations());
  objweave::JsonBind bind;
  objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
  decoder.setLenient(true);
  decoder.regForeignTable(&operations);
  std::unique_ptr<std::vector<RestInfo>> changes(bind.decodeFile<std::vector<RestInfo>>(path.string()));
  return boost::make_shared<std::vector<RestInfo>>(std::move(*changes));
}

// Applies one change on its own. It starts with an empty record, so rests changed by earlier calls
// are not kept in force for the followers.
bool AdjustModuleForQXRestTime::adjust(const RestInfo& change, aps::ApsContext* context) const {
  Applied applied;
  return adjustWith(change, context, applied);
}

bool AdjustModuleForQXRestTime::adjustWith(const RestInfo& change, aps::ApsContext* context, Applied& applied) const {
  aps::Operation* operation = change.operation;
  // An operation that is not in the plan has no rest to change and is passed over without a log
  // entry.
  if (!operation || !operation->getSchedule()) return true;
  // Held by value, so the old schedule and the cleanup piece read from it survive the operation
  // being taken off.
  const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();

  aps::Resource* resource = nullptr;
  for (aps::Resource* assigned : schedule->getAssignedResources()) {
    if (assigned && assigned->resourceType == aps::ResourceTypeEnum::mainResource) {
      resource = assigned;
      break;
    }
  }
  const aps::WorkSchedule* rest = restPieceOf(*operation);
  // The order of the tests matters: the candidate is looked up only once a main resource is known.
  // All three must hold before anything is taken off, since the later steps dereference them.
  const char* missing = !rest                                 ? "no cleanup piece"
                        : !resource                           ? "no main resource"
                        : !restRecordOn(*operation, resource) ? "no candidate on its main resource"
                                                              : nullptr;
  if (missing) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "rest change of operation " << operation->getId() << " skipped: " << missing);
    return true;
  }
  // Frozen work stands where it is: its rest is not changed, and the work
  // after a changed rest is placed again around it.
  const FrozenWork frozen(*context);
  if (frozen.isFrozen(*operation)) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "rest change of operation " << operation->getId() << " skipped: it is frozen in place");
    return true;
  }
  // Copied now, because placing the operation again replaces the piece it comes from.
  const Json::Value savedExtra = rest->getExtra();

  // Taken while the plan is still whole. Both placing steps work with this copy, while taking down
  // successors works on the real context.
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  const boost::shared_ptr<AdjustModule> adjuster = boost::make_shared<AdjustModule>();
  AdjustModule::Operations run =
      frozen.movable(resource->getOperations(boost::make_shared<std::string>(operation->getId()), true));
  // Stands last so that it is erased together with its followers and can be dropped again by
  // pop_back once it has been placed.
  run.push_back(operation);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "开始调整，需调整工序数量:" << run.size());
  // Read before the erasure: the operation is to be placed again from its old start.
  boost::posix_time::ptime begin = schedule->beginTime();
  // The run's parts must outlive taking them off, which may hand them back.
  std::vector<boost::shared_ptr<aps::Operation>> held;
  for (aps::Operation* member : run) held.push_back(member->shared_from_this());

  adjuster->eraseFromResources(run);
  adjustRest(adjuster, clone.get(), begin, &change, operation, resource, savedExtra);
  // Recorded even when placing failed. The operation is no longer in this run, so the entry serves
  // later changes whose run includes it.
  applied.rests[operation] = {change, savedExtra};
  run.pop_back();
  if (restPlaced(*operation)) {
    // The followers start from the new end: if the operation now ends at 11:00 instead of 10:30,
    // they are placed from 11:00. If it found no place, begin stays at its old start and they may
    // use the room it left.
    begin = operation->getSchedule()->endTime();
  } else {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "rest change of operation " << operation->getId() << ": the operation could not be placed again");
  }

  // Earlier changes in the run stay in force while it is placed again. Parts
  // of one operation share their cleanup rule, so a change is kept only when
  // no other part in the run would take it too.
  std::map<const aps::CandidateResourceImpl*, std::vector<aps::Operation*>> byRule;
  // Groups the followers by the cleanup record they share. One without a record on this resource
  // joins no group and is placed without an override.
  for (aps::Operation* member : run) {
    if (const aps::CandidateResourceImpl* rule = restRecordOn(*member, resource)) byRule[rule].push_back(member);
  }
  std::vector<aps::Operation*> kept;
  // A list, because these objects can be neither copied nor moved and a vector would need that to
  // grow. They are released newest first after placing, so overlapping overrides would unwind to
  // the original values.
  std::list<RestLengthInForce> inForce;
  for (const auto& sharing : byRule) {
    // A group keeps its length only if every member was changed to the same one. Two parts both
    // set to 20 minutes keep it; if one was set to 30 or never changed, neither does.
    const auto first = applied.rests.find(sharing.second.front());
    const bool same = first != applied.rests.end() &&
                      std::all_of(sharing.second.begin(), sharing.second.end(), [&](const aps::Operation* member) {
                        const auto found = applied.rests.find(member);
                        return found != applied.rests.end() && found->second.change.dur == first->second.change.dur;
                      });
    if (!same) continue;
    inForce.emplace_back(*restRecordOn(*sharing.second.front(), resource), *sharing.second.front(),
                         first->second.change.dur);
    kept.insert(kept.end(), sharing.second.begin(), sharing.second.end());
  }
  // Warns only about changed operations that this run places again; those outside it keep the
  // pieces they have.
  for (const auto& earlier : applied.rests) {
    if (std::find(run.begin(), run.end(), earlier.first) != run.end() &&
        std::find(kept.begin(), kept.end(), earlier.first) == kept.end()) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "rest change of operation "
                                                       << earlier.first->getId()
                                                       << " is not kept: a part of the same "
                                                          "operation without it is placed again");
    }
  }
  // The overrides must still be in force here, since the cleanup lengths of the followers are
  // settled by this placing.
  adjuster->assignOperations(run, clone.get(), begin, 0);
  while (!inForce.empty()) inForce.pop_back();
  // What this change left off the plan takes its routing successors down
  // with it, so that no work stays placed after work that is not.
  std::vector<const aps::Operation*> dropped;
  // The changed operation was removed from the run above, so it is checked separately.
  if (!restPlaced(*operation)) dropped.push_back(operation);
  for (const aps::Operation* member : run) {
    if (!restPlaced(*member)) dropped.push_back(member);
  }
  if (!dropped.empty()) takeDownWorkAfter(*context, dropped);
  // The result tells of a part left off under its whole operation.
  for (const aps::Operation* member : dropped) {
    // An operation without a parent is skipped, as it already carries its own reason.
    if (const boost::shared_ptr<aps::Operation> whole = member->getParentOperationPtr()) {
      whole->appendFailedReasons(member->getFailedReason());
    }
  }
  // The followers' new cleanup pieces lack the data written for earlier changes, so it is written
  // again. Each kept operation was found in the record above, so the lookup cannot fail.
  for (aps::Operation* member : kept) {
    const Applied::Rest& rest = applied.rests.at(member);
    resetScheduleExtra(rest.savedExtra, member, &rest.change);
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "结束调整");
  return true;
}

void AdjustModuleForQXRestTime::adjustRest(const boost::shared_ptr<AdjustModule>& adjuster, aps::ApsContext* context,
                                           const boost::posix_time::ptime& begin, const RestInfo* change,
                                           aps::Operation* operation, const aps::Resource* resource,
                                           const Json::Value& savedCleanupExtra) const {
  {
    // The inner block ends the override as soon as this one operation is placed, before other work
    // sharing the record is handled. The candidate record must exist; adjustWith has checked that.
    const RestLengthInForce length(*restRecordOn(*operation, resource), *operation, change->dur);
    adjuster->assignOperations({operation}, context, begin, 0);
  }
  resetScheduleExtra(savedCleanupExtra, operation, change);
}

void AdjustModuleForQXRestTime::resetScheduleExtra(const Json::Value& savedCleanupExtra,
                                                   const aps::Operation* operation, const RestInfo* change) const {
  // An operation that found no place has no piece to write to, and the change leaves no mark on
  // it.
  aps::WorkSchedule* rest = restPlaced(*operation) ? restPieceOf(*operation) : nullptr;
  if (!rest) return;
  // A piece that carried a CIP member gets its old data back with that member rebuilt; any other
  // gets just the change types. The object test comes first because isMember must not be asked of,
  // say, an array.
  if (savedCleanupExtra.isObject() && savedCleanupExtra.isMember(Quexal::CIP_KEY::CIP)) {
    Json::Value cip(Json::objectValue);
    cip[Quexal::KEY_CHANGE_TYPE] = change->changeTypes;
    // The length comes from the piece as placed, not from the requested change, so the output
    // agrees with the plan.
    cip[Quexal::CIP_KEY::DUR_FOR_CIP] = objweave::BoostTimeDurationConverter().toString(rest->getStaticDur());
    // Placing again made a new piece: the old one's other members come along.
    rest->resetExtra(savedCleanupExtra);
    rest->setExtra(Quexal::CIP_KEY::CIP, cip);
  } else {
    Json::Value only(Json::objectValue);
    only[Quexal::KEY_CHANGE_TYPE] = change->changeTypes;
    rest->setExtra(only);
  }
}

}  // namespace algorithm
