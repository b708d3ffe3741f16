// The kernel's pre- and post-process registration groups: the steps an
// assign helper's configuration names ("doNothing", "makeEffective",
// "postProcessors") are in their class registers before main, so the
// algorithm library and the plug-ins add their own steps beside them.
#include <iostream>

#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/PostProcessForMakeEffective.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "objweave/Binder.h"

namespace kernel {

namespace {

struct PreProcessRegistration {
  PreProcessRegistration() {
    std::cout << "开始执行注册类:" << "PreProcessStrategy" << std::endl;
    aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::PRE_PROCESS)
        .regClassWithFactory("doNothing", new objweave::ObjFactoryT<aps::PreProcessForSchedule>(Json::Value()));
    std::cout << "结束执行注册类:" << "PreProcessStrategy" << std::endl;
  }
};

struct PostProcessRegistration {
  PostProcessRegistration() {
    std::cout << "开始执行注册类:" << "PostProcessStrategy" << std::endl;
    objweave::ClassRegister& steps = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::POST_PROCESS);
    steps.regClassWithFactory("makeEffective",
                              new objweave::ObjFactoryT<aps::PostProcessForMakeEffective>(Json::Value()));
    steps.regClassWithFactory("postProcessors", new objweave::ObjFactoryT<PostProcessorsForSchedule>(Json::Value()));
    std::cout << "结束执行注册类:" << "PostProcessStrategy" << std::endl;
  }
};

const PreProcessRegistration preProcess;
const PostProcessRegistration postProcess;

}  // namespace

}  // namespace kernel
