#pragma once

#include <string>

#include <json/value.h>

#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

// The algorithm library's load-time registration groups. Each group is the
// constructor of one global registrar object; it fills the class register of
// one register key and announces its start and end on standard output, so a
// run's console shows which classes were available before "conf.json" is
// read. The registrar objects are all defined in RegistrationGroups.cpp,
// because only within one source file is the order of static initialisation
// fixed; each constructor lives beside the family it registers. A group
// makes its register before its first row, so the key exists from load on
// even while the group's classes are still few.
//
// The registrar classes carry names of their own namespaces (and the kernel
// keeps its groups in unnamed namespaces): a registrar class of the same
// qualified name in both libraries would let the dynamic linker run one
// library's group in place of the other's.

namespace registersManager {

// "开始执行注册类:<group>" / "结束执行注册类:<group>", each flushed at once so
// the lines survive a crash in the registration that follows.
void printGroupStart(const char* group);
void printGroupEnd(const char* group);

// Registers T under `name` in the register of `key` (made when the key has
// none yet) with a null default: a class's defaults come from its
// constructor and its binding. A name already present keeps its first class.
template <class T>
void registerClass(const std::string& key, const std::string& name) {
  aps::RegistersManager::getOrCreateRegister(key).regClassWithFactory(name,
                                                                      new objweave::ObjFactoryT<T>(Json::Value()));
}

struct BatchLimitRule {
  BatchLimitRule();
};
struct CacheForOperationSelection {
  CacheForOperationSelection();
};
struct ModuleRegister {
  ModuleRegister();
};
struct SplitStrategy {
  SplitStrategy();
};
struct OperationCompareStrategys {
  OperationCompareStrategys();
};
struct PostProcessStrategy {
  PostProcessStrategy();
};
struct PreProcessStrategy {
  PreProcessStrategy();
};
struct ResourceCompareStrategys {
  ResourceCompareStrategys();
};
struct Spec {
  Spec();
};
struct SpecReq {
  SpecReq();
};

}  // namespace registersManager

namespace algorithm {

struct Counters {
  Counters();
};
struct EvaluationFunctionStrategies {
  EvaluationFunctionStrategies();
};
struct OperationAssignStrategy_ {
  OperationAssignStrategy_();
};
struct OperationBoundaryStrategies {
  OperationBoundaryStrategies();
};

}  // namespace algorithm
