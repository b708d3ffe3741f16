// Prints every key of the input the program reads, as the code that reads it
// asks for it: with the key recorder on, each class of every register (both
// plug-ins loaded from the given folder) is created from an empty object,
// and the chain of each given run folder's conf.json is run there, so that
// the loaders and modules read their files; every record a decoding does not
// meet is probed from an empty object (objweave::KeyRecorder).
//
//   key_census <plug-in folder> [<run folder>...]
//
// After a line "--- keys ---", one line per key "key<TAB><path><TAB><kind>",
// one per class "class<TAB><name><TAB><registers, comma separated>", and one
// per record probed only in part "partly<TAB><path><TAB><what it threw>",
// and one per file a class's default settings name "file<TAB><name><TAB>".
// A run that fails is told on standard error and does not stop the census.
#include <unistd.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <json/value.h>

#include "algorithm/registers/AdjustValidatorModules.h"
#include "algorithm/registers/KPIModules.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/registers/OptimizerModules.h"
#include "algorithm/registers/ResourceContinueConditionModules.h"
#include "algorithm/registers/RuleModules.h"
#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/registers/ScheduleModules.h"
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/Binder.h"
#include "objweave/ClassRegister.h"
#include "objweave/KeyRecorder.h"

namespace fs = boost::filesystem;

namespace {

using objweave::KeyRecorder;

const char* kindName(KeyRecorder::Kind kind) {
  switch (kind) {
    case KeyRecorder::Kind::value: return "value";
    case KeyRecorder::Kind::record: return "record";
    case KeyRecorder::Kind::list: return "list";
    case KeyRecorder::Kind::map: return "map";
    case KeyRecorder::Kind::dynamic: return "dynamic";
  }
  return "value";
}

// The file names among the settings of `settings`: values ending in ".json".
void fileNames(const Json::Value& settings, std::set<std::string>& files) {
  if (settings.isString()) {
    const std::string text = settings.asString();
    if (text.size() > 5 && text.compare(text.size() - 5, 5, ".json") == 0) {
      files.insert(text.substr(text.find_last_of('/') + 1));
    }
  } else if (settings.isObject() || settings.isArray()) {
    for (const Json::Value& member : settings) fileNames(member, files);
  }
}

// Every class of `classes` created from an empty object, as a lenient
// configuration would create it with no settings; the files its settings
// name by default go to `files`.
void probeClasses(const objweave::ClassRegisterBase& classes, std::set<std::string>& files) {
  // A binding may extend the table for its own members and put it back.
  std::vector<std::string> names;
  for (const auto& entry : classes.getTable()) names.push_back(entry.first);
  for (const std::string& name : names) {
    objweave::JsonDecodeBinder decoder;
    decoder.setLenient(true);
    decoder.setClassRegister(const_cast<objweave::ClassRegisterBase*>(&classes));
    const KeyRecorder::Root root(name, &classes);
    const KeyRecorder::Probe probe{std::type_index(typeid(objweave::Object))};
    try {
      std::unique_ptr<objweave::Object> made(
          classes.createObj<objweave::Object>(name, Json::Value(Json::objectValue), &decoder));
      fileNames(made->getJsonValue4Bind(), files);
    } catch (const std::exception& error) {
      KeyRecorder::notePartlyProbed(error.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: key_census <plug-in folder> [<run folder>...]\n";
    return 2;
  }
  aps::Singleton<libkestrel::DllManager>::instance().autoLoad(argv[1]);
  KeyRecorder::start();

  std::map<const objweave::ClassRegisterBase*, std::string> names;
  using aps::RegistersKey;
  for (const std::string* key : RegistersKey::ALL) {
    if (const objweave::ClassRegister* classes = aps::RegistersManager::getRegister(*key)) names[classes] = *key;
  }
  names[&aps::Singleton<algorithm::KPIModules>::instance()] = "KPIModules";
  names[&aps::Singleton<algorithm::OptimizerModules>::instance()] = "OptimizerModules";
  names[&aps::Singleton<algorithm::AdjustValidatorModules>::instance()] = "AdjustValidatorModules";
  names[&aps::Singleton<algorithm::ScheduleComparatorModules>::instance()] = "ScheduleComparatorModules";
  names[&aps::Singleton<algorithm::OperationContinueConditionModules>::instance()] =
      "OperationContinueConditionModules";
  names[&aps::Singleton<algorithm::ResourceContinueConditionModules>::instance()] =
      "ResourceContinueConditionModules";
  names[&aps::Singleton<algorithm::ScheduleModules>::instance()] = "ScheduleModules";
  // The resource kinds are the records of the resource file's lists, whose
  // reader notes their settings under the file's path ("resource.json.
  // singleResources[]..."); probed as classes of their own, each setting
  // would count twice, once where the plants hold it and once where no
  // configuration ever names a kind.
  const algorithm::RuleModules ruleSets;
  const algorithm::SpecialRuleModulesForQuexal quexalRules;
  std::set<std::string> files;
  for (const auto& entry : names) probeClasses(*entry.first, files);
  probeClasses(ruleSets, files);
  probeClasses(quexalRules, files);

  const fs::path home = fs::current_path();
  for (int i = 2; i < argc; ++i) {
    try {
      fs::current_path(argv[i]);
      objweave::ClassRegister* modules = aps::RegistersManager::getRegister(aps::RegistersKey::MODULE);
      libkestrel::ModuleExecutor executor(modules, "conf.json", true);
      executor.process<aps::ApsContext>();
    } catch (const std::exception& error) {
      std::cerr << argv[i] << ": " << error.what() << "\n";
    } catch (...) {
      std::cerr << argv[i] << ": an exception that is not a standard one\n";
    }
    fs::current_path(home);
  }
  KeyRecorder::stop();

  std::cout << "--- keys ---\n";
  for (const auto& entry : KeyRecorder::keys()) {
    std::cout << "key\t" << entry.first << "\t" << kindName(entry.second) << "\n";
  }
  for (const auto& entry : KeyRecorder::classes()) {
    std::string registers;
    for (const objweave::ClassRegisterBase* classes : entry.second) {
      const auto named = names.find(classes);
      std::string name = named != names.end() ? named->second
                         : classes == &ruleSets   ? "RuleModules"
                         : classes == &quexalRules ? "SpecialRuleModulesForQuexal"
                                                   : "";
      if (name.empty()) name = "other";
      if (registers.find(name) != std::string::npos) continue;
      registers += (registers.empty() ? "" : ",") + name;
    }
    std::cout << "class\t" << entry.first << "\t" << registers << "\n";
  }
  for (const std::string& file : files) std::cout << "file\t" << file << "\t\n";
  for (const auto& entry : KeyRecorder::partlyProbed()) {
    std::cout << "partly\t" << entry.first << "\t" << entry.second << "\n";
  }
  std::cout.flush();
  return 0;
}
