#pragma once

#include <list>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// A check the local search applies to every optimiser's work: whether an
// operation may be moved at all (`adjustable`, asked from the concurrent
// scoring tasks, so it must only read), and whether the placements a move
// produced are acceptable (`validate`, asked on the search's thread after
// the move). Kinds are created by name from `AdjustValidatorModules` and
// initialised once per run before any question.
class AdjustValidator : public objweave::Object {
 public:
  // The operations of a finished move, in the optimiser's order.
  typedef std::list<boost::shared_ptr<aps::Operation>> Parameter;

  ~AdjustValidator() override;

  virtual void init(const aps::ApsContext* context);
  virtual bool validate(const Parameter& parameter) const = 0;
  virtual bool adjustable(const boost::shared_ptr<aps::Operation>& operation) const;
};

}  // namespace algorithm
