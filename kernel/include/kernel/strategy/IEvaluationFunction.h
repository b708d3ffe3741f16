#pragma once

#include <list>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class ApsContext;
class Operation;

// A score of an operation in its current place in a finished plan. The local
// search moves badly scored operations and customer plug-ins add their own
// scores; all are configurable classes created by name. A kind may be asked
// from several threads at once, so scoring must keep no state.
class IEvaluationFunction : public objweave::Object {
 public:
  ~IEvaluationFunction() override;

  virtual double getScore(const Operation* operation, const ApsContext* context) const = 0;
  virtual void setBind(objweave::Binder* binder, bool isDecode);

  // The mean of getScore over `operations`, summed in list order; an empty
  // list gives not-a-number, which compares false with every score, so a
  // plan without operations never counts as better or worse than another.
  double getScoreMean(const std::list<boost::shared_ptr<Operation>>& operations, const ApsContext* context) const;
};

}  // namespace aps
