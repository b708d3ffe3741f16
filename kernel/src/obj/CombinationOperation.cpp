#include "kernel/obj/CombinationOperation.h"

#include <algorithm>
#include <set>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <json/writer.h>

#include "obj/TickOrder.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "objweave/objweave.h"

namespace kernel {

namespace {

// The keys by which an operation record places itself in a routing. A
// combination is linked where its operations are, when it takes their
// place; a parent or neighbour of its own would name an operation that no
// step resolves for it.
const char* const kRoutingKeys[] = {"parentId", "prevOperationId", "nextOperationId"};

std::string valueText(const Json::Value& value) {
  if (value.isString()) return value.asString();
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  return Json::writeString(compact, value);
}

// A record the binding would take but no combination can be: a routing key
// of its own, a work order of its own (the file has no work orders to name:
// it gets one when it takes its operations' place), or a quantity of
// nothing or below (which the operation record would quietly set to 0; its
// pieces' shares are taken of it). Refused under the key, before anything is
// bound.
void refuseRecordsNoCombinationIs(const objweave::Binder& binder, const Json::Value& record) {
  for (const char* key : kRoutingKeys) {
    if (binder.decodesNothingAt(key)) continue;
    throw objweave::ParseErrorException(
        key, "[" + valueText(record[key]) + "] is refused: a combination takes the routing links of its operations");
  }
  static const char kWorkOrder[] = "workOrderId";
  if (!binder.decodesNothingAt(kWorkOrder)) {
    throw objweave::ParseErrorException(kWorkOrder, "[" + valueText(record[kWorkOrder]) +
                                                        "] is refused: a combination gets a work order of its own "
                                                        "when it takes its operations' place");
  }
  static const char kQuantity[] = "quantity";
  const Json::Value* quantity = record.find(kQuantity, kQuantity + sizeof kQuantity - 1);
  if (!quantity || !quantity->isNumeric() || quantity->asDouble() > 0) return;
  const std::string named = "[" + valueText(*quantity) + "] of combination [" + valueText(record["operationId"]) + "]";
  throw objweave::ParseErrorException(
      kQuantity, named + (quantity->asDouble() < 0 ? " must not be negative" : " must be more than 0: it makes nothing"));
}

// The record of `operation` on `resourceId` that sets the link key `key`
// (the last such one, as records read later replace earlier ones); null
// when none does and the operation's own value holds there.
template <class Key>
const aps::CandidateResource* candidateSetting(const aps::Operation& operation, const std::string& resourceId,
                                               Key key) {
  const aps::CandidateResource* found = nullptr;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getAllCandidateResources()) {
    if (!candidate || !candidate->getImpl()) continue;
    const aps::CandidateResourceImpl& record = *candidate->getImpl();
    if (record.resourceId == resourceId && record.*key) found = candidate.get();
  }
  return found;
}

}  // namespace

CombinationOperation::CombinationOperation() = default;

CombinationOperation::~CombinationOperation() = default;

void CombinationOperation::setBind(objweave::Binder* binder, bool mode) {
  binder->bind("operations", operationIds, nullptr);
  objweave::BinderImpBase* const imp = binder->getBinderImp();
  const Json::Value* const record = binder->getJsonValue();
  if (imp && imp->asDecoder() && record && record->isObject()) refuseRecordsNoCombinationIs(*binder, *record);
  // The operations it makes carry the work orders; it gets one of its own
  // when it takes their place.
  setBindWithoutWorkOrder(binder, mode);
}

void CombinationOperation::setOperations(const std::vector<aps::Operation*>& operations) {
  operations_ = operations;
  // The run takes the routing links of the operations it makes, so it waits
  // for each of their predecessors, and each of their successors waits for
  // it, as for that operation: by the longest minimum gap among them, by
  // their material lines with those lines' gaps, and by their link type, or
  // by the end-to-start link, which holds every other, where they differ.
  // It begins no earlier than the release of any of them (their own or
  // their work order's). Its pieces share the record and wait the same.
  if (!sharedRecordOf(*this)) return;
  boost::posix_time::time_duration gap = getMinDurWithPrev(nullptr);
  std::set<ConnTypeEnum::Type> types;
  for (const aps::Operation* op : operations_) {
    if (!op) continue;
    gap = std::max(gap, op->getMinDurWithPrev(nullptr));
    types.insert(op->getConnType(nullptr));
    record().takeMaterialLines(*op);
    record().waitForRelease(op->getOriginalEarliestStart());
  }
  const boost::posix_time::ptime release = record().getOriginalEarliestStart();
  if (aps::tickorder::tickLess(getEarliestStart(), release)) setEarliestStart(release);
  if (types.empty()) return;
  record().setLinkToPredecessors(types.size() == 1 ? *types.begin() : ConnTypeEnum::ES, gap);
  // Its begin rounds down to the day its predecessors allow only when each
  // operation it makes asks for that too: the links are theirs.
  for (const aps::Operation* op : operations_) {
    if (op) round_earliest_begin_ = round_earliest_begin_ && op->getRoundEarliestBegin();
  }
  waitOnEachResource();
}

