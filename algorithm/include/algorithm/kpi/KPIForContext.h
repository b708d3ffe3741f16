#pragma once

#include "objweave/Object.h"

namespace aps {
class ApsContext;
}

namespace algorithm {

// A figure of merit over a whole finished plan. Modules that compare plans
// (before and after a change) or report on one ask a figure for the context
// as it stands; a figure only reads the context.
class KPIForContext : public objweave::Object {
 public:
  struct Parameter {
    const aps::ApsContext* context;
  };

  virtual double get(const Parameter& parameter) const = 0;
};

}  // namespace algorithm
