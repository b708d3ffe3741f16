// Runs the chain of "conf.json" in the working directory, module by module on
// one context, after opening the QEB plug-in named by its only argument
// through the plug-in manager, as the program does. After each module it
// prints "direction after <module>: <word>", the direction of the context's
// operation-selection strategy, which no result file shows. Exits 0 when the
// chain ran, 1 with the error on standard error otherwise.
#include <iostream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/log/Log.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

namespace {

std::string directionOf(const aps::ApsContext& context) {
  const aps::SchedulingParameter* parameter = context.schedulingParameter.get();
  if (!parameter || !parameter->sortStrategyForOperation || !parameter->sortStrategyForOperation->direction) {
    return "none";
  }
  return *parameter->sortStrategyForOperation->direction == aps::DirectionEnum::Reverse ? "Reverse" : "Positive";
}

}  // namespace

int main(int argc, char** argv) {
  algorithm::initModule();
  if (argc != 2) {
    std::cerr << "usage: qeb_chain_program <path of libqebR.so>" << std::endl;
    return 1;
  }
  try {
    InitRootLogger("./log.conf");
    const boost::filesystem::path plugin(argv[1]);
    aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll(plugin.stem().string(),
                                                                      plugin.parent_path().string());
    const objweave::JsonFile conf = objweave::JsonFile::read("conf.json");
    if (!conf.parsed()) throw std::runtime_error("conf.json: " + conf.messages);
    aps::ApsContext context;
    const std::map<std::string, int>* noTable = nullptr;
    for (const Json::Value& element : conf.value["modules"]) {
      const auto module = aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
          aps::RegistersKey::MODULE, element, noTable);
      module->process(&context);
      std::cout << "direction after " << module->getModuleName() << ": " << directionOf(context) << std::endl;
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    return 1;
  }
  return 0;
}
