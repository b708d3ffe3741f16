#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
class Resource;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

// One move of a planner or of the local search: the operations of
// `operationIds` leave the place after `from`'s anchor and go after `to`'s
// anchor. An absent side stands for "wherever they are" (source) or "off the
// plan" (target); an absent anchor for the start of the resource. The
// pointers do not own: they point into the context the move was read
// against. Anchors stay ids until the move is applied, since an anchor may
// be an operation that earlier moves re-planned.
struct Adjustment4Operation {
  struct Position {
    aps::Resource* resourceId = nullptr;
    boost::shared_ptr<std::string> prevOperationId;

    // "resourceId" (required, a foreign key), "prevOperationId" (optional).
    void setBind(objweave::Binder* binder, bool decoding);
  };
  typedef Position From;
  typedef Position To;

  boost::shared_ptr<From> from;
  boost::shared_ptr<To> to;
  std::vector<aps::Operation*> operationIds;

  // "from", "to" (optional, null as absent), "operationIds" (required list
  // of foreign keys).
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace algorithm
