#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "objweave/objweave.h"

namespace aps {

namespace {

// A routing id equal to the parent's would link a piece to its own root;
// the input means "no neighbour" there, so the id is dropped loudly.
bool linksToParent(const boost::shared_ptr<std::string>& linkId, const std::string& parentId, const char* message,
                   const std::string& code) {
  if (!linkId || *linkId != parentId) return false;
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), message << code);
  return true;
}

}  // namespace

void OperationWrapper::setBind(objweave::Binder* binder, bool mode) { bindWithRecord(binder, mode, true); }

void OperationWrapper::setBindWithoutWorkOrder(objweave::Binder* binder, bool mode) {
  bindWithRecord(binder, mode, false);
}

void OperationWrapper::bindWithRecord(objweave::Binder* binder, bool mode, bool ownWorkOrder) {
  const boost::shared_ptr<OperationImpl> record = boost::make_shared<OperationImpl>();
  if (ownWorkOrder) {
    record->setBind(binder, mode);
  } else {
    record->setBindWithoutWorkOrder(binder, mode);
  }
  plan_unit_ = record->getPlanUnit();

  boost::shared_ptr<LastScheduleInfo> lastScheduled = getLastScheduledInfo();
  binder->bind("lastScheduled", lastScheduled);
  setLastScheduledInfo(lastScheduled);
  // A number or a flag would be read as its text and name a parent by
  // accident; the parent is named by its id, a text.
  // The binder answers an absent parent from the members it already listed;
  // asking the JSON value searched its tree for every operation.
  const Json::Value* json = binder->getJsonValue();
  objweave::BinderImpBase* const imp = binder->getBinderImp();
  if (imp && imp->asDecoder() && json && json->isObject() && !binder->decodesNothingAt("parentId") &&
      !(*json)["parentId"].isString()) {
    throw objweave::ParseErrorException("parentId", "should be a text (operation:[" + record->getId() + "])");
  }
  binder->bind("parentId", parent_id_);

  type_ = ORIGINAL_OPERATION;
  if (parent_id_) {
    if (linksToParent(record->getPrevOperationId(), *parent_id_,
                      "prev operation has reset for same with parent operation for operation:", record->getCode())) {
      record->clearPrevOperationId();
    }
    if (linksToParent(record->getNextOperationId(), *parent_id_,
                      "net operation has reset for same with parent operation for operation:", record->getCode())) {
      record->clearNextOperationId();
    }
    type_ = SUB_OPERATION;
  } else if (const boost::shared_ptr<PlanUnit> unit = plan_unit_.lock()) {
    // Only an operation owned by a shared pointer can be listed; the
    // binding library always decodes operations that way.
    if (const boost::shared_ptr<Operation> self = weak_from_this().lock()) unit->operations.push_back(self);
  }

  // Placeholders carry only the id until the data loader swaps in the
  // operations they name; this operation keeps them alive meanwhile, as the
  // routing lists hold plain pointers.
  const boost::shared_ptr<std::string>& prevId = record->getPrevOperationId();
  const boost::shared_ptr<std::string>& nextId = record->getNextOperationId();
  if ((prevId || nextId) && !routing_placeholders_) {
    routing_placeholders_.reset(new std::vector<boost::shared_ptr<Operation>>());
  }
  if (prevId) {
    routing_placeholders_->push_back(boost::make_shared<OperationWrapper>(*prevId));
    setPrev4Routing(routing_placeholders_->back().get());
  }
  if (nextId) {
    routing_placeholders_->push_back(boost::make_shared<OperationWrapper>(*nextId));
    setNext4Routing(routing_placeholders_->back().get());
  }
  // The placeholders carry the ids now; the record would keep a second copy
  // of each for the whole run.
  record->clearPrevOperationId();
  record->clearNextOperationId();

  id_ = record->getId();
  quantity_ = record->getQuantity();
  round_earliest_begin_ = record->getRoundEarliestBegin();
  if (seldom_ || !record->getTags().empty()) seldom().tags = record->getTags();
  candidates_ = boost::make_shared<CandidateLists>();
  candidates_->all = record->getAllCandidateResources();
  impl_ = record;
  earliest_start_ = record->getOriginalEarliestStart();
  latest_end_ = record->getOriginalLatestEnd();

  objweave::EnumHelper<StatusEnum> status(getStatus());
  const objweave::EnumHelper<StatusEnum> unplanned(StatusEnum::unplanned);
  binder->bind("status", status, &unplanned);
  status_ = status.getValue();
  updateBreakLimitTags();

  objweave::EnumHelper<TheWayToGetTimeBlockEnum> way(getTheWayToGetTimeBlock());
  const objweave::EnumHelper<TheWayToGetTimeBlockEnum> anywhere(TheWayToGetTimeBlockEnum::anywhere);
  binder->bind("theWayToGetTimeBlock", way, &anywhere);
  the_way_to_get_time_block_ = way.getValue();
}

void OperationWrapper::releaseRoutingPlaceholders() { routing_placeholders_.reset(); }

}  // namespace aps
