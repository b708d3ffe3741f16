#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/DepthNode.h"

namespace Json {
class Value;
}

namespace aps {

class CandidateResource;
class CollocationRuleParameter;
class Operation;
class Resource;
class Schedule;
class UsabilityRuleParameter;
struct AssignedResources;

// One way to place an operation: a main candidate with the tool candidates
// that go with it, and the enumeration of every such combination that the
// validator manager admits. A placement enters the whole operation schedule
// into the plan of each resource of its combination (dummy resources
// excepted: their plans never hold work) and takes it out of all of them.
//
// Tools are enumerated level by level: each tool without an alternative code
// is a level of its own and must be in every combination; tools sharing an
// alternative code form one level of which one member is taken. A tool with
// a match code goes only with a main candidate of the same code. The walk is
// depth-first and appends and removes tools on one vector, because it runs
// for every placement attempt.
class CandidateResources {
 public:
  typedef boost::shared_ptr<CandidateResource> Candidate;
  // Called for each admissible combination with a stop flag that is false
  // on entry; setting it ends the walk of the current main candidate. The
  // answer is not used.
  typedef boost::function<bool(const boost::shared_ptr<CandidateResources>&, bool&)> Callback;
  typedef DepthNode<Candidate> Level;
  typedef DepthNodePtr<Candidate> LevelChain;

  CandidateResources(Candidate main, const std::vector<Candidate>& tools);
  ~CandidateResources();

  // The main candidate (when set), then the tools in order.
  std::vector<Candidate> getAllResources() const;

  // Enters or takes out an operation schedule (anything else asserts) on the
  // plans of the main candidate and of every tool, in that order. Taking out
  // hands the schedule back to its operation as its original schedule; a
  // schedule no longer owned by a shared pointer raises boost::bad_weak_ptr.
  // A plan without room logs its refusal (Solution::addSchedule). The main
  // plan's refusal leaves the placement to the tools, as several heads of
  // one main resource work at once. A tool's refusal takes the placement off
  // every plan that took it, for work would otherwise use the tool unbooked:
  // the answer is then false and the schedule holds no resource.
  bool setAssigned(Schedule* schedule);
  void setUnAssigned(Schedule* schedule);
  // Enters the schedule into the candidate's plan unless its resource is a
  // dummy one; false when the plan turns it away.
  bool assignWorkSchedule(Schedule* schedule, Candidate& candidate);

  // The candidate of the schedule's operation for each resource the schedule
  // is assigned to, in the order of that set; an empty entry for a resource
  // the operation has no candidate on. Of two candidates on one resource the
  // later one counts.
  static std::vector<Candidate> getCandidateResources(Schedule* schedule);

  // Calls back once for every combination of a usable main candidate with
  // usable tools, depth-first. Main candidates that are disabled or, when
  // `assigned` names a main resource, on another resource are passed over.
  // No main candidate at all is recorded in `failedReasons` (when given) as
  // "MAIN_CANDIDATESOURCE_MISSING"; rules may append their own reasons.
  // `reported` marks the enumeration of a placement the shop floor reported
  // (UsabilityRuleParameter::reported).
  static void enumCandidateResources(Operation* operation, const std::list<Candidate>& mains,
                                     const std::list<Candidate>& tools, const Callback& callback,
                                     const AssignedResources* assigned, Json::Value* failedReasons,
                                     bool reported = false);

  // The tool levels: single tools in list order, then one level per
  // alternative code in ascending byte order. A grouped tool on a resource
  // of `assignedTools` is the only member of its level (the last such one).
  // With `exact`, only tools on resources of `assignedTools` make levels.
  // Empty when there are no tools.
  static LevelChain toDepthNode(const std::list<Candidate>& tools, const std::set<Resource*>* assignedTools,
                                bool exact = false);

  Candidate mainResource;
  std::vector<Candidate> toolResources;
};

// The depth-first walk from `level` for the main candidate and tools held by
// `collocation`: each compatible alternative (by `matchCode`, the main
// candidate's code or null) is tried as the next tool and kept while the
// usability and collocation rules accept it. A level without any compatible
// alternative is skipped. Past the last level the combination goes to the
// callback. Returns true when the callback asked to stop.
template <class T>
bool depthProcessCandidateResources(const DepthNode<T>* level, const std::string* matchCode,
                                    UsabilityRuleParameter& usability, CollocationRuleParameter& collocation,
                                    const CandidateResources::Callback& callback);

}  // namespace aps
