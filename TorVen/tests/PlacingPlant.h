#pragma once

// Operations that remember what a post-process step sets on them, and an
// assign helper that places the operation of each request on the resource
// it is pinned to (or its first candidate) at the request's begin plus a
// scripted delay, passes the placement through its post-process step as the
// kernel's helpers do, and records every request. For the tests of the
// plug-in's post-process steps.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "TorVenPlant.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/PostProcessForSchedule.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "libkestrel/json/JsonHelpers.h"

namespace torven_test {

class PlacedOperation : public OrderedOperation {
 public:
  PlacedOperation(std::string id, const std::string& type, const std::string& customerOrder)
      : OrderedOperation(std::move(id)) {
    workOrder->type = type;
    workOrder->customerOrderId = customerOrder;
    quantity = 1;
  }

  void setExtraEarlistStart(const boost::shared_ptr<boost::posix_time::ptime>& time) override {
    extraEarliestStart = time;
  }
  void setFailedReason(const Json::Value& reasons) override { failedReason = reasons; }
  Json::Value getFailedReason() const override { return failedReason; }
  void setAssignedIndex(unsigned long index) override { assignedIndex = index; }
  unsigned long getAssignedIndex() const override { return assignedIndex; }
  double getLeftQuantity() const override { return schedule ? 0.0 : quantity; }
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return children; }
  void clearSplittedOperations() override { children.clear(); }
  std::vector<boost::shared_ptr<aps::CandidateResource>>& getCandidateResource() override { return candidates; }
  void setCandidateResource(const std::vector<boost::shared_ptr<aps::CandidateResource>>& list) override {
    candidates = list;
  }
  // A commit enters the placement into its resources' plans.
  void assign(aps::OperationSchedule* placement) override {
    setSchedule(placement->getShared());
    placement->setOperation(this);
    placement->getCandidateResources()->setAssigned(placement);
  }

  boost::shared_ptr<boost::posix_time::ptime> extraEarliestStart;
  Json::Value failedReason;
  unsigned long assignedIndex = 0;
  std::vector<boost::shared_ptr<aps::Operation>> children;
};

class PlacingHelper : public aps::IOperationAssignHelper {
 public:
  struct Request {
    std::string operation;
    boost::posix_time::ptime begin;
    boost::posix_time::ptime end;
    std::string pinned;       // the pinned main resource, "" for none
    std::string candidates;   // the operation's candidate resource ids when asked
    int nestedAnswer = -1;    // the step's answer for the placement
  };

  // The step under test is its only post-process step, set by the test.
  explicit PlacingHelper(fakes::SwitchPlant& plant) : plant_(plant) { postProcess.reset(); }

  IOperationAssignHelper* clone() const override { return nullptr; }

  bool assign(const Parameter& parameter) const override {
    auto* operation = static_cast<PlacedOperation*>(parameter.operation);
    Request request;
    request.operation = operation->getId();
    request.begin = parameter.beginTime;
    request.end = parameter.endTime;
    if (parameter.assignedResources && parameter.assignedResources->mainResource) {
      request.pinned = parameter.assignedResources->mainResource->resourceId;
    }
    for (const auto& candidate : operation->candidates) request.candidates += candidate->resource()->resourceId + " ";
    requests.push_back(request);
    if (refused.count(operation->getId())) {
      if (parameter.failedReasons) parameter.failedReasons->append(Json::Value("TIME_NOT_FOUND"));
      return false;
    }
    // A whole operation the test gives pieces to cut gains them and places
    // them; one with children prepared by the test places those.
    const auto cut = cuts.find(operation->getId());
    if (cut != cuts.end()) {
      for (const auto& piece : cut->second) {
        operation->children.push_back(piece);
        place(*piece, parameter, request);
      }
      return true;
    }
    if (!operation->children.empty()) {
      for (const auto& child : operation->children) {
        auto& piece = static_cast<PlacedOperation&>(*child);
        piece.extraEarliestStart = operation->extraEarliestStart;
        place(piece, parameter, request);
      }
      return true;
    }
    place(*operation, parameter, request);
    if (postProcess) {
      const boost::shared_ptr<aps::Operation> self(operation, [](aps::Operation*) {});
      requests.back().nestedAnswer = postProcess->process(aps::PostProcessForSchedule::Parameter(self, self));
    }
    return true;
  }

  // On the pinned resource (else the first candidate) at the request's
  // begin, or the operation's extra earliest start when later, plus its
  // scripted delay.
  void place(PlacedOperation& placed, const Parameter& parameter, const Request& request) const {
    PlacedOperation* operation = &placed;
    const std::string on =
        request.pinned.empty() ? operation->candidates.front()->resource()->resourceId : request.pinned;
    // The plant's schedule lists its resource as the operation's only
    // candidate; the operation keeps its own.
    const auto own = operation->candidates;
    auto schedule = plant_.schedule(*operation, on, boost::none, lengthOf(operation->getId()), boost::none);
    operation->candidates = own;
    operation->setSchedule(schedule);
    const auto delay = delays.find(operation->getId());
    boost::posix_time::ptime begin = parameter.beginTime;
    if (operation->extraEarliestStart && begin < *operation->extraEarliestStart) begin = *operation->extraEarliestStart;
    plant_.place(schedule, begin + (delay == delays.end() ? boost::posix_time::seconds(0) : delay->second));
  }

  boost::posix_time::time_duration lengthOf(const std::string& id) const {
    const auto found = lengths.find(id);
    return found == lengths.end() ? boost::posix_time::hours(1) : found->second;
  }

  std::set<std::string> refused;
  // The pieces a whole operation is cut into when it is placed, by its id.
  std::map<std::string, std::vector<boost::shared_ptr<PlacedOperation>>> cuts;
  std::map<std::string, boost::posix_time::time_duration> delays;
  std::map<std::string, boost::posix_time::time_duration> lengths;
  mutable std::vector<Request> requests;

 private:
  fakes::SwitchPlant& plant_;
};

// A post-process step of the plug-in created by name with `helper` as its
// foreign object "helper", as an assign helper creates its steps.
inline boost::shared_ptr<aps::PostProcessForSchedule> createdStep(aps::IOperationAssignHelper& helper,
                                                                  const std::string& json) {
  const std::map<std::string, aps::IOperationAssignHelper*> foreign{{"helper", &helper}};
  return aps::RegistersManager::createObj<boost::shared_ptr<aps::PostProcessForSchedule>>(
      aps::RegistersKey::POST_PROCESS, libkestrel::Str2Json(json), &foreign);
}

}  // namespace torven_test
