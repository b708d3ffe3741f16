#include "libkestrel/module/ModuleLoader.h"

#include <stdexcept>

#include <json/value.h>

#include "libkestrel/module/CommonModuleStatDumper.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"

namespace libkestrel {

ModuleLoader::ModuleLoader() {
  regClass<CommonModuleStatDumper>("CommonModuleStatDumper", Json::Value());
  regClass<ChainedModule>("ChainedModule", Json::Value());
}

void ModuleLoader::loadFile(boost::filesystem::path path) {
  objweave::JsonBind reader;
  Json::Value value = reader.decodeFile(path.string());
  source_ = path.string();
  try {
    loadJson(value);
  } catch (...) {
    source_.clear();
    throw;
  }
  source_.clear();
}

void ModuleLoader::loadJson(const Json::Value& value) {
  if (!value.isNull() && !value.isObject()) {
    throw std::runtime_error("a module configuration must be a JSON object" +
                             (source_.empty() ? std::string() : " in " + source_));
  }
  if (value.isMember("named_modules") && !value["named_modules"].isNull()) {
    namedModules_ = loadNamedModules(value["named_modules"]);
  }
  if (value.isMember("chained_module") && !value["chained_module"].isNull()) {
    mainModule_.reset(loadOneChainModule(value["chained_module"]));
  }
}

std::map<std::string, boost::shared_ptr<Module>> ModuleLoader::loadNamedModules(const Json::Value& value) {
  if (!value.isNull() && !value.isObject()) {
    throw std::runtime_error("\"named_modules\" must be an object of named modules" +
                             (source_.empty() ? std::string() : " in " + source_));
  }
  std::map<std::string, boost::shared_ptr<Module>> modules;
  for (const std::string& name : value.getMemberNames()) {
    modules[name].reset(loadOneModule(value[name]));
  }
  return modules;
}

Module* ModuleLoader::loadOneModule(const Json::Value& value) {
  if (!value.isObject() || value.empty()) {
    throw std::runtime_error("a module must be given as an object with its class name as the only key" +
                             (source_.empty() ? std::string() : " in " + source_));
  }
  const std::string name = value.getMemberNames().front();
  return createObj<Module>(name, value[name], nullptr);
}

ChainedModule* ModuleLoader::loadOneChainModule(const Json::Value& value) {
  const std::string where = source_.empty() ? std::string() : " in " + source_;
  if (!value.isArray()) {
    throw std::runtime_error("\"chained_module\" must be a list of module names" + where);
  }
  std::unique_ptr<ChainedModule> chain(new ChainedModule());
  for (const Json::Value& element : value) {
    if (!element.isString()) {
      throw std::runtime_error("\"chained_module\" must be a list of module names" + where);
    }
    auto found = namedModules_.find(element.asString());
    if (found == namedModules_.end() || !found->second) {
      throw std::runtime_error("module " + element.asString() + " of \"chained_module\" is not among the named modules" +
                               where);
    }
    chain->addModule(found->second);
  }
  return chain.release();
}

ChainedModule* ModuleLoader::loadChainedModule(const Json::Value& value) {
  objweave::JsonDecodeBinder decoder;
  decoder.setClassRegister(this);
  ChainedModule::Data4Bind record;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(value, &record, &decoder);
  return new ChainedModule(record);
}

void ModuleLoader::loadJsonV2(const Json::Value& value, objweave::ClassRegisterBase* classRegister) {
  objweave::JsonDecodeBinder decoder;
  decoder.setClassRegister(classRegister);
  struct MainModule {
    boost::shared_ptr<Module> module;
    void setBind(objweave::Binder* binder, bool) {
      binder->bindDynamicTypeImp("mainModule", module, static_cast<const Json::Value*>(nullptr));
    }
  } holder;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(value, &holder, &decoder);
  mainModule_ = holder.module;
}

}  // namespace libkestrel
