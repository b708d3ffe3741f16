// The QEB loaders' preparations: gaps dropped where the linking material
// carries its own, product switch-overs worked out per resource in advance,
// and the calculator that reads them back during placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForMaxSum.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForProduct.h"
#include "algorithm/module/DataLoaderForQEB.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OutputProduct.h"
#include "switching/Neighbours.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::time_duration;

// An operation with the few things the preparations read.
class QebPrepOperation : public switching::OrderOperation {
 public:
  using OrderOperation::OrderOperation;
  std::vector<boost::shared_ptr<aps::InputProduct>> inputs;
  std::vector<boost::shared_ptr<aps::OutputProduct>> outputs;
  // Null until a test sets it, and handed out by reference as it stands, so the preparation meets
  // a null list for an operation without predecessors, not an empty one.
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  std::list<boost::shared_ptr<aps::CandidateResource>> mains;
  // Starts above zero so that a dropped gap shows: 30 means the preparation left the operation
  // alone, 0 means it called resetMinDurWithPrev.
  time_duration minGap = minutes(30);

  // An operation without a work order answers null here instead of dereferencing the missing
  // order.
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override { return order ? order->product : nullptr; }
  const std::vector<boost::shared_ptr<aps::InputProduct>>& getInputItems() const override { return inputs; }
  const std::vector<boost::shared_ptr<aps::OutputProduct>>& getOutputItems() const override { return outputs; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
  const std::list<boost::shared_ptr<aps::CandidateResource>>& getMainCandidateResources() const override {
    return mains;
  }
  // The candidate resource is ignored: one gap holds on whatever resource is asked about.
  time_duration getMinDurWithPrev(const aps::CandidateResource*) const override { return minGap; }
  void resetMinDurWithPrev() override { minGap = minutes(0); }
};

// A set gap is zero minutes long and an unset one is a null pointer, so the cases turn on whether
// a constraint is present, not on its length.
boost::shared_ptr<time_duration> qebGap(bool set) {
  return set ? boost::make_shared<time_duration>(minutes(0)) : nullptr;
}

TEST(QEBPreparation, GapIsDroppedWhereTheLinkingMaterialCarriesOne) {
  struct Case {
    const char* name;
    bool hasPredecessor;
    std::string outputProduct;
    bool inputGap, outputGap;
    int expected;
  };
  // The input always asks for M. With a predecessor making M, a constraint on either side takes
  // the gap from 30 to 0; with one making X, nothing links the two and 30 stays even though both
  // sides carry a constraint.
  const std::vector<Case> cases = {
      {"input side carries a gap", true, "M", true, false, 0},
      {"output side carries a gap", true, "M", false, true, 0},
      {"neither side carries one", true, "M", false, false, 30},
      {"predecessor makes another material", true, "X", true, true, 30},
      {"no predecessor", false, "M", true, true, 30},
  };
  for (const Case& c : cases) {
    aps::ApsContext context;
    auto prev = boost::make_shared<QebPrepOperation>("P");
    auto op = boost::make_shared<QebPrepOperation>("O");
    auto input = boost::make_shared<aps::InputProduct>();
    input->productId = "M";
    input->minTimeConstraint = qebGap(c.inputGap);
    op->inputs = {input};
    auto output = boost::make_shared<aps::OutputProduct>();
    output->productId = c.outputProduct;
    output->minTimeConstraint = qebGap(c.outputGap);
    prev->outputs = {output};
    // The list holds a raw pointer; prev stays alive through the local shared pointer and the
    // context's operation list while the preparation runs.
    if (c.hasPredecessor) op->prevs = boost::make_shared<std::vector<aps::Operation*>>(1, prev.get());
    context.operations = {prev, op};
    algorithm::Data4QEBPlastic().preProcessMinGapDurForOperations(&context);
    EXPECT_EQ(minutes(c.expected), op->minGap) << c.name;
    // The predecessor has no predecessor of its own, so its gap must survive in every case,
    // including those that drop the gap of O.
    EXPECT_EQ(minutes(30), prev->minGap) << c.name;
  }
}

// Resource R has switch tables with rows P1->P2 and P2->P1; resource N has
// none. Operations a (P1, on R and N), b (P1, on R), c (P2, on R).
class QEBSwitchPrecompute : public testing::Test {
 protected:
  // The calculator is a process-wide setting that preProcessSwitchDur replaces. It is saved before
  // any test body runs and put back in the destructor, so that later tests don't inherit the
  // replacement.
  QEBSwitchPrecompute() : saved_(aps::CalculatorMgr::instance().switchingTimeCalculator) {
    p1 = world.product(std::string("S"), "P1");
    p2 = world.product(std::string("S"), "P2");
    r = world.resource("R", "G");
    n = world.resource("N", "G");
    r->switchDur = boost::make_shared<aps::SwitchDur>(false);
    // The two directions take different times, 10 and 20 minutes, so an answer stored for the
    // wrong direction would show.
    r->switchDur->addSwitchDur(switching::productRow("S", "P1", "S", "P2", 1, 10));
    r->switchDur->addSwitchDur(switching::productRow("S", "P2", "S", "P1", 1, 20));
    switching::sortExactRows(*r->switchDur);
    a = op("a", p1, {r, n});
    b = op("b", p1, {r});
    c = op("c", p2, {r});
  }
  ~QEBSwitchPrecompute() override { aps::CalculatorMgr::instance().switchingTimeCalculator = saved_; }

