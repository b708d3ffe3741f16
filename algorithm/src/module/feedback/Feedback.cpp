#include "algorithm/module/Feedback.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "module/feedback/PlacedOn.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

const char* Feedback::enum_str_info[] = {"finished", "processing"};

namespace {

// A foreign key whose id names nothing (or that is absent when `optional`
// is false) is logged and leaves the member null.
template <class T>
void bindReported(objweave::Binder* binder, const char* key, T*& member, bool optional) {
  T* const none = nullptr;
  try {
    binder->bindForeginKey(key, member, optional ? &none : nullptr);
  } catch (const objweave::ParseErrorException& error) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), error.what());
    member = nullptr;
  }
}

bool runsOn(const aps::Operation& operation, const aps::Resource* resource) {
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getAllCandidateResources()) {
    if (candidate->resource().get() == resource) return true;
  }
  return false;
}

// A resource the floor reports that the operation has no candidate on joins
// it as a main candidate with default duration rules.
void addReportedCandidate(aps::Operation& operation, aps::Resource& resource) {
  if (!runsOn(operation, &resource)) {
    const boost::shared_ptr<aps::CandidateResourceImpl> record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resource.resourceId;
    const boost::shared_ptr<aps::CandidateResource> added =
        boost::make_shared<aps::CandidateResource>(record, resource.shared_from_this());
    added->setResourceType(aps::ResourceTypeEnum::mainResource);
    std::vector<boost::shared_ptr<aps::CandidateResource>> candidates = operation.getCandidateResource();
    candidates.push_back(added);
    operation.setCandidateResource(candidates);
    operation.refresh();
  }
  if (!runsOn(operation, &resource)) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "resource:" << resource.resourceId
                                                              << " is not candidate resource of operation:"
                                                              << operation.getId());
  }
}

// The operation an input piece was given back to (its work merged into
// the operation's and the piece listed as cancelled), or null.
const aps::Operation* givenBackTo(const aps::Operation& piece) {
  const boost::shared_ptr<aps::Operation> owner = piece.getParentOperationPtr();
  if (!owner || owner.get() == &piece) return nullptr;
  for (const boost::shared_ptr<aps::Operation>& held : owner->getSplittedOperations()) {
    if (held.get() == &piece) return nullptr;
  }
  for (const boost::shared_ptr<aps::Operation>& cancelled : owner->getCancelledOperations()) {
    if (cancelled.get() == &piece) return owner.get();
  }
  return nullptr;
}

// The work a report on `operation` is about. A planner knows the input
// operation, while the plan works its pieces: a report on an operation the
// plan has split is a report on its one piece, or on the one piece placed
// on the reported resource. Fixing the operation itself as well would make
// the reported work twice. Several pieces with no one of them on the
// reported resource are refused under "operationId"; a report without a
// resource is never placed and stays on the operation. An input piece given
// back to its operation is no work of the plan any more: a report on it is
// refused under "operationId", naming the operation to report on instead.
aps::Operation* reportedWork(aps::Operation& operation, const aps::Resource* resource) {
  if (const aps::Operation* owner = givenBackTo(operation)) {
    throw objweave::ParseErrorException(
        "operationId", "[" + operation.getKeyStr() + "] was given back to " + owner->getId() +
                           " (listed under \"cancelledOperations\"): the plan holds no such piece; report on " +
                           owner->getId());
  }
  if (operation.getType() != aps::Operation::ORIGINAL_OPERATION) return &operation;
  std::vector<aps::Operation*> pieces;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece) pieces.push_back(piece.get());
  }
  if (pieces.empty()) return &operation;
  if (pieces.size() == 1) return pieces.front();
  if (!resource) return &operation;
  std::vector<aps::Operation*> onResource;
  for (aps::Operation* piece : pieces) {
    if (placedOn(*piece, *resource)) onResource.push_back(piece);
  }
  if (onResource.size() == 1) return onResource.front();
  throw objweave::ParseErrorException(
      "operationId", "[" + operation.getKeyStr() + "] is planned in " + std::to_string(pieces.size()) + " pieces and " +
                         std::to_string(onResource.size()) + " of them are on resource:" + resource->resourceId +
                         ": the report does not say which piece it is on");
}

