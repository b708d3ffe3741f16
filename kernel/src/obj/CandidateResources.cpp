/*
 * Finds the sets of one main resource and its tools that an operation could run on, and books or
 * releases a schedule on such a set. enumCandidateResources() filters the mains, toDepthNode()
 * turns the tools into a chain of levels, and depthProcessCandidateResources() picks one tool per
 * level and hands each full set that passes the rules to the callback. The recursion shares its
 * two parameter objects and changes them in place. setAssigned() and setUnAssigned() work on the
 * plans of a chosen set, and getCandidateResources() maps a schedule's resources back to
 * candidates.
 */
#include "kernel/obj/CandidateResources.h"

#include <map>
#include <new>
#include <utility>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/manager/ValidatorMgr.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CollocationRuleParameter.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/UsabilityRuleParameter.h"

namespace aps {

namespace {

typedef CandidateResources::Candidate Candidate;
typedef std::unique_ptr<CollocationRuleParameter, TBQ_Delete_POD<CollocationRuleParameter>> PooledCollocation;

PooledCollocation pooledCollocation() {
  void* chunk = ObjectPool<CollocationRuleParameter>::malloc();
  CollocationRuleParameter* parameter = nullptr;
  try {
    parameter = ::new (chunk) CollocationRuleParameter();
  } catch (...) {
    // Nothing owns the chunk until the constructor succeeds, so it is given back to the pool here.
    ObjectPool<CollocationRuleParameter>::discard(chunk);
    throw;
  }
  return PooledCollocation(parameter);
}

const CandidateResourceImpl& recordOf(const Candidate& candidate) {
  BOOST_ASSERT(candidate);
  const boost::shared_ptr<CandidateResourceImpl>& impl = candidate->getImpl();
  BOOST_ASSERT(impl);
  return *impl;
}

// A tool with a match code goes only with a main candidate of the same code;
// one without goes with any.
bool matches(const Candidate& tool, const std::string* matchCode) {
  const boost::shared_ptr<std::string>& code = recordOf(tool).matchCode;
  return !code || (matchCode != nullptr && *code == *matchCode);
}

void requireOperationSchedule(const Schedule* schedule) {
  const bool operation_schedule = schedule != nullptr && schedule->type() == ScheduleTypeEnum::operationSchedule;
  BOOST_ASSERT(operation_schedule);
  (void)operation_schedule;
}

Solution& planOf(const Candidate& candidate) {
  BOOST_ASSERT(candidate);
  const boost::shared_ptr<Solution>& solution = candidate->getSolution();
  BOOST_ASSERT(solution);
  return *solution;
}

}  // namespace

// Goes depth first through the levels; true means the callback asked to stop. Levels [A] and [B1,
// B2] give the sets A+B1, then A+B2, if the codes fit and the rules accept them.
template <class T>
bool depthProcessCandidateResources(const DepthNode<T>* level, const std::string* matchCode,
                                    UsabilityRuleParameter& usability, CollocationRuleParameter& collocation,
                                    const CandidateResources::Callback& callback) {
  if (level == nullptr) {
    // The new set copies the tool list, so the callback may keep it while the recursion goes on
    // changing the original.
    const boost::shared_ptr<CandidateResources> combination =
        boost::make_shared<CandidateResources>(collocation.mainResource, collocation.toolResources);
    bool stop = false;
    callback(combination, stop);
    return stop;
  }
  const ValidatorMgr& validators = ValidatorMgr::instance();
  bool anyCompatible = false;
  for (const T& alternative : level->alternatives) {
    if (!matches(alternative, matchCode)) continue;
    anyCompatible = true;
    collocation.toolResources.push_back(alternative);
    usability.candidateResource = alternative;
    // Usability is checked before collocation, and the next level is entered only if both pass.
    // Collocation sees the tools chosen so far, so a rejected pair cuts off every set that would
    // build on it.
    if (validators.validate(usability) && validators.validate(collocation) &&
        depthProcessCandidateResources(level->next.get(), matchCode, usability, collocation, callback)) {
      collocation.toolResources.pop_back();
      return true;
    }
    // Undoes the push, so the next alternative meets only the tools of the levels above.
    collocation.toolResources.pop_back();
  }
  // A level where no match code fits is skipped and the set goes without such a tool. If codes fit
  // but the rules refuse every tool, the branch ends without a set.
  if (!anyCompatible) {
    return depthProcessCandidateResources(level->next.get(), matchCode, usability, collocation, callback);
  }
  return false;
}

// The template body lives here, so the type that other sources link against is instantiated
// explicitly.
template bool depthProcessCandidateResources<Candidate>(const DepthNode<Candidate>*, const std::string*,
                                                        UsabilityRuleParameter&, CollocationRuleParameter&,
                                                        const CandidateResources::Callback&);

CandidateResources::CandidateResources(Candidate main, const std::vector<Candidate>& tools)
    : mainResource(std::move(main)), toolResources(tools) {}

CandidateResources::~CandidateResources() = default;

std::vector<Candidate> CandidateResources::getAllResources() const {
  std::vector<Candidate> all;
  all.reserve(toolResources.size() + 1);
  if (mainResource) all.push_back(mainResource);
  all.insert(all.end(), toolResources.begin(), toolResources.end());
  return all;
}

// True means every tool took the schedule, whether or not the main plan did. If M and T1 accept
// and T2 refuses, the schedule is taken off T1, then M, and the result is false.
bool CandidateResources::setAssigned(Schedule* schedule) {
  requireOperationSchedule(schedule);
  std::vector<Solution*> entered;
  const auto enter = [&](Candidate& candidate) {
    if (!assignWorkSchedule(schedule, candidate)) return false;
    Solution& plan = planOf(candidate);
    // Dummy resources are not booked, so there is nothing to take back from them.
    if (!plan.getResource()->isDummy()) entered.push_back(&plan);
    return true;
  };
  // The main plan's refusal is logged and the tools keep the placement:
  // several heads of one main resource work at once.
  enter(mainResource);
  for (Candidate& tool : toolResources) {
    if (enter(tool)) continue;
    // Work standing without a tool it needs would use the tool unbooked.
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) (*it)->removeSchedule(schedule, true);
    return false;
  }
  return true;
}

