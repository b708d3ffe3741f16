/*
 * Groups operations that can share a main resource at the same time, each on a different secondary
 * resource, following a matching table read from an optional JSON file. init builds the table by
 * main resource id and hands batch rules to the furnaces. process looks for an entry that the
 * given operation fits, fills the entry's other places from the remaining operations, and has
 * generatorOperation cut all members to one common duration. Wherever no full group comes about,
 * the operation is returned alone with its combination.
 */
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"

#include <limits>
#include <memory>
#include <set>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationGroup.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

typedef PreSplitForQuexal::MatchingResource QuexalEntry;
typedef QuexalEntry::MatchingDetail QuexalDetail;

// An operation without a plan unit or work order meets no spec.
const aps::WorkOrder* quexalWorkOrderOf(const aps::Operation& operation) {
  if (!operation.getPlanUnit()) return nullptr;
  return operation.getWorkOrder().get();
}

const std::string* quexalResourceIdOf(const boost::shared_ptr<aps::CandidateResource>& candidate) {
  if (!candidate) return nullptr;
  const boost::shared_ptr<aps::Resource> resource = candidate->resource();
  // The pointer leads into the resource and does not own it, so something other than the local
  // shared pointer has to keep the resource alive.
  return resource ? &resource->resourceId : nullptr;
}

// The detail of `entry` that the operation of `workOrder` fills on
// `combination` when its main candidate is on `mainId`; null when none.
const boost::shared_ptr<QuexalDetail>* quexalEntryMatch(const std::string& mainId, const QuexalEntry& entry,
                                                        const aps::WorkOrder* workOrder,
                                                        const aps::CandidateResources& combination) {
  const std::string* main = quexalResourceIdOf(combination.mainResource);
  if (!main || *main != mainId) return nullptr;
  if (!hasAllSpec(entry.specs, workOrder)) return nullptr;
  // Tools are tried in the order of the combination and the first that fits decides. The result
  // points into entry.details, so the entry must outlive it.
  for (const boost::shared_ptr<aps::CandidateResource>& tool : combination.toolResources) {
    const std::string* id = quexalResourceIdOf(tool);
    if (!id) continue;
    const auto found = entry.details.find(*id);
    if (found != entry.details.end() && hasAllSpec(found->second->specs, workOrder)) return &found->second;
  }
  return nullptr;
}

}  // namespace

// An empty list is met even without a work order, and null specs are passed over. The work order
// matters only once there is a real spec to check.
bool hasAllSpec(const std::vector<boost::shared_ptr<aps::Spec>>& specs, const aps::WorkOrder* workOrder) {
  for (const boost::shared_ptr<aps::Spec>& spec : specs) {
    if (!spec) continue;
    if (!workOrder || !workOrder->hasSpec(spec->name, spec->value)) return false;
  }
  return true;
}

// ---- file records ---------------------------------------------------------

void PreSplitForQuexal::MatchingResource::MatchingDetail::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("resourceId", resourceId, nullptr);
  binder->bind("specs", specs, nullptr);
  binder->bind("taskDetail", taskDetail, &taskDetail);
  if (!decoding) return;
  // The id of the enclosing record replaces whatever id the task detail was read with, so the two
  // cannot differ after decoding.
  taskDetail.resourceId = resourceId;
  // The group's duration is turned back into quantities by this rate;
  // without one every grouping on the resource would abort.
  if (!taskDetail.processDuration.taskDurationEffective) {
    throw objweave::ParseErrorException("taskDetail", "processDuration needs a taskDurationEffective");
  }
}

void PreSplitForQuexal::MatchingResource::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("mainResourceIds", mainResourceIds, nullptr);
  binder->bind("specs", specs, nullptr);
  binder->bind("matchingDetails", matchingDetails, nullptr);
  if (!decoding) return;
  // The index by resource id is rebuilt from the decoded list. If two details name the same
  // resource the later one wins, so details can be smaller than matchingDetails; process measures
  // a full group by details.
  details.clear();
  for (const boost::shared_ptr<MatchingDetail>& detail : matchingDetails) {
    if (detail) details[detail->resourceId] = detail;
  }
}

// ---- the step -------------------------------------------------------------

PreSplitForQuexal::PreSplitForQuexal() = default;
PreSplitForQuexal::~PreSplitForQuexal() = default;

void PreSplitForQuexal::setBind(objweave::Binder*, bool) {}

void PreSplitForQuexal::init(const aps::ApsContext* context) {
  const boost::filesystem::path path = boost::filesystem::path(context->inputFolder) / FileName();
  boost::system::error_code error;
  // Without the file the step does nothing: the table stays as it was and the furnaces get no
  // rule, not even the default one.
  if (!boost::filesystem::exists(path, error)) return;

  objweave::JsonBind bind;
  const std::unique_ptr<std::vector<Entry>> entries(bind.decodeFile<std::vector<Entry>>(path.string()));
  // Filled aside and moved in at the end, so a failure while decoding leaves the current table
  // untouched. Entries keep their file order under each id, which matters because process takes
  // the first one that yields a group.
  std::map<std::string, std::vector<Entry>> table;
  for (const Entry& entry : *entries) {
    if (!entry) continue;
    for (const std::string& id : entry->mainResourceIds) table[id].push_back(entry);
  }
  table_ = std::move(table);

  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    const boost::shared_ptr<aps::FurnaceResource> furnace = boost::dynamic_pointer_cast<aps::FurnaceResource>(resource);
    if (!furnace) continue;
    const auto found = table_.find(furnace->resourceId);
    if (found != table_.end()) {
      furnace->addRule(boost::make_shared<MatchingResourceRule>(found->second));
    } else {
      furnace->addRule(boost::make_shared<DefaultMatchingResourceRule>());
    }
  }
}

