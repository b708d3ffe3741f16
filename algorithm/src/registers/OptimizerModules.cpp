#include "algorithm/registers/OptimizerModules.h"

#include <json/value.h>

#include "algorithm/localOptimizer/optimizer/OptimizerForDueDate.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForWaitingMaterial.h"
#include "objweave/ObjFactory.h"

namespace algorithm {

OptimizerModules::OptimizerModules() {
  // rows, in this order: optimizerForWaitingMaterial, optimizerForHasGapWithPrevOperation,
  // optimizerForSwitchTask, optimizerForDueDate, optimizerForInventoryLimit
  regClassWithFactory("optimizerForWaitingMaterial",
                      new objweave::ObjFactoryT<OptimizerForWaitingMaterial>(Json::Value()));
  regClassWithFactory("optimizerForHasGapWithPrevOperation",
                      new objweave::ObjFactoryT<OptimizerForHasGapWithPrevOperation>(Json::Value()));
  regClassWithFactory("optimizerForSwitchTask", new objweave::ObjFactoryT<OptimizerForSwitchTask>(Json::Value()));
  regClassWithFactory("optimizerForDueDate", new objweave::ObjFactoryT<OptimizerForDueDate>(Json::Value()));
  regClassWithFactory("optimizerForInventoryLimit",
                      new objweave::ObjFactoryT<OptimizerForInventoryLimit>(Json::Value()));
}

OptimizerModules::~OptimizerModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor, as every deliverable that reaches
// the register has one; the dynamic linker binds them all to one object.
template algorithm::OptimizerModules& aps::Singleton<algorithm::OptimizerModules>::instance<>();