void tagBoth(aps::Operation& operation, const std::string& tag) {
  operation.addTag(tag);
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  if (parent) parent->addTag(tag);
}

// The process duration of the operation's main candidate on the resource,
// for its whole quantity; zero without one.
boost::posix_time::time_duration reportedDuration(const aps::Operation& operation, const aps::Resource* resource) {
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getMainCandidateResources()) {
    if (candidate->resource().get() != resource) continue;
    if (!candidate->getImpl()) break;
    return candidate->getImpl()->processDuration.calDur(operation.getQuantity());
  }
  return boost::posix_time::time_duration(0, 0, 0);
}

// `duration` at single precision, in microseconds.
boost::posix_time::time_duration singlePrecision(const boost::posix_time::time_duration& duration) {
  if (duration.is_special()) return duration;
  const float rounded = static_cast<float>(duration.total_microseconds());
  return boost::posix_time::microseconds(static_cast<long long>(std::llround(rounded)));
}

}  // namespace

void Feedback::setBind(objweave::Binder* binder, bool) {
  bindReported(binder, "operationId", operation, false);
  bindReported(binder, "resourceId", resource, true);
  if (operation) operation = reportedWork(*operation, resource);
  if (operation && resource) addReportedCandidate(*operation, *resource);

  objweave::EnumHelper<Feedback> word(status);
  binder->bind("status", word, nullptr);
  status = word.getValue();

  binder->bind("processBeginTime", processBeginTime);
  binder->bind("processEndTime", processEndTime);
  binder->bind("currentTime", currentTime);
  binder->bind("quantity", quantity);
  // Less than nothing made would leave more to make than the operation holds.
  if (quantity && !(*quantity >= 0.0)) {
    std::ostringstream text;
    text << "[" << *quantity << "] must not be negative";
    throw objweave::ParseErrorException("quantity", text.str());
  }
  binder->bind("quantityOfWaste", quantityOfWaste);
  binder->bind("operationProcess", operationProcess);

  if (!operation) return;
  tagBoth(*operation, status == finished ? "finished" : "processing");
  tagBoth(*operation, "feedback");
}

Feedback toFeedback(const std::vector<Feedback>& records, const boost::posix_time::ptime& now) {
  for (const Feedback& record : records) {
    if (!record.operationProcess) continue;
    const float progress = *record.operationProcess;
    if (!(progress >= 0.0f && progress <= 1.0f)) {
      char text[64];
      std::snprintf(text, sizeof text, "%f", static_cast<double>(progress));
      throw std::runtime_error(std::string("Feedback prosss value is:") + text + " not in range[0,1.0]!");
    }
  }
  const Feedback& base = records.back();
  const boost::posix_time::time_duration duration =
      base.operation ? reportedDuration(*base.operation, base.resource) : boost::posix_time::time_duration(0, 0, 0);
  const boost::posix_time::time_duration subtracted = singlePrecision(duration);

  Feedback merged = base;
  merged.operationProcess = boost::make_shared<float>(1.0f);
  boost::posix_time::ptime begin;
  if (merged.processBeginTime) {
    begin = *merged.processBeginTime;
  } else {
    if (base.currentTime) {
      begin = *base.currentTime - subtracted;
    } else if (merged.processEndTime) {
      begin = *merged.processEndTime - subtracted;
    } else {
      merged.processEndTime = boost::make_shared<boost::posix_time::ptime>(now);
      begin = now - subtracted;
    }
    merged.processBeginTime = boost::make_shared<boost::posix_time::ptime>(begin);
  }
  if (!merged.quantity && base.operation) {
    // A record that gives neither quantity nor progress reports the whole
    // quantity done.
    const double progress = base.operationProcess ? *base.operationProcess : 1.0;
    merged.quantity = boost::make_shared<double>(base.operation->getQuantity() * progress);
  }
  if (merged.currentTime && !merged.processEndTime) merged.processEndTime = merged.currentTime;
  if (!merged.processEndTime) merged.processEndTime = boost::make_shared<boost::posix_time::ptime>(begin + duration);
  return merged;
}

}  // namespace algorithm
