/*
 * Replaces sets of backlog operations with combinations that are planned as one operation each.
 * Control runs from processSpec into the loading step, which decodes a JSON file, checks it as a
 * whole and leaves the result in combinations_, and then into the routing step, which moves the
 * neighbours' links from members to combinations. The routing step ends in addBacklogOperations,
 * which swaps members for combinations in the context's backlog. Loading has to come first unless
 * setCombinations has filled combinations_ instead. The file checks throw before the context has
 * been changed, so a refused file leaves backlog and routing as they were.
 */
#include "algorithm/module/PreProcess4CombinationProduction.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "module/plan/FrozenWork.h"
#include "objweave/JsonBind.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

using CombinationNeighbours = std::vector<aps::Operation*>;

// Every occurrence of `gone` leaves `list`.
void combinationUnlink(const boost::shared_ptr<CombinationNeighbours>& list, const aps::Operation* gone) {
  if (!list) return;
  // Matching is by address, so another operation object with an equal id stays in the list.
  list->erase(std::remove(list->begin(), list->end(), gone), list->end());
}

// A member as the routing sees it: the operation named by the id, or the
// parent of a split piece named by it.
aps::Operation* combinationRoutedMember(aps::Operation* named) {
  if (named->getType() != aps::Operation::SUB_OPERATION) return named;
  aps::Operation* parent = named->getParentOperationPtr().get();
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                  "待排工序:[" << named->getId() << "]为子工序,从待排工序移除其父工序:[" << parent->getId() << "]!");
  return parent;
}

// A combination is placed only on its own candidates: without one, or with
// one on a resource the run does not hold, its operations would leave the
// backlog for it and end unplaced with no reason that names it. Checked
// over the whole file before the list changes.
void refuseUnplaceableCombinations(const PreProcess4CombinationProduction::Combinations& read,
                                   const aps::ApsContext& context, const std::string& path) {
  std::unordered_set<std::string> resources;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    if (resource) resources.insert(resource->resourceId);
  }
  for (std::size_t i = 0; i < read.size(); ++i) {
    const kernel::CombinationOperation& combination = *read[i];
    // The position counts from 0, as in the JSON array: the second record of the file is reported
    // as "[1].operationOnResource".
    const std::string where = "filename:" + path + " [" + std::to_string(i) + "].operationOnResource";
    const std::vector<boost::shared_ptr<aps::CandidateResource>>& candidates = combination.getAllCandidateResources();
    if (candidates.empty()) {
      throw std::runtime_error(where + " of combination [" + combination.getId() + "] names no resource!");
    }
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : candidates) {
      // A null candidate, or one without an impl, has no resource id to test and is passed over
      // here, though it has already counted towards the list not being empty.
      if (!candidate || !candidate->getImpl() || resources.count(candidate->getImpl()->resourceId)) continue;
      throw std::runtime_error(where + ".resourceId [" + candidate->getImpl()->resourceId + "] of combination [" +
                               combination.getId() + "] is no resource of the run!");
    }
  }
}

