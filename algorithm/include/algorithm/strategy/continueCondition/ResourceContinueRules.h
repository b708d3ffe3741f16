#pragma once

#include <cstdint>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "objweave/Object.h"

namespace aps {
class Operation;
class Resource;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

// Limits on how long the resource-led solver may keep adding operations to
// one resource: each looks at the run it would have (the operations so far
// and the candidate last) and answers whether that run is still allowed.
// They keep no state, so a solver may ask them from any thread.
class ResourceContinueRule : public objweave::Object {
 public:
  struct Parameter {
    std::vector<aps::Operation*> operations;
    const aps::Resource* resource = nullptr;
  };

  virtual bool check(const Parameter& parameter) const = 0;
};

// "MaxProcessDurLimit": the summed process time of the run on this resource
// stays within "dur". An operation that cannot run on the resource has no
// process time there, so a run holding one is never allowed.
class MaxProcessDurLimit : public ResourceContinueRule {
 public:
  bool check(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::posix_time::time_duration dur;
};

// "MaxQuantityLimit": the summed quantity of the run, cut to a whole number
// once at the end (so two halves make one), stays within "count".
class MaxQuantityLimit : public ResourceContinueRule {
 public:
  bool check(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  std::uint64_t count = 0;
};

// "MaxOperationCountLimit": the run has at most "count" operations.
class MaxOperationCountLimit : public ResourceContinueRule {
 public:
  bool check(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  std::uint64_t count = 0;
};

}  // namespace algorithm
