/*
 * A module that runs a list of other modules in order through runChain, filled either by decoding
 * "modules" or by addModule. Encoding writes nothing.
 */
#include "libkestrel/module/ChainedModuleV2.h"

#include "libkestrel/module/ChainedModule.h"

#include <json/value.h>

#include "objweave/Binder.h"

namespace libkestrel {

ChainedModuleV2::ChainedModuleV2() = default;

void ChainedModuleV2::setBind(objweave::Binder* binder, bool decoding) {
  if (!decoding) return;
  refuseMalformedModuleList(*binder);
  // Bound into a local list first, so a binding that throws leaves modules_ as it was.
  std::vector<boost::shared_ptr<Module>> bound;
  binder->bindDynamicTypeImp("modules", bound, static_cast<const Json::Value*>(nullptr));
  modules_.insert(modules_.end(), bound.begin(), bound.end());
}

void ChainedModuleV2::addModule(boost::shared_ptr<Module> module) { modules_.push_back(module); }

Json::Value ChainedModuleV2::getJsonValue4Bind() const { return Json::Value(); }

void ChainedModuleV2::processImp(ModuleData* data) { runChain(modules_, data); }

}  // namespace libkestrel
