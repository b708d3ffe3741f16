/*
 * Builds modules from JSON, creating objects by class name through a class register. loadFile
 * parses a file and hands it to loadJson, which fills the named modules first and then assembles
 * the main chain from their names. loadJsonV2 takes another layout, binding one "mainModule"
 * object with a register supplied by the caller. loadChainedModule leaves the loader's own modules
 * alone and returns a new chain that the caller owns.
 */
#include "libkestrel/module/ModuleLoader.h"

#include <stdexcept>
#include <string>

#include <json/value.h>

#include "libkestrel/module/CommonModuleStatDumper.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"

namespace libkestrel {

namespace {

// A fault in a loaded file names the file first; a value handed in directly
// has no file to name.
[[noreturn]] void fail(const std::string& source, const std::string& what) {
  throw std::runtime_error(source.empty() ? what : source + ": " + what);
}

}  // namespace

ModuleLoader::ModuleLoader() {
  regClass<CommonModuleStatDumper>("CommonModuleStatDumper", Json::Value());
  regClass<ChainedModule>("ChainedModule", Json::Value());
}

void ModuleLoader::loadFile(boost::filesystem::path path) {
  objweave::JsonBind reader;
  Json::Value value = reader.decodeFile(path.string());
  // Set only while loadJson runs, so that fail() can prefix the path; both exits clear it, or a
  // later direct loadJson would blame this file.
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
  // Null is let through and loads nothing, since it has no members.
  if (!value.isNull() && !value.isObject()) {
    fail(source_, "a module configuration must be a JSON object");
  }
  if (value.isMember("named_modules") && !value["named_modules"].isNull()) {
    // Must come before the chain, which looks its names up in this map. Without the key the
    // earlier map stays, so a later configuration can chain modules named by a previous one.
    namedModules_ = loadNamedModules(value["named_modules"]);
  }
  if (value.isMember("chained_module") && !value["chained_module"].isNull()) {
    mainModule_.reset(loadOneChainModule(value["chained_module"]));
  }
}

std::map<std::string, boost::shared_ptr<Module>> ModuleLoader::loadNamedModules(const Json::Value& value) {
  if (!value.isNull() && !value.isObject()) {
    fail(source_, "\"named_modules\" must be an object of named modules");
  }
  std::map<std::string, boost::shared_ptr<Module>> modules;
  for (const std::string& name : value.getMemberNames()) {
    modules[name].reset(loadOneModule(value[name]));
  }
  return modules;
}

Module* ModuleLoader::loadOneModule(const Json::Value& value) {
  if (!value.isObject() || value.empty()) {
    fail(source_, "a module must be given as an object with its class name as the only key");
  }
  // The key is the class and its value the configuration: {"CommonModuleStatDumper": {"file":
  // "a.json"}} creates a CommonModuleStatDumper from the inner object.
  const std::string name = value.getMemberNames().front();
  return createObj<Module>(name, value[name], nullptr);
}

ChainedModule* ModuleLoader::loadOneChainModule(const Json::Value& value) {
  if (!value.isArray()) {
    fail(source_, "\"chained_module\" must be a list of module names");
  }
  // Owns the chain until release(), so a bad element that makes fail() throw does not leak it.
  std::unique_ptr<ChainedModule> chain(new ChainedModule());
  for (const Json::Value& element : value) {
    if (!element.isString()) {
      fail(source_, "\"chained_module\" must be a list of module names");
    }
    auto found = namedModules_.find(element.asString());
    if (found == namedModules_.end() || !found->second) {
      fail(source_, "module " + element.asString() + " of \"chained_module\" is not among the named modules");
    }
    // The module is shared, not copied: the list ["a", "b", "a"] runs the same object a twice.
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
  // Reached only when binding succeeded; if it throws, the previous main module stays.
  mainModule_ = holder.module;
}

}  // namespace libkestrel
