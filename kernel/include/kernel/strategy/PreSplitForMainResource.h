#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsObject.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class CandidateResource;
class Operation;

// A step that decides which piece of an operation the split assign helper
// offers to one main candidate resource before it searches a time there:
// the piece may be cut smaller, replaced, or refused (an empty answer).
class PreSplitForMainResource : public objweave::Object, public ApsObject {
 public:
  struct Parameter {
    boost::shared_ptr<Operation> operation;
    // Not owned; must hold its operation-on-resource record.
    CandidateResource* mainResource = nullptr;
  };

  ~PreSplitForMainResource() override;

  virtual void setBind(objweave::Binder* binder, bool decoding) = 0;
  virtual boost::shared_ptr<Operation> split(const Parameter& parameter) = 0;
  // A new step owned by the caller.
  virtual PreSplitForMainResource* clone() const = 0;
  void init(ApsContext* context) override = 0;
};

}  // namespace aps