bool CandidateResources::assignWorkSchedule(Schedule* schedule, Candidate& candidate) {
  Solution& plan = planOf(candidate);
  BOOST_ASSERT(plan.getResource() != nullptr);
  // A dummy resource accepts without any booking.
  if (plan.getResource()->isDummy()) return true;
  return plan.addSchedule(schedule, true);
}

void CandidateResources::setUnAssigned(Schedule* schedule) {
  requireOperationSchedule(schedule);
  planOf(mainResource).removeSchedule(schedule, true);
  for (const Candidate& tool : toolResources) planOf(tool).removeSchedule(schedule, true);
  // Raises bad_weak_ptr when nothing owns the schedule any more.
  const boost::shared_ptr<Schedule> self = schedule->shared_from_this();
  Operation* operation = schedule->getOperation();
  BOOST_ASSERT(operation != nullptr);
  // An operation schedule is its own owning placement.
  operation->setOrignalSchedule(self->getOperationSchedule());
}

// Gives one entry per assigned resource in the same order, empty where the operation has no
// candidate for it. If two candidates name one resource, the later one is used.
std::vector<Candidate> CandidateResources::getCandidateResources(Schedule* schedule) {
  BOOST_ASSERT(schedule != nullptr && schedule->getOperation() != nullptr);
  std::map<const Resource*, Candidate> byResource;
  for (const Candidate& candidate : schedule->getOperation()->getAllCandidateResources()) {
    if (candidate) byResource[candidate->resource().get()] = candidate;
  }
  std::vector<Candidate> found;
  for (Resource* resource : schedule->getAssignedResources()) {
    const auto it = byResource.find(resource);
    found.push_back(it == byResource.end() ? Candidate() : it->second);
  }
  return found;
}

