// A test plug-in standing in for the customer plug-in that registers the
// inventory-limit optimiser's own score, "evaluationFunctionForInventoryLimit".
// Its excess is the stock an operation's output holds before it is needed:
// the whole hours from the operation's end to "demandAt", for the operations
// listed in "operations" (none for the others). The score is minus the
// excess, so more excess scores lower, as the customer's does.
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/IEvaluationFunctionWithWeight.h"
#include "objweave/Binder.h"

namespace {

class HeldStockScore : public aps::IEvaluationFunctionWithWeight {
 public:
  void setBind(objweave::Binder* binder, bool decoding) override {
    static const std::string kNoDemand;
    static const std::vector<std::string> kNoOperations;
    binder->bind("demandAt", demandAt, &kNoDemand);
    binder->bind("operations", operations, &kNoOperations);
    aps::IEvaluationFunctionWithWeight::setBind(binder, decoding);
  }

  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext*) const override {
    bool listed = false;
    for (const std::string& id : operations) listed = listed || id == operation->getId();
    if (!listed || demandAt.empty()) return 0.0;
    const boost::posix_time::time_duration held =
        boost::posix_time::time_from_string(demandAt) - operation->getSchedule()->endTime();
    return held.is_negative() ? 0.0 : -static_cast<double>(held.hours());
  }

  std::string demandAt;
  std::vector<std::string> operations;
};

struct HeldStockRegistration {
  HeldStockRegistration() {
    aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY)
        .regClassWithFactory("evaluationFunctionForInventoryLimit",
                             new objweave::ObjFactoryT<HeldStockScore>(Json::Value()));
  }
} heldStockRegistration;

}  // namespace
