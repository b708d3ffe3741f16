// The kernel's "Counters" registration group: puts the kernel's counter kinds
// into the "Counters" class register while the library loads, before main,
// so a counters file can name them and the algorithm library can add its own
// kinds to the same register.
#include <iostream>

#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/ShiftCounter.h"
#include "kernel/strategy/SpecCounterForQuantity.h"
#include "objweave/Binder.h"

namespace kernel {

namespace {

struct CountersRegistration {
  CountersRegistration() {
    std::cout << "开始执行注册类:" << "Counters" << std::endl;
    objweave::ClassRegister& counters = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::COUNTERS);
    counters.regClassWithFactory("shiftCounter", new objweave::ObjFactoryT<ShiftCounter>(Json::Value()));
    counters.regClassWithFactory("specCounterForQuantity",
                                 new objweave::ObjFactoryT<SpecCounterForQuantity>(Json::Value()));
    std::cout << "结束执行注册类:" << "Counters" << std::endl;
  }
};

const CountersRegistration registration;

}  // namespace

}  // namespace kernel
