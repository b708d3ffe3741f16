#pragma once

#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class ApsContext;
class CandidateResources;
class Operation;

// Decides what to place on one candidate combination before the assign
// helper builds a candidate schedule there: the operation as it is (this
// base, "doNothing"), another operation in its place, several pieces on
// several combinations, or nothing at all. The base keeps no state, so one
// instance may serve several threads.
class PreProcessForSchedule : public objweave::Object {
 public:
  struct Parameter {
    boost::shared_ptr<CandidateResources> candidateResources;
    Operation* operation = nullptr;
    std::list<Operation*>* remainingOperations = nullptr;
  };

  // One candidate schedule is built per entry; no entry drops the combination.
  struct Result {
    struct Data {
      boost::shared_ptr<Operation> operation;
      boost::shared_ptr<CandidateResources> candidateResources;
    };

    Result() = default;
    Result(boost::shared_ptr<Operation> operation, boost::shared_ptr<CandidateResources> candidateResources);

    std::vector<Data> entries;
  };

  PreProcessForSchedule();
  ~PreProcessForSchedule() override;

  virtual void setBind(objweave::Binder* binder, bool decoding);
  virtual void init(const ApsContext* context);
  // The operation, through its shared owner (boost::bad_weak_ptr when it has
  // none), on the same combination.
  virtual Result process(const Parameter& parameter) const;
};

}  // namespace aps