aps::PreProcessForSchedule::Result PreSplitForQuexal::process(const Parameter& parameter) const {
  aps::Operation* operation = parameter.operation;
  const boost::shared_ptr<aps::CandidateResources>& combination = parameter.candidateResources;
  const Result alone(operation->shared_from_this(), combination);
  if (!parameter.remainingOperations || parameter.remainingOperations->empty() || !combination) return alone;
  const std::string* mainId = quexalResourceIdOf(combination->mainResource);
  if (!mainId) return alone;
  const auto listed = table_.find(*mainId);
  if (listed == table_.end()) return alone;

  const aps::WorkOrder* workOrder = quexalWorkOrderOf(*operation);
  for (const Entry& entry : listed->second) {
    const boost::shared_ptr<QuexalDetail>* first = quexalEntryMatch(*mainId, *entry, workOrder, *combination);
    if (!first) continue;
    Collection collection;
    // Places are keyed by secondary resource id, so each detail of the entry is held by one
    // operation at most. The given operation takes its place first.
    collection[(*first)->resourceId] = {*first, combination, operation};
    std::set<const aps::Operation*> inGroup{operation};
    boost::shared_ptr<aps::OperationGroup> group;
    for (aps::Operation* waiting : *parameter.remainingOperations) {
      if (group) break;
      // The remaining operations may include the given one, which already has its place.
      if (!waiting || inGroup.count(waiting)) continue;
      const aps::WorkOrder* waitingOrder = quexalWorkOrderOf(*waiting);
      aps::CandidateResources::enumCandidateResources(
          waiting, waiting->getMainCandidateResources(), waiting->getToolCandidateResources(),
          [&](const boost::shared_ptr<aps::CandidateResources>& offered, bool& stop) {
            // Keeps an operation to a single place: once it is in the group, a further call for it
            // changes nothing.
            if (group || inGroup.count(waiting)) {
              stop = true;
              return true;
            }
            const boost::shared_ptr<QuexalDetail>* detail =
                quexalEntryMatch(*mainId, *entry, waitingOrder, *offered);
            // A place already taken is no reason to give up on this operation, as its next
            // combination may fit another detail.
            if (!detail || collection.count((*detail)->resourceId)) return true;
            collection[(*detail)->resourceId] = {*detail, offered, waiting};
            inGroup.insert(waiting);
            // The group is built only when every detail has an operation. With three details, the
            // given operation and two waiting ones are needed.
            if (collection.size() == entry->details.size()) {
              group = generatorOperation(combination->mainResource, collection);
            }
            stop = true;
            return true;
          },
          nullptr, nullptr);
      // All places are taken, so more operations could not change the outcome even if no group was
      // built. The next entry is then tried with a new collection.
      if (collection.size() == entry->details.size()) break;
    }
    if (group) return Result(group, combination);
  }
  return alone;
}

// Works in two passes: the first only measures and finds the shortest duration, the second splits
// and resizes. If the members need 50, 40 and 70 seconds, the common duration is 40, and each
// member gets the quantity its own rule yields in 40 seconds.
boost::shared_ptr<aps::OperationGroup> PreSplitForQuexal::generatorOperation(
    const boost::shared_ptr<aps::CandidateResource>&, const Collection& collection) const {
  typedef boost::posix_time::time_duration Duration;
  bool first = true;
  Duration common;
  for (const auto& place : collection) {
    const aps::Operation& operation = *place.second.operation;
    const double quantity = operation.getType() == aps::Operation::ORIGINAL_OPERATION ? operation.getLeftQuantity()
                                                                                       : operation.getQuantity();
    // Refused in the measuring pass, before any operation has been split or resized.
    if (quantity == 0.0) return {};
    const aps::CandidateResourceImpl::DurationCalInfo& rule = place.second.detail->taskDetail.processDuration;
    Duration needed = rule.calDur(quantity);
    // Rounding can make the duration too short for the full quantity. If 10 units give a duration
    // that converts back to only 9, one second is added. Special values such as infinity are left
    // out of this correction.
    if (!needed.is_special() && rule.calQuantity(needed) < quantity) needed += boost::posix_time::seconds(1);
    // A default duration is zero, so without the flag nothing would ever be shorter and the common
    // duration would stay at zero.
    if (first || needed < common) common = needed;
    first = false;
  }

  std::list<aps::OperationGroup::OperationWithCandidateResources> members;
  for (const auto& place : collection) {
    aps::Operation* operation = place.second.operation;
    // An original operation contributes a split child made from what is left of it. Any other
    // piece joins as itself, so the new quantity is set on that very object.
    boost::shared_ptr<aps::Operation> member = operation->getType() == aps::Operation::ORIGINAL_OPERATION
                                                   ? operation->split(std::numeric_limits<double>::max())
                                                   : operation->shared_from_this();
    if (!member) return {};
    const double fitted = place.second.detail->taskDetail.processDuration.calQuantity(common);
    if (fitted != member->getQuantity()) member->setQuantity(fitted);
    members.push_back({member, place.second.candidateResources});
  }
  return boost::make_shared<aps::OperationGroup>(members, common);
}

}  // namespace algorithm
