// The data loader's steps after the operations: attaching sub-operations to
// their parents and reading the backlog.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "module/plan/EveryOperation.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

// The second record of an id is found by no id lookup, so no step can ever
// place it; it says why in the result ("DUPLICATE_OPERATION_ID") instead of
// standing there unplaced without a reason. Operations the backlog leaves
// out were not asked for and keep no reason, as before. Run at load time
// because no later step looks at them; a module that places one after all
// clears the reason as it does for backlog operations.
void explainOperationsOutsideBacklog(aps::ApsContext& context,
                                     const std::unordered_map<std::string_view, aps::Operation*>& firstOfId) {
  std::unordered_set<const aps::Operation*> planned;
  planned.reserve(context.backlogOperations.size());
  for (const boost::shared_ptr<aps::Operation>& operation : context.backlogOperations) planned.insert(operation.get());
  forEveryOperation(context, [&](aps::Operation* operation) {
    const boost::shared_ptr<aps::Operation> parent =
        operation->getType() == aps::Operation::SUB_OPERATION ? operation->getParentOperationPtr()
                                                               : boost::shared_ptr<aps::Operation>();
    if (planned.count(operation) || (parent && planned.count(parent.get()))) return;
    const boost::shared_ptr<aps::OperationSchedule>& placement = operation->getSchedule();
    if (placement && !placement->getAssignedResources().empty()) return;
    const auto first = firstOfId.find(operation->getId());
    const bool shadowed = first != firstOfId.end() && first->second != operation;
    if (shadowed) {
      operation->appendFailedReason(aps::makeFailedReason(aps::FailedReasonType::DUPLICATE_OPERATION_ID, {}));
    }
  });
}

}  // namespace

void DataLoader::processSubOperations(aps::ApsContext* context) const {
  std::map<std::string, std::vector<boost::shared_ptr<aps::Operation>>> children;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (const boost::shared_ptr<std::string>& parentId = operation->getParentOperation()) {
      children[*parentId].push_back(operation);
    }
  }
  // Most plants have no sub-operations; a table of every id would be built
  // for nothing then.
  if (children.empty()) {
    context->clearSubOperations();
    return;
  }
  std::unordered_map<std::string, boost::shared_ptr<aps::Operation>> parents;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    // The first operation of an id is the one every id lookup finds.
    if (operation->getType() == aps::Operation::ORIGINAL_OPERATION) parents.emplace(operation->getId(), operation);
  }
  // A child whose parent is missing would leave the run while its routing
  // neighbours still point at it; it is refused before any child is
  // attached. The list is still in file order, so its position is the
  // record's.
  std::size_t position = 0;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    const boost::shared_ptr<std::string>& parentId = operation->getParentOperation();
    if (parentId && !parents.count(*parentId)) {
      throw std::runtime_error("filename:" + pathOf(data_->operationFileName) + " [" + std::to_string(position) +
                               "].parentId [" + *parentId + "] of operation [" + operation->getId() +
                               "] names no operation that is not itself a sub-operation!");
    }
    ++position;
  }
  for (const auto& [parentId, group] : children) parents.at(parentId)->setSplittedOperations(group, true);
  context->clearSubOperations();
}

void DataLoader::loadBacklogOperations(aps::ApsContext* context) const {
  // Keyed by views of the operations' own ids, which live as long as the
  // operations do.
  std::unordered_map<std::string_view, aps::Operation*> index;
  index.reserve(context->operations.size());
  forEveryOperation(*context, [&](aps::Operation* operation) { index.emplace(operation->getId(), operation); });

  const std::string path = pathOf(data_->backlogOperationsFileName);
  boost::system::error_code error;
  if (!boost::filesystem::exists(path, error)) {
    // Not an error (a run may only place fixed work), but a run that plans
    // nothing should say why.
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "filename:" << path << " not found, no operation is to be planned!");
    explainOperationsOutsideBacklog(*context, index);
    return;
  }

  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<std::string>> ids(bind.decodeFile<std::vector<std::string>>(path));
  for (const std::string& id : *ids) {
    const auto found = index.find(id);
    if (found == index.end()) {
      throw std::runtime_error("filename:" + path + " operation [" + id + "] not found!");
    }
    boost::shared_ptr<aps::Operation> operation = found->second->shared_from_this();
    if (operation->getType() == aps::Operation::SUB_OPERATION) {
      const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "待排工序:[" << id << "]为子工序,取父工序:[" << parent->getId() << "]作为待排工序!");
      operation = parent;
    }
    operation->setStatus(aps::Operation::StatusEnum::complete);
    context->addBacklogOperation(operation);
  }
  explainOperationsOutsideBacklog(*context, index);
}

}  // namespace algorithm
