#pragma once

#include <set>
#include <stdexcept>
#include <string>

namespace aps {

class Operation;
class Resource;
class Schedule;
class Solution;

// What the kernel throws when a step takes down, moves or re-sizes frozen
// work without the right to: the run ends, and the text names the module
// that was running (the outermost one, `libkestrel::OutermostModule`), what
// it tried, the operation piece and the resource. A dedicated type so that
// tests (and a reader of a catch) tell it from a refused placement.
class FrozenWorkViolation : public std::runtime_error {
 public:
  FrozenWorkViolation(const std::string& module, const std::string& action, const std::string& operationId,
                      const std::string& resourceId);

  const std::string& module() const { return module_; }
  const std::string& operationId() const { return operationId_; }
  const std::string& resourceId() const { return resourceId_; }

 private:
  std::string module_;
  std::string operationId_;
  std::string resourceId_;
};

// The right to change frozen work: work on a resource's fixed timeline,
// frozen input and the shop floor's reports alike. Frozen work stays where
// it stands because the kernel refuses, on the paths that change a current
// plan, to let any step take it down, move it or re-size it, rather than
// because each module remembers to leave it alone; only the steps that own
// it hold a permit while they work: the loaders that build the fixed
// timelines and the feedback module placing a report (every piece), and a
// planner's move (the operations it names, and their split pieces).
//
// A permit is a scope object of the thread that makes it: it covers that
// thread's work until it ends, by exception too, and a permit made inside
// another one covers only what it says itself. A plan that is not its
// resource's current one (a copy a solver works on) is no one's frozen work
// and is never checked; a copy that is to become the current plan is
// checked when it is installed.
class FrozenWorkPermit {
 public:
  // Every frozen piece.
  FrozenWorkPermit();
  // The named operations and their split pieces only.
  explicit FrozenWorkPermit(std::set<const Operation*> named);
  ~FrozenWorkPermit();
  FrozenWorkPermit(const FrozenWorkPermit&) = delete;
  FrozenWorkPermit& operator=(const FrozenWorkPermit&) = delete;

  // Whether the innermost permit of this thread covers `operation` (null:
  // work without an operation, covered only by a permit for every piece).
  static bool covers(const Operation* operation);
  // Whether the innermost permit of this thread covers every piece.
  static bool coversAll();

 private:
  const FrozenWorkPermit* outer_;
  bool all_;
  std::set<const Operation*> named_;
};

// The checks the kernel makes where a current plan changes. Each costs O(1)
// on a resource without frozen work and O(log f) per piece of the placement
// on a fixed timeline of f pieces.
namespace frozen_work {

// Throws FrozenWorkViolation when `piece` (a process piece; the changeovers
// beside frozen work follow its neighbours) belongs to work frozen on
// `resource` and no permit of this thread covers its operation. `action` is
// what the step tried ("take down", "move", "re-size").
void refuse(const Resource& resource, const Schedule& piece, const char* action);
// Throws FrozenWorkViolation when `plan`, about to become `resource`'s
// current plan, lacks a piece of the resource's fixed timeline and no
// permit covers it: installing it would take that piece down.
void refuseInstall(const Resource& resource, const Solution& plan);
// Throws FrozenWorkViolation unless a permit of this thread covers every
// piece: changing a fixed timeline is the business of the steps that own it.
void refuseFixedEdit(const Resource& resource);

}  // namespace frozen_work

}  // namespace aps
