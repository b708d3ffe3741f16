#pragma once

#include <boost/shared_ptr.hpp>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
}

namespace kernel {
class CombinationOperation;
}

namespace algorithm {

// "preProcess4CombinationProduction": operations made together as one run.
// Before the solver, it reads combination operations from a file of the
// input folder ("combinationOperationsFileName", default
// "combinationProduction.json"; a list of operation records with
// "operations", the ids of the members), drops every combination that has a
// member with nothing left to place, and puts each remaining combination in
// place of its members: their routing neighbours become its neighbours, it
// enters the backlog with the status "complete" and a plan unit, work order
// and product of its own, and the context gets its combination record, from
// which the result writers report it on behalf of each member.
//
// Routing takes a combination in whole or not at all (the file's records
// are refused before it comes to the cases below; combinations handed over
// by setCombinations are not checked): one whose members are not
// all pending (in the backlog when the call starts) changes nothing, its
// members keep their links and their places in the backlog, and a WARN
// names it. Links between two members of one combination are dropped, so
// no combination precedes itself. A member named by two combinations is
// rewired for the first; a combination listed twice is taken once.
//
// A missing file is no error (the list keeps what it held). A file that is
// not a list of combination records (one with a routing key or a quantity
// of 0 or less among them) raises objweave::ParseErrorException naming the
// file, the record and the key. The file is refused as a whole, with a
// std::runtime_error naming the file, the record, the key and the id, for
// a combination with no candidate or one on a resource the run does not
// hold, a member that is no top-level operation of the backlog (an unknown
// id, a split piece), an operation named by two records, two records with
// one id, and members one of which leads to another in the routing,
// directly or through other operations. Both leave before the list or the
// context changes. The group
// schedule detection module drives an instance of its own through the three
// steps below.
class PreProcess4CombinationProduction : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  using Combination = boost::shared_ptr<kernel::CombinationOperation>;
  using Combinations = std::vector<Combination>;

  PreProcess4CombinationProduction();
  ~PreProcess4CombinationProduction() override;

  void setBind(objweave::Binder* binder, bool decoding);
  // loadCombinationOperations, then processPrevOrNextRouting.
  void processSpec(aps::ApsContext* context) override;

  // Reads the file into the combination list (a missing file leaves it as
  // it was) and gives each combination its members, in ascending id order,
  // and their tags. Unless `placedMembers` is true, a combination with a member that has
  // nothing left to place is dropped; after a solve every member of a run
  // the plan made is placed, so a reader of that plan keeps them.
  void loadCombinationOperations(aps::ApsContext* context, bool placedMembers = false);
  // Removes every combination with a member whose left quantity is 0 or
  // less; ids that the map does not know are passed over.
  void removeAssignedOperations(Combinations& combinations,
                                const std::map<std::string, aps::Operation*>& operationsById) const;
  // The list becomes a copy of `combinations`, whose members the caller set.
  void setCombinations(const Combinations& combinations);
  const Combinations& getCombinations() const { return combinations_; }
  // Moves the routing of the members of every pending combination to it and
  // puts it in the backlog in their place (see the class comment).
  void processPrevOrNextRouting(aps::ApsContext* context);
  // Takes `operations` out of the backlog and puts `combinations` in, each
  // with its plan unit, work order and product, its candidates bound to the
  // live plans, and its combination record.
  void addBacklogOperations(aps::ApsContext* context, std::list<boost::shared_ptr<aps::Operation>>& operations,
                            std::list<Combination>& combinations);

  std::string combinationOperationsFileName;

 private:
  Combinations combinations_;
};

}  // namespace algorithm
