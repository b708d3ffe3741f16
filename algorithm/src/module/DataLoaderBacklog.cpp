// The data loader's steps after the operations: attaching sub-operations to
// their parents and reading the backlog.
#include <map>
#include <memory>
#include <stdexcept>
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
  for (const auto& [parentId, group] : children) {
    const auto parent = parents.find(parentId);
    if (parent == parents.end()) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "parent operation:" << parentId << " not found!");
      continue;
    }
    parent->second->setSplittedOperations(group, true);
  }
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
