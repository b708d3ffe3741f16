// TEMPORARY registration of the data loader and the time-boundary update
// module in the "Module" register, until the register's own group exists.
// INTEGRATOR: move these two rows into the "Module" group's table, in its
// row order (dataLoader through DataLoader::ClassName(), row 5;
// timeBoundaryUpdateModule as a literal, row 17), then delete this file.

#include "algorithm/module/DataLoader.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"

namespace algorithm {

namespace {

void registerDataLoaderModules() {
  objweave::ClassRegister& modules = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE);
  modules.regClass<DataLoader>(DataLoader::ClassName(), Json::Value());
  modules.regClass<TimeBoundaryUpdateModule>("timeBoundaryUpdateModule", Json::Value());
}

struct DataLoaderRegistration {
  DataLoaderRegistration() { registerDataLoaderModules(); }
};

const DataLoaderRegistration registration;

}  // namespace

}  // namespace algorithm