void CombinationOperation::waitOnEachResource() {
  // A run placed on a resource makes each of its operations there, so it
  // waits for their predecessors as their records on that resource say (a
  // record's "connType" and "minTimeConstraint" replace the operation's),
  // never by less than its own record on it. Its candidates carry the
  // result, which its pieces share.
  using Impl = aps::CandidateResourceImpl;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : getAllCandidateResources()) {
    if (!candidate || !candidate->getImpl()) continue;
    Impl& own = *candidate->getImpl();
    boost::posix_time::time_duration gap = getMinDurWithPrev(candidate.get());
    std::set<ConnTypeEnum::Type> types;
    for (const aps::Operation* op : operations_) {
      if (!op) continue;
      gap = std::max(gap, op->getMinDurWithPrev(candidateSetting(*op, own.resourceId, &Impl::minTimeConstraint)));
      types.insert(op->getConnType(candidateSetting(*op, own.resourceId, &Impl::connType)));
    }
    if (types.empty()) continue;
    own.minTimeConstraint = boost::make_shared<boost::posix_time::time_duration>(gap);
    own.connType = boost::make_shared<ConnTypeEnum::Type>(types.size() == 1 ? *types.begin() : ConnTypeEnum::ES);
  }
}

std::vector<boost::shared_ptr<aps::Operation>> CombinationOperation::getGroupMembers() const {
  std::vector<boost::shared_ptr<aps::Operation>> members;
  for (aps::Operation* op : operations_) {
    if (!op) continue;
    if (boost::shared_ptr<aps::Operation> owned = op->weak_from_this().lock()) members.push_back(owned);
  }
  return members;
}

Json::Value CombinationOperation::dumpCombination(const std::string& text, const boost::shared_ptr<aps::Operation>& op,
                                                  const boost::shared_ptr<aps::Operation>& parent) const {
  aps::JsonValueBuilder record;
  writeCombination(record, text, op, parent);
  return record.take();
}

void CombinationOperation::writeCombination(aps::JsonSink& out, const std::string&,
                                            const boost::shared_ptr<aps::Operation>& op,
                                            const boost::shared_ptr<aps::Operation>& parent) const {
  BOOST_ASSERT(op && parent);
  if (op->getType() == aps::Operation::ORIGINAL_OPERATION) {
    // An operation left for the run to make lacks what the run could not
    // place for the run's reasons. A run that nothing tried to place (one
    // taken into the backlog after the solve) has none; the operation then
    // keeps the reasons it was left with when it was planned on its own.
    const Json::Value reasons = leavesWorkUnplaced() ? getFailedReason() : Json::Value();
    if (reasons.empty()) {
      op->writeOwnRecord(out, true, parent.get(), RecordOverrides());
      return;
    }
    aps::JsonValueBuilder own;
    op->writeOwnRecord(own, true, parent.get(), RecordOverrides());
    Json::Value record = own.take();
    record["failedReason"] = reasons;
    out.value(record);
    return;
  }
  BOOST_ASSERT(getQuantity() != 0.0);
  const unsigned long index = op->getIndex();
  const double share = op->getQuantity() / getQuantity() * parent->getQuantity();
  RecordOverrides overrides;
  overrides.index = &index;
  overrides.quantity = &share;
  overrides.parentId = &parent->getId();
  op->writeOwnRecord(out, true, parent.get(), overrides);
}

bool CombinationOperation::leavesWorkUnplaced() const {
  if (getLeftQuantity() > 0.0) return true;
  for (const boost::shared_ptr<aps::Operation>& piece : getSplittedOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
    if (!schedule || !schedule->hasAssignedResources()) return true;
  }
  return false;
}

}  // namespace kernel
