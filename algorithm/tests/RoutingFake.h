/*
 * Gives tests an operation that answers routing, schedule, candidate and time-window queries
 * straight from public fields. A test fills the fields first, then hands the operation to the code
 * it exercises; the overrides compute nothing. Getters returning references expose the field
 * itself, so a later assignment shows through them.
 */
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/StubOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"

namespace testfakes {

// An operation whose routing neighbours, placement, main candidates, window,
// parent and reported gap the test sets directly.
class RoutedOperation : public fakes::StubOperation {
 public:
  explicit RoutedOperation(std::string id) : fakes::StubOperation(std::move(id)) {}

  // Both neighbour lists start as null pointers, which differs from an empty list.
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  boost::shared_ptr<std::vector<aps::Operation*>> nexts;
  boost::shared_ptr<aps::OperationSchedule> schedule;
  std::list<boost::shared_ptr<aps::CandidateResource>> mains;
  boost::shared_ptr<aps::Operation> parent;
  // The default window is unbounded on both sides.
  boost::posix_time::ptime earliest{boost::posix_time::neg_infin};
  boost::posix_time::ptime latest{boost::posix_time::pos_infin};
  boost::posix_time::time_duration gap{0, 0, 0};

  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getNext4Routing() const override { return nexts; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  const std::list<boost::shared_ptr<aps::CandidateResource>>& getMainCandidateResources() const override {
    return mains;
  }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override { return parent; }
  boost::posix_time::ptime getEarliestStart() const override { return earliest; }
  boost::posix_time::ptime getLatestEnd() const override { return latest; }
  // The arguments are ignored, so every neighbour sees the same gap.
  boost::posix_time::time_duration getGap(const aps::Operation*, aps::CandidateResources*, bool) const override {
    return gap;
  }
};

// Only the vector is owned; the operations must outlive it.
inline boost::shared_ptr<std::vector<aps::Operation*>> listOf(std::vector<aps::Operation*> ops) {
  return boost::make_shared<std::vector<aps::Operation*>>(std::move(ops));
}

}  // namespace testfakes
