// The data loader's steps after the operations: attaching sub-operations to
// their parents and reading the backlog.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/obj/Operation.h"
#include "objweave/JsonBind.h"

namespace algorithm {

void DataLoader::processSubOperations(aps::ApsContext* context) const {
  std::map<std::string, std::vector<boost::shared_ptr<aps::Operation>>> children;
  std::unordered_map<std::string, boost::shared_ptr<aps::Operation>> parents;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (const boost::shared_ptr<std::string>& parentId = operation->getParentOperation()) {
      children[*parentId].push_back(operation);
    }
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
  std::unordered_map<std::string, aps::Operation*> index;
  for (aps::Operation* operation : context->getAllOperations()) index.emplace(operation->getId(), operation);

  const std::string path = pathOf(data_->backlogOperationsFileName);
  boost::system::error_code error;
  if (!boost::filesystem::exists(path, error)) return;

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
}

}  // namespace algorithm