// What a combination makes must be work the run plans and nothing else
// makes: at least one member, every member a top-level operation of the
// backlog, named by one record only, each record with an id of its own.
// Before a solve a member holds no frozen work: a combination makes its
// members whole. (Read from a plan, a member's frozen pieces stay and the
// combination is placed around them.) Members one of which
// leads to another in the routing, directly or through other operations
// and combinations, would make the combination wait for itself. Checked
// over the whole file before the list or the context changes.
void refuseMisnamedMembers(const PreProcess4CombinationProduction::Combinations& read,
                           const aps::ApsContext& context, const std::string& path, bool placedMembers) {
  std::unordered_set<const aps::Operation*> pending;
  for (const boost::shared_ptr<aps::Operation>& operation : context.backlogOperations) pending.insert(operation.get());
  std::unordered_map<std::string, aps::Operation*> planned;
  for (aps::Operation* operation : context.getOperations()) {
    // Both tests are needed: the type keeps split pieces out, and the lookup by address keeps out
    // operations the run knows but does not plan. If two such operations share an id, emplace
    // keeps the first.
    if (operation->getType() == aps::Operation::ORIGINAL_OPERATION && pending.count(operation)) {
      planned.emplace(operation->getId(), operation);
    }
  }
  const auto where = [&path](std::size_t record) { return "filename:" + path + " [" + std::to_string(record) + "]"; };
  const FrozenWork frozen(context);

  std::unordered_map<std::string, std::size_t> recordById;
  std::unordered_map<const aps::Operation*, std::size_t> recordOf;
  // Runs parallel to the records of the file, so members[i] belongs to read[i]; the loop check
  // further down relies on that index.
  std::vector<std::vector<aps::Operation*>> members(read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const kernel::CombinationOperation& combination = *read[i];
    const std::string& id = combination.getId();
    // When the id is already there, emplace changes nothing and hands back the earlier entry,
    // which is how the message can name the first record. With the same id in records 1 and 3,
    // record 3 is refused and record 1 is named.
    const auto named = recordById.emplace(id, i);
    if (!named.second) {
      throw std::runtime_error(where(i) + ".operationId [" + id + "] names the combination of record [" +
                               std::to_string(named.first->second) + "] again!");
    }
    if (combination.getOperationIds().empty()) {
      throw std::runtime_error(where(i) + ".operations of combination [" + id + "] names no operation: it makes nothing!");
    }
    for (const std::string& memberId : combination.getOperationIds()) {
      const auto found = planned.find(memberId);
      if (found == planned.end()) {
        throw std::runtime_error(where(i) + ".operations [" + memberId + "] of combination [" + id +
                                 "] is no top-level operation of the backlog!");
      }
      // A member's frozen piece stands where the input put it with its own
      // units; a combination would make the member's whole quantity again.
      if (!placedMembers && frozen.holdsFrozen(*found->second)) {
        throw std::runtime_error(where(i) + ".operations [" + memberId + "] of combination [" + id +
                                 "] holds frozen work on a resource's fixed timeline: a combination makes its "
                                 "operations whole!");
      }
      // This catches a member shared by two records and also one listed twice in a single record.
      // For a record naming A and A, the second emplace finds the entry the first one made, and
      // the message then names the combination itself.
      const auto taken = recordOf.emplace(found->second, i);
      if (!taken.second) {
        throw std::runtime_error(where(i) + ".operations [" + memberId + "] of combination [" + id +
                                 "] is made by combination [" + read[taken.first->second]->getId() +
                                 "] of record [" + std::to_string(taken.first->second) + "] already!");
      }
      members[i].push_back(found->second);
    }
  }

  // A walk from each member along the routing, a combination's members
  // counting as one step: reaching the member's own combination again is
  // the loop. What one walk of a record saw cannot reach it from another.
  for (std::size_t i = 0; i < read.size(); ++i) {
    std::unordered_set<const aps::Operation*> seen;
    std::unordered_set<std::size_t> seenRecords;
    for (const aps::Operation* start : members[i]) {
      // An explicit stack takes the place of recursion, so a long routing cannot exhaust the call
      // stack.
      std::vector<const aps::Operation*> open;
      const auto followers = [&open](const aps::Operation* operation) {
        if (const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation->getNext4Routing()) {
          open.insert(open.end(), nexts->begin(), nexts->end());
        }
      };
      followers(start);
      while (!open.empty()) {
        const aps::Operation* reached = open.back();
        open.pop_back();
        const auto member = recordOf.find(reached);
        if (member == recordOf.end()) {
          // Followers are added on the first visit only, which also ends the walk when the
          // operations outside the combinations form a loop among themselves.
          if (seen.insert(reached).second) followers(reached);
          continue;
        }
        // Reaching the start itself counts too, since its own entry in recordOf carries the same
        // record number.
        if (member->second == i) {
          throw std::runtime_error(where(i) + ".operations [" + start->getId() + "] of combination [" +
                                   read[i]->getId() + "] leads in the routing to its operation [" +
                                   reached->getId() + "]!");
        }
        // A combination met through one member is followed through all of them, because its
        // members are made together. Once per record is enough, as a second visit would add the
        // same followers.
        if (!seenRecords.insert(member->second).second) continue;
        for (const aps::Operation* other : members[member->second]) followers(other);
      }
    }
  }
}

}  // namespace

