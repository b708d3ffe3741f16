#pragma once

#include "kernel/kernel/RegistrationGroup.h"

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

// The group protocol is the kernel's, shared with the plug-ins.
using aps::printGroupEnd;
using aps::printGroupStart;
using aps::registerClass;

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
