#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/DirectionEnum.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class OperationAssignParameter;

// Base of the strategies that choose when an operation is placed on a
// candidate combination (earliest free time, latest time, a fixed time).
// The direction is shared with the scheduling parameter, so a strategy
// always plans the way the run currently does. The base binds nothing,
// ignores the direction and finds no time; its kinds override all three.
class OperationAssignStrategy : public objweave::Object {
 public:
  // The request a strategy answers, also known by this name.
  typedef OperationAssignParameter Parameter;

  ~OperationAssignStrategy() override;

  virtual void setBind(objweave::Binder* binder, bool decoding);
  virtual void init(boost::shared_ptr<DirectionEnum::Type> direction);
  // True when a time was found and set on the parameter's schedule.
  virtual bool assign(OperationAssignParameter& parameter) const;
};

}  // namespace aps
