#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"

namespace fakes {

// An operation that keeps the placement it is given and notes what an
// operation schedule asks of it: setSchedule, assign, the counter calls,
// setQuantity and the original schedule handed back on rollback. Its
// `assign` does what the run-time operation does: swap the
// carried switch pieces into their owners, keep the placement, point it back
// here and enter it into the plans of its combination.
class RecordingOperation : public PlannedOperation {
 public:
  typedef std::pair<ptime, ptime> Interval;

  explicit RecordingOperation(std::string id = "op") : PlannedOperation(std::move(id)) {}

  static boost::shared_ptr<RecordingOperation> make(const std::string& id) {
    return boost::make_shared<RecordingOperation>(id);
  }

  // Recorded calls.
  std::vector<boost::shared_ptr<aps::OperationSchedule>> setScheduleCalls;
  std::vector<aps::OperationSchedule*> assignCalls;
  std::vector<Interval> increased;
  std::vector<Interval> decreased;
  std::vector<double> quantities;
  int originalScheduleCalls = 0;

  // Answers a test sets.
  Type kind = ORIGINAL_OPERATION;
  boost::shared_ptr<aps::Operation> parent;
  unsigned long index = 0;
  bool original = true;
  ptime earliestStart = ptime(boost::gregorian::date(2021, 3, 4));
  ptime latestEnd = ptime(boost::gregorian::date(2021, 3, 6));
  std::vector<boost::shared_ptr<aps::CandidateResource>> candidates;

  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  void setSchedule(boost::shared_ptr<aps::OperationSchedule> s) override {
    setScheduleCalls.push_back(s);
    schedule = std::move(s);
  }
  const boost::shared_ptr<aps::OperationSchedule>& getOrignalSchedule() const override { return originalSchedule; }
  void setOrignalSchedule(boost::shared_ptr<aps::OperationSchedule> s) override {
    ++originalScheduleCalls;
    originalSchedule = std::move(s);
  }
  void assign(aps::OperationSchedule* s) override {
    assignCalls.push_back(s);
    if (s->getCarriedCleanup()) aps::OperationSchedule::replaceSchedule(s->getCarriedCleanup());
    if (s->getCarriedSetup()) aps::OperationSchedule::replaceSchedule(s->getCarriedSetup());
    setSchedule(s->getShared());
    s->setOperation(this);
    s->getCandidateResources()->setAssigned(s);
  }
  void increaseCounter(const ptime& begin, const ptime& end) override { increased.emplace_back(begin, end); }
  void decreaseCounter(const ptime& begin, const ptime& end) override { decreased.emplace_back(begin, end); }
  void setQuantity(double q) override {
    quantities.push_back(q);
    quantity = q;
  }
  const std::vector<boost::shared_ptr<aps::CandidateResource>>& getAllCandidateResources() const override {
    return candidates;
  }
  Type getType() const override { return kind; }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override { return parent; }
  unsigned long getIndex() const override { return index; }
  bool isOriginalOperation() const override { return original; }
  ptime getEarliestStart() const override { return earliestStart; }
  ptime getLatestEnd() const override { return latestEnd; }

  boost::shared_ptr<aps::OperationSchedule> schedule;
  boost::shared_ptr<aps::OperationSchedule> originalSchedule;
};

}  // namespace fakes
