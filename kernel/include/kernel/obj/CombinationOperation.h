#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/OperationWrapper.h"

namespace objweave {
class Binder;
}

namespace kernel {

// One run of combination production: several operations made together by a
// single placement. The run is placed (and split) like any run-time
// operation; the operations it makes are only referred to, and the result is
// reported on behalf of each of them, a split piece of the run counting as
// the same share of every operation it makes. Those operations are the run's
// group members, which is how the context's dumps and the fulfilment links
// find the real operations behind it.
class CombinationOperation : public aps::OperationWrapper {
 public:
  CombinationOperation();
  ~CombinationOperation() override;

  // "operations" (required; repeated ids collapse), then the run-time
  // operation's keys. Decoding refuses, under the key, a routing key
  // ("parentId", "prevOperationId", "nextOperationId": the combination is
  // linked where its operations are), a "workOrderId" (it gets a work
  // order of its own when it takes its operations' place) and a "quantity"
  // that is not above 0.
  void setBind(objweave::Binder* binder, bool mode);

  // The operations made together (not owned); they belong to the context.
  // The run takes their routing links and waits for their predecessors as
  // each of them would, on whichever of its resources it is placed.
  void setOperations(const std::vector<aps::Operation*>& operations);
  const std::vector<aps::Operation*>& getOperations() const { return operations_; }
  const std::set<std::string>& getOperationIds() const { return operationIds; }

  // Those operations, for those that are owned by a shared pointer.
  std::vector<boost::shared_ptr<aps::Operation>> getGroupMembers() const override;

  // The result record of `op` (an operation the run makes, or a piece of
  // the run) written for `parent`: a piece reports the share of parent's
  // quantity that it makes of this run; the operation's own record carries
  // the run's failure reasons when the run leaves work unplaced, or its own
  // when the run has none. The text is not read. A piece needs a run of
  // non-zero quantity.
  Json::Value dumpCombination(const std::string& text, const boost::shared_ptr<aps::Operation>& op,
                              const boost::shared_ptr<aps::Operation>& parent) const;
  // The same record written into `out` as one object.
  void writeCombination(aps::JsonSink& out, const std::string& text, const boost::shared_ptr<aps::Operation>& op,
                        const boost::shared_ptr<aps::Operation>& parent) const;

  // Quantity left, or a piece without a placement on a resource.
  bool leavesWorkUnplaced() const;

  // Ids of the operations made together, bound from "operations".
  std::set<std::string> operationIds;

 private:
  // Gives each candidate the link and minimum gap by which the run waits
  // for its operations' predecessors when it is placed there.
  void waitOnEachResource();

  std::vector<aps::Operation*> operations_;
};

}  // namespace kernel
