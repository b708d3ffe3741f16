/*
 * Builds the small world a usability rule is asked about, so that a test can state its case in a
 * few lines. Candidates come from a Plant, a RuleOperation gets its fields directly or through
 * short helpers, and a Question carries both to the rule's validate. The overridden getters return
 * those public fields, so a rule sees whatever the test set last. Operations and questions hold
 * plain pointers to other operations, which the test must keep alive.
 */
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/obj/CombinedOperation.h"
#include "objweave/EnumHelper.h"
#include "fakes/PlacedPiece.h"
#include "fakes/StubOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/UsabilityRuleParameter.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm_test {

typedef boost::shared_ptr<aps::CandidateResource> Candidate;

// An operation whose routing, products, plan unit, candidates, placement,
// group, pieces and work order a usability-rule test sets by hand.
class RuleOperation : public fakes::StubOperation {
 public:
  explicit RuleOperation(std::string id) : StubOperation(std::move(id)) {}

  static boost::shared_ptr<RuleOperation> make(const std::string& id) {
    return boost::make_shared<RuleOperation>(id);
  }

  // Each call adds one product with only its id set, so calling it twice gives an operation with
  // two inputs. The makes helper does the same for outputs.
  void consumes(const std::string& product) {
    inputs.push_back(boost::make_shared<aps::InputProduct>());
    inputs.back()->productId = product;
  }
  void makes(const std::string& product) {
    outputs.push_back(boost::make_shared<aps::OutputProduct>());
    outputs.back()->productId = product;
  }
  // A new unit is created on each call and replaces the former one. Two operations given the same
  // id have equal ids but separate PlanUnit objects.
  void inUnit(const std::string& unit) {
    planUnit = boost::make_shared<aps::PlanUnit>();
    planUnit->id = unit;
  }
  // The list is created on first use, so an operation with no predecessor returns a null pointer
  // and not an empty list. Only this side of the link is set: the predecessor's own nexts stays as
  // it was until before is called on it.
  void after(aps::Operation* predecessor) {
    if (!prevs) prevs = boost::make_shared<std::vector<aps::Operation*>>();
    prevs->push_back(predecessor);
  }
  void before(aps::Operation* successor) {
    if (!nexts) nexts = boost::make_shared<std::vector<aps::Operation*>>();
    nexts->push_back(successor);
  }
  // Placed with `main` as its main candidate, entered on the resource.
  void placeOn(const Candidate& main) {
    // The schedule is built around this operation's address and kept by the operation itself, with
    // no tool candidates beside the main one. A later call replaces the earlier schedule.
    schedule = boost::make_shared<aps::OperationSchedule>(
        this, boost::make_shared<aps::CandidateResources>(main, std::vector<Candidate>()));
    // A placement is on a resource through its pieces.
    schedule->processSchedule(boost::posix_time::hours(1));
    // This comes last because the resource is entered through the one-hour piece made just before;
    // without that piece there would be nothing to enter.
    schedule->selectResources();
  }

  std::string code = "code";
  boost::shared_ptr<aps::PlanUnit> planUnit;
  std::vector<boost::shared_ptr<aps::InputProduct>> inputs;
  std::vector<boost::shared_ptr<aps::OutputProduct>> outputs;
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  boost::shared_ptr<std::vector<aps::Operation*>> nexts;
  std::list<Candidate> mains;
  boost::shared_ptr<aps::OperationSchedule> schedule;
  boost::shared_ptr<aps::Operation> parent;
  boost::shared_ptr<std::string> group;
  Type type = ORIGINAL_OPERATION;
  std::vector<boost::shared_ptr<aps::Operation>> pieces;
  // An empty work order is there from the start, so most tests only fill in its specs. A test for
  // an operation without one has to call reset.
  boost::shared_ptr<aps::WorkOrder> workOrder = boost::make_shared<aps::WorkOrder>();

  // The getters that return references expose the fields themselves, so a reference a rule
  // obtained shows later changes to the field.
  const std::string& getCode() const override { return code; }
  boost::shared_ptr<aps::PlanUnit> getPlanUnit() const override { return planUnit; }
  const std::vector<boost::shared_ptr<aps::InputProduct>>& getInputItems() const override { return inputs; }
  const std::vector<boost::shared_ptr<aps::OutputProduct>>& getOutputItems() const override { return outputs; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getNext4Routing() const override { return nexts; }
  const std::list<Candidate>& getMainCandidateResources() const override { return mains; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override { return parent; }
  boost::shared_ptr<std::string> getGroup() const override { return group; }
  Type getType() const override { return type; }
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return pieces; }
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder; }
};

// An operation standing for several placed as one, with the candidates it
// chose for the pieces of each parent operation.
class CombinedRuleOperation : public RuleOperation, public algorithm::CombinedOperation {
 public:
  using RuleOperation::RuleOperation;
  using RuleOperation::getCandidateResources;

  // This hides the make of the base class, which would create a plain RuleOperation.
  static boost::shared_ptr<CombinedRuleOperation> make(const std::string& id) {
    return boost::make_shared<CombinedRuleOperation>(id);
  }

  // The key is the address of the parent operation, so the lookup must use the very same object;
  // another operation with an equal id finds nothing.
  std::map<const aps::Operation*, boost::shared_ptr<aps::CandidateResources>> chosen;

  boost::shared_ptr<aps::CandidateResources> getCandidateResources(const aps::Operation* parent) const override {
    const auto found = chosen.find(parent);
    // A parent with no entry gives a null pointer, and the map is not changed by asking.
    return found == chosen.end() ? boost::shared_ptr<aps::CandidateResources>() : found->second;
  }
};

// Resources by id, with a code of their own (reasons name codes), on a line.
class Plant {
 public:
  // The first call for an id creates the resource and later calls reuse it, but line and
  // observeLineRules are written every time. After on("R", "A") and on("R", "B") there is one
  // resource R, now on line B, so the later call changes the resource the first one used as well.
  Candidate on(const std::string& id, const std::string& line, bool observeLineRules = true) {
    boost::shared_ptr<aps::Resource>& resource = resources[id];
    if (!resource) {
      resource = boost::make_shared<aps::Resource>(false);
      resource->resourceId = id;
      resource->resourceCode = "code-" + id;
      // One kind of work is set at creation only, so a test that clears the set is not undone by
      // asking for the same id again.
      resource->subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule));
    }
    resource->line = line;
    resource->observeLineRules = observeLineRules;
    return fakes::candidateOn(resource);
  }

 private:
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
};

// The question a validator asks: may `operation` use `candidate`; reasons
// are kept only when `reasons` is given.
struct Question : aps::UsabilityRuleParameter {
  // The operation and the reason list are kept as plain pointers and must outlive the validate
  // call. A null list is a valid question that asks for the answer alone.
  Question(aps::Operation* asking, const Candidate& candidate, Json::Value* reasons) {
    operation = asking;
    failedReasons = reasons;
    candidateResource = candidate;
  }
};

}  // namespace algorithm_test
