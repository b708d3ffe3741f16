/*
 * Creates rule objects from a JSON class list and keeps those that are ApsObjects, so that init()
 * can later hand each the context. Loads add up, so init() belongs after the last one.
 */
#include "kernel/manager/RuleManager.h"

#include <vector>

#include <boost/filesystem/operations.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsObject.h"
#include "objweave/JsonBind.h"

namespace aps {

RuleManager::RuleManager() = default;
RuleManager::~RuleManager() = default;

void RuleManager::loadRule(const std::string& path, objweave::ClassRegister* classRegister) {
  if (!boost::filesystem::exists(path)) {
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "规则文件:" << path << "不存在!");
    return;
  }

  objweave::JsonBind bind;
  // Both binders get the same register; without one they keep their own.
  if (classRegister) {
    bind.getEncodeBinder().setClassRegister(classRegister);
    bind.getDecodeBinder().setClassRegister(classRegister);
  }
  std::vector<boost::shared_ptr<objweave::Object>> created;
  bind.decodeClassListFile(path, created);

  for (const auto& object : created) {
    // Objects of other types are dropped without a log entry.
    if (auto rule = boost::dynamic_pointer_cast<ApsObject>(object)) rules.push_back(rule);
  }
}

void RuleManager::init(ApsContext* context) {
  for (const auto& rule : rules) rule->init(context);
}

}  // namespace aps
