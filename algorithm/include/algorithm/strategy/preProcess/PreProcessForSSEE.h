#pragma once

#include <cstddef>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/rule/UsabilityRule4TransportRoute.h"
#include "kernel/strategy/PreProcessForSchedule.h"

namespace aps {
class CandidateResources;
class Operation;
}  // namespace aps

namespace algorithm {

// An operation of a linked chain with the combinations whose main candidate
// is on the chain's line.
struct OperationWithCandidateResources {
  aps::Operation* operation = nullptr;
  std::list<boost::shared_ptr<aps::CandidateResources>> combinations;
};

// "forcingSSEE": resources whose records share a connection id form a
// linked line, and operations routed one after the other on it must run
// start-to-start and end-to-end. Asked about one combination for one
// operation, it answers with the operation alone when the combination's
// main record has no connection id; with nothing when the operation's
// neighbour on the excluding side already shares the line (the operation
// goes with that neighbour's group); otherwise with one operation group per
// choice of combinations along the chain the line links it to.
//
// Choices multiply along the chain, so the enumeration of one call stops at
// kMaxGroupsPerCall groups (with one WARN): a long line with many
// alternatives would otherwise exhaust memory. After init the object is
// only read; its per-call scratch is per thread.
//
// Frozen work on a line ran with its partners as it was recorded, not as a
// group here: a step that holds frozen work is neither grouped nor left to
// a neighbour's group, and is placed on its own, linked to its neighbours
// by its routing like any step.
class PreProcessForSSEE : public aps::PreProcessForSchedule {
 public:
  typedef std::vector<OperationWithCandidateResources> Chain;

  static const char* ClassName() { return "forcingSSEE"; }
  static const std::size_t kMaxGroupsPerCall;

  PreProcessForSSEE();
  ~PreProcessForSSEE() override;

  void init(const aps::ApsContext* context) override;
  Result process(const Parameter& parameter) const override;
  Result processForward(const Parameter& parameter) const;
  Result processBackward(const Parameter& parameter) const;

  Chain getSameConnectIdResources(aps::Operation* start, const std::string& connId,
                                  std::set<const aps::Operation*>& visited) const;

 private:
  Result processInDirection(const Parameter& parameter, bool forward) const;
  void visitChain(aps::Operation* operation, const std::string& connId, std::set<const aps::Operation*>& visited,
                  bool anyType, Chain& chain) const;
  bool transportAllows(aps::Operation* operation, const boost::shared_ptr<aps::CandidateResource>& main) const;
  // Whether the operation of `operation` (it, or its parent when it is a
  // piece) or one of its pieces stands on a resource's fixed timeline.
  bool holdsFrozen(const aps::Operation& operation) const;
  // The operation a piece is cut from; an operation is its own.
  static const aps::Operation& rootOf(const aps::Operation& operation);

  bool forward_ = true;
  UsabilityRule4TransportRoute transport_;
  // The operations that hold frozen work, themselves or in a piece.
  std::set<const aps::Operation*> frozen_;
};

}  // namespace algorithm
