// The coating-first rule: which operations count as GH and coating steps,
// the routing searches (first hit in successor order, cycles, shared tails
// walked once, routings longer than any stack), the rule's answers and its
// creation by name.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/strategy/DumoRouteSearch.h"
#include "algorithm/strategy/OperationCompareForDumoFirst.h"
#include "fakes/LinkedOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "testsupport/Thrown.h"

namespace {

using algorithm::DumoRouteSearch;
using algorithm::OperationCompareForDumoFirst;
using fakes::LinkedOperation;
// Checks the routing search and the compare rule against small graphs built by Routing, whose text
// chains create or reuse operations by id, so that chains naming the same id join into branches,
// shared tails or cycles. Routing owns the operations, specs and resources, while links and specs
// are passed on as raw pointers, so it has to outlive each question asked about its graph. The
// first tests put questions to DumoRouteSearch directly or through the rule's getGH and
// nextHasDumo. The later ones compare pairs with natureLess and finally sort a list through a
// selection strategy.
typedef boost::shared_ptr<LinkedOperation> DumoOp;

// Operations by id, linked by hand, with coating specs and candidates.
class Routing {
 public:
  // Finds or creates: a known id gives back the operation already held, which is what lets a
  // second chain extend or close an earlier one. The scan is linear, which suits only small
  // graphs.
  LinkedOperation* op(const std::string& id) {
    for (const DumoOp& held : ops_) {
      if (held->getId() == id) return held.get();
    }
    ops_.push_back(LinkedOperation::make(id));
    return ops_.back().get();
  }
  // Creates the parent on demand but adds the part without looking for its id first. If that id
  // were already held, op() would keep returning the earlier operation.
  LinkedOperation* part(const std::string& parent, const std::string& id) {
    const boost::shared_ptr<aps::Operation> owner = shared(op(parent));
    ops_.push_back(LinkedOperation::partOf(owner, id));
    return ops_.back().get();
  }
  // "a>b>c": a before b before c.
  void chain(const std::string& text) {
    LinkedOperation* previous = nullptr;
    std::size_t begin = 0;
    while (begin <= text.size()) {
      // At the last name find() gives npos, which min() cuts to the text's length. For "a>b>c" the
      // ends are 1, 3 and 5; begin then becomes 6, past the size of 5, and the loop stops.
      const std::size_t end = std::min(text.find('>', begin), text.size());
      LinkedOperation* current = op(text.substr(begin, end - begin));
      if (previous) previous->addNext(current);
      previous = current;
      begin = end + 1;
    }
  }
  // Marks the operation as a coating step by giving it a spec with this name. The operation
  // receives a raw pointer, so the spec itself stays in specs_.
  void coating(const std::string& id) {
    specs_.emplace_back(new aps::Spec);
    specs_.back()->name = "膜系";
    specs_.back()->value = "M1";
    op(id)->setSpecs({specs_.back().get()});
  }
  // Adds one more candidate on each call. Operations naming the same resource get the same
  // Resource object as well as the same resourceId, so they share it by either measure.
  void on(const std::string& id, const std::string& resource) {
    boost::shared_ptr<aps::Resource>& held = resources_[resource];
    if (!held) held = boost::make_shared<aps::Resource>(false);
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resource;
    op(id)->getCandidateResource().push_back(boost::make_shared<aps::CandidateResource>(record, held));
  }
  // Turns a raw pointer back into the owning one, which partOf needs for the parent; an operation
  // not held here gives an empty pointer.
  boost::shared_ptr<aps::Operation> shared(LinkedOperation* operation) const {
    for (const DumoOp& held : ops_) {
      if (held.get() == operation) return held;
    }
    return {};
  }

