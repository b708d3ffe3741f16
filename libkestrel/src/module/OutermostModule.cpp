/*
 * Records in one atomic slot which module is outermost. A Scope claims the slot if it is empty and
 * clears it when destroyed; a HandOver passes the claim to another module and gives it back at its
 * end.
 */
#include "libkestrel/module/OutermostModule.h"

#include "libkestrel/module/ChainedModule.h"
#include "libkestrel/module/ChainedModuleV2.h"

namespace libkestrel {

namespace {

bool groupsSteps(const Module& module) {
  return dynamic_cast<const ChainedModule*>(&module) != nullptr ||
         dynamic_cast<const ChainedModuleV2*>(&module) != nullptr;
}

}  // namespace

OutermostModule::Scope::Scope(const Module& module) : claimed_(nullptr) {
  // A chained module leaves the slot free, so a later Scope can claim it.
  if (groupsSteps(module)) return;
  const Module* free = nullptr;
  if (place().compare_exchange_strong(free, &module)) claimed_ = &module;
}

OutermostModule::Scope::~Scope() {
  if (claimed_ != nullptr) place().store(nullptr);
}

OutermostModule::HandOver::HandOver(const Module& from, const Module& to) : from_(nullptr) {
  const Module* expected = &from;
  if (place().compare_exchange_strong(expected, &to)) from_ = &from;
}

OutermostModule::HandOver::~HandOver() {
  if (from_ != nullptr) place().store(from_);
}

}  // namespace libkestrel
