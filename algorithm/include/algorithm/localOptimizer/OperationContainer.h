#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
}

namespace algorithm {

// The neighbours of a placed operation on its main resource: the distinct
// operations of that resource's current plan, in plan order (an operation
// with several pieces on the plan is listed once, at its first piece), with
// a cursor that starts at the operation and walks either way. The cursor
// starts at the first listed operation with the same id, or past the end
// when the plan holds none.
//
// Walking forward returns the operation the cursor moves onto, or null when
// it moves past the last; past the end it stays and keeps answering null.
// Walking back from the first answers null without moving. So after a
// forward walk off the end, the next backward walk returns the last
// operation itself.
//
// Construction reads the plan once (linear in its pieces) and keeps the
// listed operations alive; it needs a placement with a main candidate that
// has a plan (a broken invariant otherwise), and every listed operation
// must be owned by a shared pointer (boost::bad_weak_ptr otherwise). Several
// containers may be built on different threads at once while the plan does
// not change; one container is not shared between threads.
class OperationContainer {
 public:
  explicit OperationContainer(const aps::Operation* op);

  boost::shared_ptr<aps::Operation> next();
  boost::shared_ptr<aps::Operation> prev();

 private:
  boost::shared_ptr<std::vector<boost::shared_ptr<aps::Operation>>> operations;
  std::vector<boost::shared_ptr<aps::Operation>>::iterator position;
  boost::shared_ptr<const aps::Operation> operation;
};

}  // namespace algorithm