PreProcess4CombinationProduction::PreProcess4CombinationProduction()
    : combinationOperationsFileName("combinationProduction.json") {}

PreProcess4CombinationProduction::~PreProcess4CombinationProduction() = default;

void PreProcess4CombinationProduction::setBind(objweave::Binder* binder, bool) {
  const std::string fallback = "combinationProduction.json";
  // The fallback repeats the name set in the constructor; the two have to change together, or a
  // module built without binding would look for a different file.
  binder->bind("combinationOperationsFileName", combinationOperationsFileName, &fallback);
}

void PreProcess4CombinationProduction::processSpec(aps::ApsContext* context) {
  loadCombinationOperations(context);
  processPrevOrNextRouting(context);
}

// With placedMembers set, the combinations come from a plan that already exists: members may hold
// frozen work, and combinations with a member that has no quantity left are kept. Otherwise the
// first case is refused and the second is dropped.
void PreProcess4CombinationProduction::loadCombinationOperations(aps::ApsContext* context, bool placedMembers) {
  log4cplus::Logger logger = log4cplus::Logger::getRoot();
  const std::string path = (boost::filesystem::path(context->inputFolder) / combinationOperationsFileName).string();
  LOG4CPLUS_INFO(logger, "begin load file:" << path);
  boost::system::error_code absent;
  // The error_code overload keeps exists from throwing. A missing file and one whose state cannot
  // be read both end the load quietly, and combinations_ keeps whatever it held before.
  if (!boost::filesystem::exists(path, absent) || absent) {
    LOG4CPLUS_INFO(logger, "finish load file:" << path);
    return;
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  const std::unique_ptr<Combinations> read(bind.decodeFile<Combinations>(path));
  refuseUnplaceableCombinations(*read, *context, path);
  refuseMisnamedMembers(*read, *context, path, placedMembers);

  std::map<std::string, aps::Operation*> operationsById;
  for (aps::Operation* operation : context->getOperations()) operationsById.emplace(operation->getId(), operation);
  // This runs after the checks, so a combination that is about to be dropped must still pass them.
  if (!placedMembers) removeAssignedOperations(*read, operationsById);
  combinations_ = *read;

  for (const Combination& combination : combinations_) {
    std::vector<aps::Operation*> members;
    for (const std::string& id : combination->getOperationIds()) {
      const auto found = operationsById.find(id);
      if (found == operationsById.end()) {
        LOG4CPLUS_ERROR(logger, "operation [" << id << "] not found!");
        // Emptying the list and stopping at once means a combination gets all its members or none,
        // so no partial set reaches setOperations.
        members.clear();
        break;
      }
      members.push_back(found->second);
    }
    // The combination gathers the tags of its members, so code that selects operations by tag
    // finds it as it would have found them. Members tagged {a, b} and {b, c} bring a, b and c.
    for (const aps::Operation* member : members) {
      for (const std::string& tag : member->getTags()) combination->addTag(tag);
    }
    combination->setOperations(members);
  }
  LOG4CPLUS_INFO(logger, "finish load file:" << path);
}

void PreProcess4CombinationProduction::removeAssignedOperations(
    Combinations& combinations, const std::map<std::string, aps::Operation*>& operationsById) const {
  const auto placedWhole = [&operationsById](const Combination& combination) {
    for (const std::string& id : combination->getOperationIds()) {
      const auto found = operationsById.find(id);
      // One member with nothing left is enough to drop the whole combination: with A at 0 and B at
      // 5 it goes, and B stays in the backlog as an operation of its own. An id that is not found
      // has no say here.
      if (found != operationsById.end() && found->second->getLeftQuantity() <= 0.0) return true;
    }
    return false;
  };
  combinations.erase(std::remove_if(combinations.begin(), combinations.end(), placedWhole), combinations.end());
}

void PreProcess4CombinationProduction::setCombinations(const Combinations& combinations) {
  // This replaces the former list without the checks made on a file, so the caller has to hand
  // over combinations whose members are already set.
  combinations_ = combinations;
}

void PreProcess4CombinationProduction::processPrevOrNextRouting(aps::ApsContext* context) {
  log4cplus::Logger logger = log4cplus::Logger::getRoot();
  std::unordered_map<std::string, aps::Operation*> operationsById;
  // The lookup covers getAllOperations, while loading uses getOperations. An id that leads to a
  // split piece is therefore turned into its parent by combinationRoutedMember before the backlog
  // test.
  for (aps::Operation* operation : context->getAllOperations()) operationsById.emplace(operation->getId(), operation);
  std::unordered_set<const aps::Operation*> pending;
  for (const boost::shared_ptr<aps::Operation>& operation : context->backlogOperations) pending.insert(operation.get());

  // Which combinations are taken, each with its members as the routing sees
  // them, decided before anything changes: one that is not taken whole is
  // not touched at all.
  struct Taken {
    Combination combination;
    std::vector<std::pair<std::string, aps::Operation*>> members;
  };
  std::vector<Taken> taken;
  std::unordered_set<const kernel::CombinationOperation*> seen;
  for (const Combination& combination : combinations_) {
    // The same combination object listed twice is taken once; a second pass would enter it in the
    // backlog again.
    if (!seen.insert(combination.get()).second) continue;
    Taken next{combination, {}};
    for (const std::string& id : combination->getOperationIds()) {
      const auto found = operationsById.find(id);
      if (found == operationsById.end()) {
        LOG4CPLUS_WARN(logger, "operation [" << id << "] not found!");
        break;
      }
      next.members.emplace_back(id, combinationRoutedMember(found->second));
    }
    bool allPending = std::all_of(next.members.begin(), next.members.end(),
                                  [&pending](const auto& member) { return pending.count(member.second) > 0; });
    // The operations set on the combination are tested as well as those found by id, because
    // addBacklogOperations later leaves out a combination if one of these was not removed from the
    // backlog.
    for (const aps::Operation* member : combination->getOperations()) allPending = allPending && pending.count(member);
    if (!allPending) {
      LOG4CPLUS_WARN(logger, "组合工序: " << combination->getId() << " operations中有工序不在待排列表中!");
      continue;
    }
    taken.push_back(std::move(next));
  }

  // Every member stands for the first combination that takes it.
  std::unordered_map<const aps::Operation*, aps::Operation*> standsFor;
  for (const Taken& each : taken) {
    for (const auto& member : each.members) standsFor.emplace(member.second, each.combination.get());
  }
  // Looking neighbours up here lets two combinations be linked directly. With A in C1, X in C2 and
  // A leading to X, handling A links C1 to C2 and takes A off X's list, so handling X later does
  // not meet that link again.
  const auto routed = [&standsFor](aps::Operation* neighbour) {
    const auto found = standsFor.find(neighbour);
    return found == standsFor.end() ? neighbour : found->second;
  };

  std::set<std::string> handled;
  std::list<boost::shared_ptr<aps::Operation>> leaving;
  std::list<Combination> entering;
  for (const Taken& each : taken) {
    kernel::CombinationOperation* combination = each.combination.get();
    for (const auto& [id, member] : each.members) {
      // An id named by two combinations is rerouted once, for the first of them, which matches
      // standsFor keeping the first entry.
      if (!handled.insert(id).second) continue;
      if (const boost::shared_ptr<CombinationNeighbours>& prevs = member->getPrev4Routing()) {
        // The loop walks a copy, so unlinking and relinking cannot upset it even if they touch
        // this same list.
        const CombinationNeighbours listed = *prevs;
        for (aps::Operation* prev : listed) {
          combinationUnlink(prev->getNext4Routing(), member);
          aps::Operation* neighbour = routed(prev);
          // A neighbour inside the same combination loses its link without a new one, since the
          // combination would otherwise come before itself.
          if (neighbour == combination) continue;
          combination->setPrev4Routing(neighbour);
          neighbour->setNext4Routing(combination);
        }
        prevs->clear();
      }
      if (const boost::shared_ptr<CombinationNeighbours>& nexts = member->getNext4Routing()) {
        const CombinationNeighbours listed = *nexts;
        for (aps::Operation* next : listed) {
          combinationUnlink(next->getPrev4Routing(), member);
          aps::Operation* neighbour = routed(next);
          if (neighbour == combination) continue;
          combination->setNext4Routing(neighbour);
          neighbour->setPrev4Routing(combination);
        }
        nexts->clear();
      }
      // The list shares ownership, so the member stays alive when its backlog entry is erased.
      leaving.push_back(member->shared_from_this());
    }
    combination->setStatus(aps::Operation::StatusEnum::complete);
    entering.push_back(each.combination);
  }
  addBacklogOperations(context, leaving, entering);
}

void PreProcess4CombinationProduction::addBacklogOperations(aps::ApsContext* context,
                                                            std::list<boost::shared_ptr<aps::Operation>>& operations,
                                                            std::list<Combination>& combinations) {
  // One walk over the backlog: the first entry of each operation leaves it.
  std::unordered_set<const aps::Operation*> missing;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) missing.insert(operation.get());
  std::list<boost::shared_ptr<aps::Operation>>& backlog = context->backlogOperations;
  for (auto it = backlog.begin(); it != backlog.end();) {
    // A successful erase finds the entry and crosses it off in one step, so a second entry of the
    // same operation stays. What is left in missing after the walk was not in the backlog at all.
    if (missing.erase(it->get())) {
      it = backlog.erase(it);
    } else {
      ++it;
    }
  }

  // The current plan of each resource by its id, gathered once and used to bind the candidates of
  // all combinations below.
  aps::CandidateResource::Solutions plans;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (resource) plans.emplace(resource->resourceId, resource->getCurentSolution());
  }
  std::list<boost::shared_ptr<kernel::CombinationInfo>> records;
  for (const Combination& combination : combinations) {
    const std::vector<aps::Operation*>& members = combination->getOperations();
    if (std::any_of(members.begin(), members.end(),
                    [&missing](const aps::Operation* member) { return missing.count(member) > 0; })) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "组合工序: " << combination->getId() << " operations中有工序不在待排列表中!");
      continue;
    }
    // A combination belongs to none of the input's orders, so it gets a plan unit, a work order
    // and a blank product of its own. Unit and order are linked both ways, so code that walks from
    // either one finds the other and the combination.
    const auto unit = boost::make_shared<aps::PlanUnit>();
    const auto order = boost::make_shared<aps::WorkOrder>();
    order->product = boost::make_shared<aps::Product>();
    unit->setWorkOrder(order);
    order->planUnits.push_back(unit);
    combination->setPlanUnit(unit);
    unit->operations.push_back(combination);
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : combination->getAllCandidateResources()) {
      candidate->bindSolution(plans);
    }
    combination->refresh();
    auto record = boost::make_shared<kernel::CombinationInfo>();
    record->planUnit = unit;
    record->workOrder = order;
    record->combinationOperation = combination;
    records.push_back(record);
    context->addBacklogOperation(combination);
  }
  context->addCombinationOperations(records);
}

}  // namespace algorithm
