#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {

class CandidateResources;
class Operation;
class OperationSchedule;

// Makes the empty placement of an operation on one resource combination,
// for a caller that places it afterwards. The caller owns what it gets; a
// generator may give nothing.
class IScheduleGenerator {
 public:
  struct Parameter {
    boost::shared_ptr<CandidateResources> candidateResources;
    Operation* operation = nullptr;
  };

  virtual ~IScheduleGenerator() = default;
  virtual boost::shared_ptr<OperationSchedule> generate(const Parameter& parameter) const = 0;
};

}  // namespace aps
