#pragma once

#include <cstddef>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PostProcessForSchedule.h"

namespace aps {
class IOperationAssignHelper;
}

namespace torven {

template <class Container>
class Visitor;

// "continuousScheduleForWorkOrderType": keeps the work orders of one
// customer order that follow each other in a configured sequence of
// work-order types back to back on one resource. When the helper has placed
// a piece of the first type of a sequence, one operation of the customer
// order for each later type goes through the same helper at once, pinned to
// the piece's resource and starting where the previous one ends; operations
// parked in the selection cache are taken before those still to be placed.
// A later type starting more than "toleranceDur" after the piece's end sends
// the piece back with a later earliest start (2), and the helper's retry of
// the piece is accepted at once; a later type that cannot be placed
// refuses it with "CONTINUOUS_PRODUCTION_NOT_MEET" (1). The nested placement
// of an operation this step places itself is recognised by its family key
// and accepted at once.
//
// `init` links the operations of consecutive types of a customer order as
// routing predecessor and successor, and refuses (std::runtime_error, as the
// data loader words it) sequences that would close a routing loop.
// The helper is the foreign object "helper"; not owned. One placement at a
// time, on the helper's thread; nothing is locked.
class ContinuousScheduleForWorkOrderType : public aps::PostProcessForSchedule {
 public:
  ContinuousScheduleForWorkOrderType();
  ~ContinuousScheduleForWorkOrderType() override;

  // The foreign object "helper", "workOrderTypes" (required) and
  // "toleranceDur" (00:30:00); empty sequences are dropped. A negative
  // tolerance and a type given twice in one sequence are refused with a
  // parse error naming the key (workOrderTypes.<sequence>.<place>).
  void setBind(objweave::Binder* binder, bool decoding) override;
  kernel::ProcessStatus process(const Parameter& parameter) override;
  // Routing links between consecutive types, the routing-loop check, and the
  // selection strategy's cache. Without a selection strategy in the context
  // (or before `init`) later types come from the list alone. The links are
  // made sequence by sequence; the first whose links close a routing loop
  // (with the input's links or an earlier sequence's) is refused with
  // std::runtime_error naming its key (workOrderTypes.<sequence>), its
  // types and the loop's operations.
  void init(aps::ApsContext* context) override;
  // Gives every operation this step took from the list of operations still
  // to be placed back to its place in that list, and every one it took from
  // the selection cache back to the cache under its key and time, then
  // undoes the placements as the base does, except that a whole operation
  // placed here loses only the pieces its placement added (frozen work and
  // earlier placements stay). So a refused or sent-back piece
  // loses none of the operations the step placed behind it: the solver
  // offers them again as if the step had not run. A second rollback gives
  // nothing back twice.
  void rollback() override;
  void makeEffective() override;

  const std::vector<std::vector<std::string>>& getWorkOrderTypes() const { return workOrderTypes; }
  const boost::posix_time::time_duration& getToleranceDur() const { return toleranceDur; }
  const std::set<std::string>& getCurrentProcessedOperations() const { return current_processed_operations_; }

 private:
  template <class Container>
  friend class Visitor;
  struct Placement;
  // An operation taken out of its source by an accepted placement: from a
  // list of operations still to be placed (at `position`), or from a
  // selection cache (under `cacheKey` at `cacheTime`; `list` null).
  struct Taken {
    aps::Operation* operation = nullptr;
    std::list<aps::Operation*>* list = nullptr;
    std::size_t position = 0;
    boost::shared_ptr<aps::CacheForOperationSelection> cache;
    std::string cacheKey;
    boost::posix_time::ptime cacheTime;
  };

  template <class Container>
  int placeLaterType(const std::string& type, Visitor<Container>& source, Placement& placement);

  aps::IOperationAssignHelper* helper = nullptr;
  std::vector<std::vector<std::string>> workOrderTypes;
  // The place of each kept sequence in the configured "workOrderTypes".
  std::vector<std::size_t> sequencePlaces_;
  boost::shared_ptr<aps::CacheForOperationSelection> selectionCache;
  bool withSelection_ = false;
  std::set<std::string> current_processed_operations_;
  // What accepted placements took out of their sources, in the order taken,
  // until the placement is made effective or rolled back.
  std::vector<Taken> taken_;
  // Each whole operation placed here, with the pieces it held before.
  struct Whole {
    aps::Operation* operation;
    std::vector<boost::shared_ptr<aps::Operation>> before;
  };
  std::vector<Whole> wholes_;
  // Pieces a rollback took back, kept alive until the chain commits.
  std::vector<boost::shared_ptr<aps::Operation>> takenBack_;
  boost::posix_time::time_duration toleranceDur;
};

}  // namespace torven
