/*
 * Runs a list of strategies as one step that either succeeds whole or is rolled back. The depth
 * counter tells nested process calls from the outermost one, which alone makes the results
 * effective.
 */
#include "kernel/strategy/PostProcessorsForSchedule.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

namespace kernel {

void PostProcessorsForSchedule::setBind(objweave::Binder* binder, bool) {
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::POST_PROCESS));
  }
  binder->bindDynamicTypeImp("strategies", strategies, static_cast<const Json::Value*>(nullptr));
}

ProcessStatus PostProcessorsForSchedule::process(const Parameter& parameter) {
  ++depth;
  for (std::size_t i = 0; i < strategies.size(); ++i) {
    const ProcessStatus status = strategies[i]->process(parameter);
    if (status == Accepted) continue;
    // Starts with the strategy that refused and goes back to the first: a refusal at index 2 rolls
    // back 2, 1, 0.
    for (std::size_t j = i + 1; j-- > 0;) strategies[j]->rollback();
    --depth;
    return status;
  }
  --depth;
  // A nested success stays revocable, since a later strategy of the outer call may still refuse.
  if (depth > 0) return Accepted;
  for (const auto& strategy : strategies) strategy->makeEffective();
  return Accepted;
}

void PostProcessorsForSchedule::init(aps::ApsContext* context) {
  for (const auto& strategy : strategies) strategy->init(context);
}

void PostProcessorsForSchedule::rollback() {
  if (depth > 0) return;
  for (const auto& strategy : strategies) strategy->rollback();
}

}  // namespace kernel