 private:
  std::deque<DumoOp> ops_;
  // Held through unique_ptr so that a spec's address stays the same when the vector grows;
  // operations point straight at it.
  std::vector<std::unique_ptr<aps::Spec>> specs_;
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources_;
};

TEST(DumoFirstRoutes, GHIsTheIdEndingWithHashGHAndAPartGoesByItsParent) {
  struct Case {
    const char* id;
    bool gh;
  } cases[] = {{"W1#GH", true}, {"#GH", true}, {"W1#gh", false},  {"W1#Gh", false},
               {"W1GH", false}, {"GH", false}, {"W1#GH#", false}, {"W1#GH ", false}};
  Routing routing;
  for (const Case& c : cases) {
    EXPECT_EQ(c.gh, DumoRouteSearch::isGH(*routing.op(c.id))) << c.id;
  }
  // The part's own id lacks the ending, so a positive answer can only come from its parent. The W3
  // part below is the reverse: its own id has the ending and its parent's does not.
  LinkedOperation* part = routing.part("W2#GH", "W2_0");
  EXPECT_TRUE(DumoRouteSearch::isGH(*part));
  EXPECT_EQ(part, OperationCompareForDumoFirst().getGH(part)) << "the part itself, not its parent";
  EXPECT_FALSE(DumoRouteSearch::isGH(*routing.part("W3", "W3#GH"))) << "a part is named by its parent";
}

TEST(DumoFirstRoutes, SearchesTakeTheFirstHitInSuccessorOrderAndSkipTheStartForCoating) {
  Routing routing;
  routing.chain("a>b>x#GH>c");
  // Gives a second successor after b. y#GH is one step away and x#GH two, so a breadth-first
  // search would answer y#GH.
  routing.chain("a>y#GH");
  routing.chain("z#GH>d");
  routing.coating("d");
  routing.coating("lone#GH");
  const OperationCompareForDumoFirst rule;
  EXPECT_EQ(routing.op("x#GH"), rule.getGH(routing.op("a"))) << "depth first: b's branch comes first";
  EXPECT_EQ(routing.op("z#GH"), rule.getGH(routing.op("z#GH")));
  EXPECT_EQ(nullptr, rule.getGH(routing.op("c")));
  EXPECT_TRUE(rule.nextHasDumo(routing.op("z#GH")));
  EXPECT_FALSE(rule.nextHasDumo(routing.op("d"))) << "the operation itself is not tested";
  EXPECT_FALSE(rule.nextHasDumo(routing.op("lone#GH"))) << "coating must come after the GH step";
  EXPECT_FALSE(rule.nextHasDumo(routing.op("a")));
}

TEST(DumoFirstRoutes, ACyclicRoutingEndsAsNotFound) {
  Routing routing;
  // The last name finds the existing a, so this link closes the loop.
  routing.chain("a>b>c>a");
  routing.chain("g#GH>h>g#GH");
  const OperationCompareForDumoFirst rule;
  EXPECT_EQ(nullptr, rule.getGH(routing.op("a")));
  EXPECT_FALSE(rule.nextHasDumo(routing.op("a")));
  EXPECT_FALSE(rule.nextHasDumo(routing.op("g#GH")));
  // The same rule object answered false just before, so the true below also shows that it keeps no
  // stale answer between calls.
  routing.coating("h");
  EXPECT_TRUE(rule.nextHasDumo(routing.op("g#GH")));
}

// Thirty levels of two operations, each linked to both of the next level:
// 2^30 paths over 60 operations, then a GH step and a coating step.
TEST(DumoFirstRoutes, SharedTailsAreWalkedOnceAndLongRoutingsFit) {
  Routing routing;
  constexpr int kLevels = 30;
  // Stops one level early because each pass links to level + 1; the last level, 29, is tied to
  // "end" separately.
  for (int level = 0; level + 1 < kLevels; ++level) {
    for (const char* from : {"l", "r"}) {
      for (const char* to : {"l", "r"}) {
        routing.op(from + std::to_string(level))->addNext(routing.op(to + std::to_string(level + 1)));
      }
    }
  }
  routing.chain("l" + std::to_string(kLevels - 1) + ">end");
  routing.chain("r" + std::to_string(kLevels - 1) + ">end");
  DumoRouteSearch routes;
  EXPECT_EQ(nullptr, routes.gh(routing.op("l0")));
  // From l0 the walk meets 30 l operations, 29 r operations and "end", which makes 60. Asking for
  // r0 then adds one, 61, and the coating question walks the 60 again, 121.
  const std::size_t reachable = 2 * kLevels;  // all but r0
  EXPECT_EQ(reachable, routes.expanded()) << "each operation once";
  EXPECT_EQ(nullptr, routes.gh(routing.op("r0")));
  EXPECT_EQ(reachable + 1, routes.expanded()) << "r0 itself, then its successors' answers from the memo";
  EXPECT_FALSE(routes.nextHasDumo(routing.op("l0")));
  EXPECT_EQ(2 * reachable + 1, routes.expanded()) << "the second question walks once more";

  routing.chain("end>g#GH>coat");
  routing.coating("coat");
  // A new search is needed because the old one remembers its answers, and those were found before
  // "end" had successors.
  DumoRouteSearch fresh;
  EXPECT_TRUE(OperationCompareForDumoFirst::leadsToCoating(fresh, routing.op("l0")));

  // Longer than a recursive walk's stack would hold.
  constexpr int kLength = 200000;
  // Built outside Routing, whose op() would scan all held operations for each of the 200000 ids.
  // The vector keeps the operations alive, since addNext takes only a raw pointer.
  std::vector<DumoOp> line;
  for (int i = 0; i < kLength; ++i) {
    line.push_back(LinkedOperation::make("s" + std::to_string(i)));
    if (i > 0) line[i - 1]->addNext(line[i].get());
  }
  // Only the name is set here, and the last operation must still count as a coating step.
  aps::Spec coat;
  coat.name = "膜系";
  line.back()->setSpecs({&coat});
  EXPECT_TRUE(OperationCompareForDumoFirst().nextHasDumo(line.front().get()));
}

// Each pair is asked in both orders. The swapped question must be false in every case: in the
// first it keeps the two from each preceding the other, and in the other two it leaves the pair
// tied.
TEST(DumoFirstRule, LeadingToCoatingGoesFirstOnlyAgainstOneThatDoesNotOnASharedResource) {
  struct Case {
    const char* name;
    bool rightLeads;
    const char* leftResource;
    const char* rightResource;
    bool leftLess;
  } cases[] = {
      {"left leads, right does not, shared resource", false, "M1", "M1", true},
      {"left leads, right does not, no shared resource", false, "M1", "M2", false},
      {"both lead", true, "M1", "M1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routing routing;
    routing.chain("L>L#GH>Lcoat");
    routing.coating("Lcoat");
    routing.chain(c.rightLeads ? "R>R#GH>Rcoat" : "R>Rnext");
    // In the cases where R does not lead, R is itself coated but has no GH step, so being a
    // coating step must not be enough.
    routing.coating(c.rightLeads ? "Rcoat" : "R");
    // Puts an unrelated resource first among L's candidates, so the shared M1 is found only by
    // looking beyond the first one.
    routing.on("L", "Mx");
    routing.on("L", c.leftResource);
    routing.on("R", c.rightResource);
    const OperationCompareForDumoFirst rule;
    aps::OperationCompareParameter leftFirst;
    leftFirst.first = routing.op("L");
    leftFirst.second = routing.op("R");
    aps::OperationCompareParameter rightFirst;
    rightFirst.first = routing.op("R");
    rightFirst.second = routing.op("L");
    EXPECT_EQ(c.leftLess, rule.natureLess(leftFirst));
    EXPECT_FALSE(rule.natureLess(rightFirst));
  }
}

TEST(DumoFirstRule, IsCreatedByNameAndOrdersASelectionBeforeTheKeys) {
  const auto rule =
      aps::RegistersManager::createObj<boost::shared_ptr<aps::CompareStrategy<aps::OperationCompareParameter>>>(
          aps::RegistersKey::OPERATION_COMPARE, R"({"DUMOFIRST": {"rule": "DESC"}})");
  ASSERT_TRUE(boost::dynamic_pointer_cast<OperationCompareForDumoFirst>(rule));
  EXPECT_EQ(aps::CompareOrderEnum::DESC, rule->order);
  // The setting is called "rule", although it fills the member named order, so "order" as a key is
  // rejected.
  const testsupport::Thrown unknown = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<objweave::Object>>(aps::RegistersKey::OPERATION_COMPARE,
                                                                          R"({"dumoFirst": {"order": "DESC"}})");
  });
  EXPECT_NE(std::string::npos, unknown.what.find("unknown json key:[order]")) << unknown.what;

  Routing routing;
  routing.chain("b>b#GH>coat");
  routing.coating("coat");
  // Both operations need a common resource, as the rule does not prefer b over a without one.
  routing.on("a", "M1");
  routing.on("b", "M1");
  aps::DefaultOperationSelectStrategy selection;
  selection.strategies.push_back(boost::make_shared<OperationCompareForDumoFirst>());
  // Starts with a in front, so b can reach the front only if the sort really reorders this list.
  std::list<aps::Operation*> operations{routing.op("a"), routing.op("b")};
  const std::list<aps::PlanUnit*> units;
  aps::OperationSortParameter sorting(operations, units);
  selection.sort(sorting);
  EXPECT_EQ(routing.op("b"), operations.front()) << "b feeds the coater; the keys would put a first";
}

}  // namespace
