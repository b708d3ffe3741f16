#pragma once

#include <list>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace Json {
class Value;
}

namespace objweave {
class Binder;
}

namespace aps {
class ApsContext;
class CacheForOperationSelection;
class CandidateResource;
class Operation;
}  // namespace aps

namespace kernel {

// What a post-process step answers about the placement it was handed.
enum ProcessStatus {
  Accepted = 0,      // the placement stands
  Rejected = 1,      // refused; the operation stays unplaced
  RetryAllowed = 2,  // refused and rolled back; the operation may be placed again
};

}  // namespace kernel

namespace aps {

// A step that confirms, refuses, or refuses-with-retry the best placement of
// an operation after the assign helper has set it. A step may change further
// operations on the way (split the placement, place neighbours with it); it
// lists each one in `record` so that a refusal can undo exactly those, and
// forgets them once the placement is made effective. The base refuses every
// placement, so a configuration that names no real step places nothing
// rather than committing blindly.
//
// One instance serves one placement at a time, on the thread of the assign
// helper that owns it; nothing is locked.
class PostProcessForSchedule : public objweave::Object {
 public:
  // The placement handed to a step.
  struct Parameter {
    // `splitted` must hold a schedule; the main candidate is read from it.
    Parameter(boost::shared_ptr<Operation> parentOperation, boost::shared_ptr<Operation> splitted);

    boost::shared_ptr<Operation> parentOperation;
    boost::shared_ptr<Operation> splitted;
    boost::shared_ptr<CandidateResource> mainResource;
    std::list<Operation*>* remainingOperations = nullptr;
    boost::posix_time::ptime beginTime;
    boost::shared_ptr<CacheForOperationSelection> selectionCache;
    Json::Value* failedReasons = nullptr;
    bool nestedAssign = false;
  };

  PostProcessForSchedule();
  ~PostProcessForSchedule() override;

  virtual void setBind(objweave::Binder* binder, bool decoding);
  // A new copy owned by the caller; the base has none to give.
  virtual PostProcessForSchedule* clone() const;
  virtual kernel::ProcessStatus process(const Parameter& parameter);
  virtual void init(ApsContext* context);
  // Undoes what the recorded operations were given: an original operation
  // loses its split children, a split child's placement is taken off its
  // resources without restoring the neighbours' switch pieces. The record is
  // kept; an entry already undone is skipped, so a second rollback changes
  // nothing.
  virtual void rollback();
  // The placement stands: forget what would have been undone.
  virtual void makeEffective();

  const std::vector<Operation*>& getRecord() const { return record; }

 protected:
  // Takes back the split pieces `operation` gained since it held `before`,
  // latest first: a piece on the plan leaves it and goes back into its
  // operation; one whose placement a nested run already took off the plan
  // only goes back. Pieces it held before (frozen work, earlier placements)
  // stay where they are. The pieces taken back are added to `kept`, so that
  // they outlive what may still name them. For a step that places a whole
  // operation, which the base rollback would strip of every piece.
  static void takeBackPiecesSince(Operation& operation, const std::vector<boost::shared_ptr<Operation>>& before,
                                  std::vector<boost::shared_ptr<Operation>>& kept);

  std::vector<Operation*> record;
};

}  // namespace aps
