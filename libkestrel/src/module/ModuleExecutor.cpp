#include "libkestrel/module/ModuleExecutor.h"

#include <stdexcept>

#include <boost/filesystem.hpp>
#include <json/value.h>

#include "libkestrel/module/ModuleData.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"
#include "objweave/KeyRecorder.h"

namespace fs = boost::filesystem;

namespace libkestrel {

ModuleExecutor::ModuleExecutor(objweave::ClassRegisterBase* classRegister, const std::string& confPath,
                               bool lenient) {
  if (!fs::exists(fs::status(confPath))) {
    throw std::runtime_error("conf " + confPath + " file not found!");
  }
  objweave::JsonBind reader;
  Json::Value conf = reader.decodeFile(confPath);

  objweave::JsonDecodeBinder decoder;
  decoder.setClassRegister(classRegister);
  decoder.setLenient(lenient);
  // A strategy or module the register lacks (a misspelt name, a plug-in not
  // loaded) would leave a run the planner did not write.
  decoder.setRefusesUnknownClasses(true);
  ChainedModule::Data4Bind record;
  const objweave::KeyRecorder::Root root("conf.json");
  try {
    objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(conf, &record, &decoder);
  } catch (objweave::ParseErrorException& e) {
    // A planner must learn which file holds the bad setting, not only where
    // in it.
    objweave::ParseErrorException located(e);
    located.addParentNodeName(confPath);
    throw located;
  }
  chain_ = std::make_shared<ChainedModule>(record);
}

void ModuleExecutor::prepareDumpDir(ModuleData& data) {
  const std::string dir = fs::current_path().string() + "/dump/";
  if (fs::exists(fs::symlink_status(dir.substr(0, dir.size() - 1)))) {
    fs::remove_all(dir.substr(0, dir.size() - 1));
  }
  data.dumpDir = dir;
}

}  // namespace libkestrel
