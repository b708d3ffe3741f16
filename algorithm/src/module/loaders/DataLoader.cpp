/*
 * Fills an empty context with one plant, from products and work orders through operations and
 * resources to switching and transport times, all in a fixed order. Binding turns the input folder
 * into an absolute path that the file names are joined to. After loading, the process-wide
 * operation groups are rebuilt from the new operations. Further methods here apply feedback, tie
 * candidate resources to the solutions of their resources, and filter candidates by schedule type.
 */
#include "algorithm/module/DataLoader.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "algorithm/module/FeedbackModule.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/manager/OperationsGroupManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "module/plan/EveryOperation.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"

namespace algorithm {

void DataLoader::Data4Bind::setBind(objweave::Binder* binder, bool) {
  binder->bind("productFileName", productFileName, &productFileName);
  binder->bind("operationFileName", operationFileName, &operationFileName);
  binder->bind("resourceFileName", resourceFileName, &resourceFileName);
  binder->bind("workOrderFileName", workOrderFileName, &workOrderFileName);
  binder->bind("fulfillmentFileName", fulfillmentFileName, &fulfillmentFileName);
  binder->bind("backlogOperationsFileName", backlogOperationsFileName, &backlogOperationsFileName);
  binder->bind("switchDurForProductFileName", switchDurForProductFileName, &switchDurForProductFileName);
  binder->bind("switchDurForSpecFileName", switchDurForSpecFileName, &switchDurForSpecFileName);
  binder->bind("switchDurForToolFileName", switchDurForToolFileName, &switchDurForToolFileName);
  binder->bind("transportationDurationFileName", transportationDurationFileName, &transportationDurationFileName);
  binder->bind("orignalOrderFileName", orignalOrderFileName, &orignalOrderFileName);
  binder->bind("switchDurForUnionSpecFileName", switchDurForUnionSpecFileName, &switchDurForUnionSpecFileName);
  binder->bind("operationBoundaryFileName", operationBoundaryFileName, &operationBoundaryFileName);
  binder->bind("inputFolder", inputFolder, &inputFolder);

  // Writing the settings back must not depend on the folder still existing.
  if (!dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) return;
  // With an error code the test does not throw: a folder that cannot be examined counts as not
  // found and gets the same message.
  boost::system::error_code error;
  const boost::filesystem::path folder(inputFolder);
  if (!boost::filesystem::exists(folder, error)) {
    throw objweave::ParseErrorException("inputFolder", "input folder [" + inputFolder + "] not found");
  }
  // "./input" would otherwise stay in the path as "/./input" in every
  // message that names a file.
  boost::filesystem::path absolute = boost::filesystem::absolute(folder).lexically_normal();
  // A trailing slash can leave "." as the last element after normalizing. Taking the parent turns
  // "/work/input/." into "/work/input".
  if (absolute.filename() == "." && absolute.has_parent_path()) absolute = absolute.parent_path();
  inputFolder = absolute.string();
}

DataLoader::DataLoader() : data_(new Data4Bind()) {}

DataLoader::DataLoader(const Data4Bind& data) : data_(new Data4Bind(data)) {}

DataLoader::~DataLoader() = default;

std::string DataLoader::pathOf(const std::string& fileName) const {
  return (boost::filesystem::path(data_->inputFolder) / fileName).string();
}

void DataLoader::processSpec(aps::ApsContext* context) {
  // A second load would add its resources and backlog to those of the first
  // while replacing the work orders the first one's operations belong to;
  // the process-wide managers would mix both. One plant per run.
  if (!context->operations.empty() || !context->resources.empty() || !context->backlogOperations.empty() ||
      !context->workOrders.empty() || !context->products.empty()) {
    // A single filled list among the five is enough to refuse, so a context that another module
    // has partly filled is turned away as well.
    throw std::runtime_error(
        "conf.json modules: \"dataLoader\" runs a second time on a context that already holds a plant; list it once!");
  }
  // The loader builds the fixed timelines and the placements on them.
  const aps::FrozenWorkPermit loading;
  // This overwrites the folder that ApsConfLoader may have set, and ApsRuleLoader reads it from
  // the context. Which folder the rule file comes from thus depends on the order of the modules.
  context->inputFolder = data_->inputFolder;
  loadProduct(context);
  loadWorkOrder(context);
  loadOrignalOrders(context);
  loadOperation(context);
  // Fulfilment links are checked for cycles right after they are made.
  loadFulFillment(context);
  processSubOperations(context);
  loadResource(context);
  loadBacklogOperations(context);
  loadTimeBoundaryUpdate(context);
  loadSwitchDurInfo(context);
  loadTransportationDur(context);
  // The groups name this load's operations only: those of an earlier load
  // may be gone.
  kernel::OperationsGroupManager& groups = kernel::OperationsGroupManager::instance();
  // The groups are process-wide and are filled only here, after the load steps, so that they are
  // built from the finished operation list.
  groups.clear();
  groups.setOperations(context->operations);
  // Every resource of the run comes from this load.
  groups.setLinesInUse(std::any_of(context->resources.begin(), context->resources.end(),
                                   [](const boost::shared_ptr<aps::Resource>& resource) {
                                     // One resource with a line is enough to switch lines on for
                                     // the run. Null entries are passed over, and a plant without
                                     // resources leaves lines off.
                                     return resource && !resource->line.empty();
                                   }));
}

void DataLoader::loadTimeBoundaryUpdate(aps::ApsContext* context) const {
  TimeBoundaryUpdateModule update;
  update.process(context);
}

void DataLoader::loadSpecCapability(aps::ApsContext* context) const {
  // The counter manager is shared by the process, so the quantities outlive this loader.
  kernel::CounterManager::instance().loadQuantityCounter(pathOf(data_->operationBoundaryFileName), context);
}

void DataLoader::processFeedback(aps::ApsContext* context) const {
  FeedbackModule feedback;
  feedback.processSpec(context);
}

void DataLoader::processOperation(aps::ApsContext* context) const {
  // The solutions are gathered once, keyed by resource id, so that candidates can find theirs
  // without a search through all resources. If two resources carry the same id, the later one in
  // the list wins.
  aps::CandidateResource::Solutions solutions;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    solutions[resource->resourceId] = resource->getCurentSolution();
  }
  forEveryOperation(*context, [&](aps::Operation* operation) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      candidate->bindSolution(solutions);
    }
    // The refresh waits until all of the operation's candidates are bound, so it does not run on a
    // half-bound set.
    operation->refresh();
  });
}

// Keeps the candidates whose resource lists the wanted schedule type, in their original order and
// as the same shared objects. Null candidates, those without a resource and those whose resource
// lists no types at all are left out, so the result may be empty.
std::vector<boost::shared_ptr<aps::CandidateResource>> getCandidateResources(
    const std::vector<boost::shared_ptr<aps::CandidateResource>>& candidates, aps::ScheduleTypeEnum::Type type) {
  std::vector<boost::shared_ptr<aps::CandidateResource>> accepted;
  const objweave::EnumHelper<aps::ScheduleTypeEnum> wanted(type);
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : candidates) {
    if (!candidate) continue;
    const boost::shared_ptr<aps::Resource> resource = candidate->resource();
    if (resource && resource->subTaskTypes.count(wanted)) accepted.push_back(candidate);
  }
  return accepted;
}

}  // namespace algorithm