  // Builds an operation with its own work order and appends it to the context, so the order of
  // calls is the order in the context. Operations given the same product share that one object,
  // which lets the tests compare products by address.
  boost::shared_ptr<QebPrepOperation> op(const std::string& id, const boost::shared_ptr<aps::Product>& product,
                                         const std::vector<boost::shared_ptr<aps::Resource>>& on) {
    auto made = boost::make_shared<QebPrepOperation>(id);
    made->order = boost::make_shared<aps::WorkOrder>();
    made->order->product = product;
    for (const auto& resource : on) made->mains.push_back(boost::make_shared<aps::CandidateResource>(resource));
    context.operations.push_back(made);
    return made;
  }

  switching::Neighbours world;
  aps::ApsContext context;
  boost::shared_ptr<aps::Product> p1, p2;
  boost::shared_ptr<aps::Resource> r, n;
  boost::shared_ptr<QebPrepOperation> a, b, c;

 private:
  boost::shared_ptr<aps::ISwitchingTimeCalculator> saved_;
};

TEST_F(QEBSwitchPrecompute, OnePairPerProductPairAndTheReadingCalculatorInstalled) {
  algorithm::DataLoaderForQEB().preProcessSwitchDur(&context);
  ASSERT_TRUE(r->switchDur->productSwitches);
  const auto& list = *r->switchDur->productSwitches;
  // Three operations carry two distinct products, and each ordered pair of different products
  // gives one entry: 2 x 1 = 2, P1->P2 and P2->P1.
  ASSERT_EQ(2u, list.size()) << "b repeats a's product and takes no part";
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), aps::SwitchDur::ProductPtrCompare()));
  for (const auto& entry : list) {
    // The direction is read from the entry itself, so the check doesn't depend on which of the two
    // pairs the sort puts first.
    const bool forward = entry->prev == p1.get();
    EXPECT_EQ(forward ? p2.get() : p1.get(), entry->next);
    EXPECT_EQ(minutes(forward ? 10 : 20), entry->result->first.dur);
  }
  EXPECT_FALSE(n->switchDur) << "a resource without tables takes no part";

  const auto installed = boost::dynamic_pointer_cast<algorithm::DefaultSwitchingTimeCalculator>(
      aps::CalculatorMgr::instance().switchingTimeCalculator);
  ASSERT_TRUE(installed);
  ASSERT_EQ(2u, installed->getCalculators().size());
  EXPECT_TRUE(
      boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForProduct>(installed->getCalculators()[0]));

  // The product calculator reads the stored answers back, shared.
  algorithm::SwitchingTimeCalculatorForProduct reader;
  // The placements are kept in locals because ask passes only raw pointers to them.
  const auto pa = world.placed(a.get()), pb = world.placed(b.get()), pc = world.placed(c.get());
  const auto ask = [&](const aps::Schedule* x, const aps::Schedule* y, const aps::SwitchDur& tables) {
    return reader.getSwitchTime(switching::Neighbours::pair(x, y, tables));
  };
  const auto found = ask(pb.get(), pc.get(), *r->switchDur);
  ASSERT_TRUE(found);
  EXPECT_EQ(minutes(10), found->first.dur);
  // b was left out of the precomputation, yet b->c and a->c must give the very same stored object,
  // since both are P1->P2.
  EXPECT_TRUE(found == ask(pa.get(), pc.get(), *r->switchDur)) << "one stored answer per product pair";
  EXPECT_FALSE(ask(pa.get(), pb.get(), *r->switchDur)) << "same product: no entry";
  // A newly made table object has no productSwitches, so the reader has nothing to look in and
  // answers null.
  EXPECT_FALSE(ask(pa.get(), pc.get(), aps::SwitchDur(false))) << "no list";
}

TEST_F(QEBSwitchPrecompute, OneRepresentativeLeavesAnEmptyListAndPlasticsInstallsMaxSum) {
  // Replacing the list takes c out of the context. Both remaining operations make P1, so one
  // product is left and there are 1 x 0 = 0 pairs.
  context.operations = {a, b};
  algorithm::Data4QEBPlastic().preProcessSwitchDur(&context);
  // The list must exist and be empty: a resource with tables gets a list even when there is no
  // pair to store, unlike N, which has no tables at all.
  ASSERT_TRUE(r->switchDur->productSwitches);
  EXPECT_TRUE(r->switchDur->productSwitches->empty());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::SwitchingTimeCalculatorForMaxSum>(
      aps::CalculatorMgr::instance().switchingTimeCalculator));
}

}  // namespace
