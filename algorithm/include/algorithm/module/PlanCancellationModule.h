#pragma once

#include <list>
#include <string>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
}

namespace algorithm {

// "planCancellationModule": takes split pieces back out of a plan. Each
// piece named in the cancellation file (a JSON list of piece ids in the
// input folder) loses its placement and goes back to its parent; a piece
// that came from the input is kept in its parent's cancelled list, which the
// result writes as "cancelledOperations". Whatever the file says, the
// context's operation list keeps only whole operations afterwards.
//
// Without a file name (an instance made in code and never bound) or without
// the file, every split piece of every operation is cancelled: all splits
// are undone. Ids that name no split piece are ignored, and an id listed
// twice counts once. A frozen piece (one on a resource's fixed timeline) is
// cancelled only when the file names it: it leaves the fixed timeline as
// well as the plan, so that its time is free for what is planned next.
// Undoing all splits leaves frozen pieces where they stand. A file that
// cannot be read, is not JSON, or is not a
// list of strings throws a binding error whose key path starts with the
// file's path; by then only the operation list has changed. Nothing kept
// between runs; pipeline thread only.
class PlanCancellationModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef std::list<boost::shared_ptr<aps::Operation>> Operations;

  // "canceledOperationsFile" (absent or null: "operationsNeedCancelled.json").
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The pieces to cancel, in context order and each parent's split order.
  Operations getCanceledOperations(aps::ApsContext* context) const;
  // Takes the pieces' placements off, then gives the pieces back.
  void cancelOperations(aps::ApsContext* context, const Operations& operations) const;
  // Returns each piece to its parent, detached from its routing neighbours.
  void retriveOperations(aps::ApsContext* context, const Operations& operations) const;

  // Empty when the module has no file name.
  const boost::shared_ptr<std::string>& getFileName() const { return canceledOperationsFile; }

 private:
  boost::shared_ptr<std::string> canceledOperationsFile;
};

}  // namespace algorithm
