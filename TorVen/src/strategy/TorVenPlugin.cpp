// The TorVen plug-in registers its classes from static initialisers when it
// is loaded from ./plugins; it exports no entry function. The groups run
// here, in this order, because only within one source file is the order of
// static initialisation fixed; the version banner is made after them.
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "strategy/RegistrationGroups.h"
#include "torven/strategy/OperationCompareStrategies.h"
#include "torven/strategy/ResourceCompareStrategies.h"
#include "torven/tbq_version.h"

namespace torven {

namespace {

// A group whose register this plug-in fills; the rows of the group's
// families follow its start line.
struct EvaluationFunctionStrategies {
  EvaluationFunctionStrategies() {
    aps::printGroupStart("EvaluationFunctionStrategies");
    registerEvaluationFunctionStrategies();
    aps::printGroupEnd("EvaluationFunctionStrategies");
  }
};

struct PostProcessStraties {
  PostProcessStraties() {
    aps::printGroupStart("PostProcessStraties");
    aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::POST_PROCESS);
    registerContinuousScheduleForWorkOrderType();
    registerCombinationSchedule();
    aps::printGroupEnd("PostProcessStraties");
  }
};

const bool g_ContinuousStrategies = (registerContinuousStrategies(), true);
const EvaluationFunctionStrategies g_EvaluationFunctionStrategies;

}  // namespace

OperationCompareStrategies g_OperationCompareStrategies;

namespace {
const PostProcessStraties g_PostProcessStraties;
}  // namespace

ResourceCompareStrategys g_ResourceCompareStrategys;

}  // namespace torven

namespace torVen {
torVen_version g_torVen_version;
}  // namespace torVen
