#pragma once

#include <list>

#include "kernel/kernel/ApsObject.h"

namespace aps {

class DefaultOperationSelectStrategy;
class Operation;
struct OperationSortParameter;

// Decides in which order a solver places its backlog: orders the list once
// (and again when the solver is so configured) and then answers, one call
// at a time, which operation to place next. Operations released by a cache
// of waiting operations come before the list, and a parked one is taken
// early only when the list has nothing placeable.
class OperationSelectStrategy : public ApsObject {
 public:
  ~OperationSelectStrategy() override;

  void init(ApsContext* context) override;
  virtual void sort(OperationSortParameter& parameter) const = 0;
  // Removes and returns the next placeable operation; null when none is.
  virtual Operation* popOperation(std::list<Operation*>& operations) const = 0;
  // An operation the cache has released; null here.
  virtual Operation* getCache() const;
  // Any operation still parked in the cache; null here.
  virtual Operation* popCache() const;
  virtual void merge(const DefaultOperationSelectStrategy& other) = 0;

  // The cache's released operation, else the list's next, else a parked one.
  Operation* pop(std::list<Operation*>& operations) const;
};

}  // namespace aps
