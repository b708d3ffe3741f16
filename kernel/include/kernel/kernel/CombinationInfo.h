#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {
class PlanUnit;
class WorkOrder;
}  // namespace aps

namespace kernel {

class CombinationOperation;

// One combination-production record: the plan unit and work order that a
// combination operation produces together with others. The combination
// pre-processing creates it whole; the context only keeps it.
struct CombinationInfo {
  boost::shared_ptr<aps::PlanUnit> planUnit;
  boost::shared_ptr<aps::WorkOrder> workOrder;
  boost::shared_ptr<CombinationOperation> combinationOperation;
};

}  // namespace kernel
