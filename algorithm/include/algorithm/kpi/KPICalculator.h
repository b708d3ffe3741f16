#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/registers/KPIModules.h"
#include "objweave/Binder.h"

namespace algorithm {

// The weighted key figures a plan is scored by ("kpiTarget"): "calculators"
// lists them by registered name, each with its own settings; absent, the
// list is empty and every plan scores 0. The names come from the KPI
// register whatever register the binder holds, so a figure can never be
// taken for a class of another family.
template <class Calculator>
class KPICalculator : public objweave::Object {
 public:
  void setBind(objweave::Binder* binder, bool) {
    static const Json::Value emptyList(Json::arrayValue);
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
    if (binder->getBinderImp()) {
      scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(&aps::Singleton<KPIModules>::instance());
    }
    binder->bindDynamicTypeImp("calculators", calculators, &emptyList);
  }

  std::vector<boost::shared_ptr<Calculator>> calculators;
};

}  // namespace algorithm