// Builds one level per tool without an alternative code, then one per code, in code order. Tools
// S, A1 and A2, the last two with code "A", give [S] and [A1, A2]; with A2 assigned they give [S]
// and [A2]. No tools give a null chain.
CandidateResources::LevelChain CandidateResources::toDepthNode(const std::list<Candidate>& tools,
                                                               const std::set<Resource*>* assignedTools, bool exact) {
  std::vector<Candidate> singles;
  std::map<std::string, std::vector<Candidate>> groups;
  std::map<std::string, Candidate> pinned;
  for (const Candidate& tool : tools) {
    // In exact mode only assigned tools stay, so without an assigned set none do and the main
    // stands alone.
    if (exact && (assignedTools == nullptr || assignedTools->count(tool->resource().get()) == 0)) continue;
    const boost::shared_ptr<std::string>& code = recordOf(tool).altToolCode;
    if (!code) {
      singles.push_back(tool);
      continue;
    }
    groups[*code].push_back(tool);
    // A pinned tool replaces its whole group below; the last assigned one of a code counts.
    if (assignedTools != nullptr && assignedTools->count(tool->resource().get()) != 0) pinned[*code] = tool;
  }

  LevelChain head;
  // Points at the empty link that ends the chain, so appending needs no walk.
  LevelChain* tail = &head;
  auto append = [&tail]() -> Level& {
    *tail = Level::create();
    Level& level = **tail;
    tail = &level.next;
    return level;
  };
  for (const Candidate& tool : singles) append().alternatives.push_back(tool);
  for (auto& group : groups) {
    const auto it = pinned.find(group.first);
    if (it != pinned.end()) {
      append().alternatives.push_back(it->second);
    } else {
      append().alternatives = std::move(group.second);
    }
  }
  return head;
}

void CandidateResources::enumCandidateResources(Operation* operation, const std::list<Candidate>& mains,
                                                const std::list<Candidate>& tools, const Callback& callback,
                                                const AssignedResources* assigned, Json::Value* failedReasons,
                                                bool reported) {
  // Without mains the callback isn't called; the reason is recorded only if a list was passed.
  if (mains.empty()) {
    if (failedReasons != nullptr) {
      failedReasons->append(
          Operation::getFailedReasons(FailedReasonType::MAIN_CANDIDATESOURCE_MISSING, Candidate(), {}));
    }
    return;
  }
  const ValidatorMgr& validators = ValidatorMgr::instance();
  // One per enumeration, reused for every candidate it tries: a callback
  // that enumerates again on the same thread gets its own.
  UsabilityRuleParameter usability;
  usability.operation = operation;
  usability.planUnit = operation != nullptr ? operation->getPlanUnit().get() : nullptr;
  usability.failedReasons = failedReasons;
  usability.reported = reported;
  const std::set<Resource*>* assignedTools = assigned != nullptr ? &assigned->toolResources : nullptr;
  // The levels do not depend on the main candidate: built once, when the
  // first main candidate passes, and released with the enumeration.
  LevelChain levels;
  bool levelsBuilt = false;

  for (const Candidate& main : mains) {
    const CandidateResourceImpl& record = recordOf(main);
    if (assigned != nullptr && assigned->mainResource != nullptr &&
        main->resource().get() != assigned->mainResource) {
      continue;
    }
    if (record.disable) continue;
    usability.candidateResource = main;
    if (!validators.validate(usability)) continue;

    // Each main gets a fresh parameter, so no tools carry over from the one before.
    PooledCollocation collocation = pooledCollocation();
    collocation->mainResource = main;
    if (!levelsBuilt) {
      levels = toDepthNode(tools, assignedTools, assigned != nullptr && assigned->exactTools);
      levelsBuilt = true;
    }
    // A stop from the callback ends the sets of this main only; the loop goes on with the next.
    depthProcessCandidateResources(levels.get(), record.matchCode.get(), usability, *collocation, callback);
  }
}

}  // namespace aps
