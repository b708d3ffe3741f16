#include "libkestrel/module/ChainedModule.h"

#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/module/CPUProfiler.h"
#include "libkestrel/module/ModuleData.h"
#include "objweave/Binder.h"

namespace libkestrel {

void runChain(const std::vector<boost::shared_ptr<Module>>& modules, ModuleData* data) {
  const std::string base = data->dumpDir;
  // The size is read again before each step: a step may append to its chain.
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // Hold the step while it runs: its work may change the chain it sits in.
    boost::shared_ptr<Module> module = modules[i];
    if (!module) {
      throw std::runtime_error("module chain holds an empty entry at position " +
                               boost::lexical_cast<std::string>(i));
    }
    const std::string name = module->getModuleName();
    std::string prefix = base;
    if (prefix.empty()) {
      // Without a dump root each step gets a directory of its own that no
      // other step (nor another run) can collide with.
      prefix = boost::uuids::to_string(boost::uuids::random_generator()());
    }
    const std::string dir = prefix + boost::lexical_cast<std::string>(i) + "_" + name + "/";
    CPUProfiler profiler(dir + "_cpu.prof");
    data->dumpDir = dir;
    LOG4CPLUS_INFO_FMT(log4cplus::Logger::getRoot(), "Start module %s", name.c_str());
    module->process(data);
    LOG4CPLUS_INFO_FMT(log4cplus::Logger::getRoot(), "End module %s", name.c_str());
    data->dumpDir = base;
  }
}

bool anyWritesResult(const std::vector<boost::shared_ptr<Module>>& modules) {
  for (const boost::shared_ptr<Module>& module : modules) {
    if (module && module->writesResult()) return true;
  }
  return false;
}

void refuseMalformedModuleList(const objweave::Binder& binder) {
  static const std::string kKey = "modules";
  if (!binder.getBinderImp() || !binder.getBinderImp()->asDecoder()) return;
  const Json::Value* chain = binder.getJsonValue();
  // A chain given as no object fails as such where it is bound.
  if (chain && !chain->isObject() && !chain->isNull()) return;
  const Json::Value* list = chain && chain->isObject() ? chain->find(kKey.data(), kKey.data() + kKey.size()) : nullptr;
  if (!list || list->isNull()) throw objweave::ParseErrorException(kKey, "not found");
  if (!list->isArray()) throw objweave::ParseErrorException(kKey, "should be a object array");
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    if ((*list)[i].isObject()) continue;
    objweave::ParseErrorException error(std::to_string(i), "should be a object");
    error.addParentNodeName(kKey);
    throw error;
  }
}

void ChainedModule::Data4Bind::setBind(objweave::Binder* binder, bool decoding) {
  if (!decoding) return;
  refuseMalformedModuleList(*binder);
  std::vector<Module*> created;
  try {
    binder->bindDynamicTypeImp("modules", created, static_cast<const Json::Value*>(nullptr));
  } catch (...) {
    for (Module* m : created) delete m;
    throw;
  }
  for (Module* m : created) modules.push_back(boost::shared_ptr<Module>(m));
}

ChainedModule::ChainedModule() = default;

ChainedModule::ChainedModule(const Data4Bind& data) : modules_(data.modules) {}

void ChainedModule::addModule(boost::shared_ptr<Module> module) { modules_.push_back(module); }

Json::Value ChainedModule::getJsonValue4Bind() const { return Json::Value(); }

void ChainedModule::processImp(ModuleData* data) {
  runChain(modules_, data);
}

}  // namespace libkestrel
